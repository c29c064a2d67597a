#pragma once

#include "core/Session.h"

// The five browse buttons beside the path edits.
namespace vesk::handlers {

void btnMAPClick(core::Session& s);
void btnBSPDirClick(core::Session& s);
void btnToolsDirClick(core::Session& s);
void btnHalfLifeExeClick(core::Session& s);
void btnLightsClick(core::Session& s);

}  // namespace vesk::handlers
