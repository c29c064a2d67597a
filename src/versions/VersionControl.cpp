/*
 * Defines the version-control handlers with empty bodies, so that calling one leaves the session,
 * its form and its timer unchanged.
 */
#include "versions/VersionControl.h"

// Placeholder bodies; the version-control work replaces them.
namespace vesk::versions {
void RefreshVersionList(core::Session&) {}
// 0 is the stamp that stands for "no map", whatever edMAP holds.
std::int64_t MapFileAge(const core::Session&) { return 0; }
void ApplyVcState(core::Session&) {}
void btnVCClick(core::Session&) {}
void edMAPExit(core::Session&) {}
void btnVCRefreshClick(core::Session&) {}
void btnVCUpdateClick(core::Session&) {}
void CopyFileOrWarn(core::Session&, const std::string&, const std::string&) {}
void btnVCAutoClick(core::Session&) {}
void edVCTimerChange(core::Session&) {}
void timerVCTimer(core::Session&) {}
void btnVCRollbackClick(core::Session&) {}
void btnVCDeleteClick(core::Session&) {}
void btnVCClearClick(core::Session&) {}
}  // namespace vesk::versions
