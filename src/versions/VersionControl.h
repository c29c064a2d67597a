#pragma once

#include <cstdint>
#include <string>

#include "core/Session.h"
#include "versions/MapFiles.h"
#include "versions/VersionStore.h"

// Version control of the current map: the version store under ProgramDir's
// "vc" folder, the version list, UPDATE and its timer, roll-back, delete and
// clear. Each handler is named after its control and event.
namespace vesk::versions {

// --- version store and list ---
void RefreshVersionList(core::Session& s);
// The map file's last-write stamp (nanoseconds, at least 1 for an existing
// file); 0 when edMAP is empty or names no file.
std::int64_t MapFileAge(const core::Session& s);
void ApplyVcState(core::Session& s);
void btnVCClick(core::Session& s);
void edMAPExit(core::Session& s);
void btnVCRefreshClick(core::Session& s);

// --- taking a version ---
void btnVCUpdateClick(core::Session& s);
void CopyFileOrWarn(core::Session& s, const std::string& source, const std::string& target);
void btnVCAutoClick(core::Session& s);
void edVCTimerChange(core::Session& s);
void timerVCTimer(core::Session& s);

// --- roll-back, delete, clear ---
void btnVCRollbackClick(core::Session& s);
void btnVCDeleteClick(core::Session& s);
void btnVCClearClick(core::Session& s);

}  // namespace vesk::versions
