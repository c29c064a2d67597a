#pragma once

#include <string>

#include "core/Session.h"

// Taking a version of the current map: UPDATE, automatic update and its timer.
namespace vesk::versions {

void btnVCUpdateClick(core::Session& s);
void CopyFileOrWarn(core::Session& s, const std::string& source, const std::string& target);
void btnVCAutoClick(core::Session& s);
void edVCTimerChange(core::Session& s);
void timerVCTimer(core::Session& s);

}  // namespace vesk::versions
