#pragma once

#include <cstdint>

#include "core/Session.h"

// The version list of the current map: rebuilding it from the version store
// under ProgramDir's "vc" folder, the map's last-write stamp, and switching
// version control on and off.
namespace vesk::versions {

void RefreshVersionList(core::Session& s);
// The map file's last-write stamp (nanoseconds, at least 1 for an existing
// file); 0 when edMAP is empty or names no file.
std::int64_t MapFileAge(const core::Session& s);
void ApplyVcState(core::Session& s);
void btnVCClick(core::Session& s);
void edMAPExit(core::Session& s);
void btnVCRefreshClick(core::Session& s);

}  // namespace vesk::versions
