#pragma once

#include "core/Session.h"

// Roll-back to the selected version, deleting it, and clearing the map's
// whole version store.
namespace vesk::versions {

void btnVCRollbackClick(core::Session& s);
void btnVCDeleteClick(core::Session& s);
void btnVCClearClick(core::Session& s);

}  // namespace vesk::versions
