#pragma once

#include <cstddef>

#include "core/Session.h"
#include "platform/IniFile.h"

// The one loop that moves schema rows between the window and an INI file.
namespace vesk::settings {

// Writes the first count rows of the schema from the controls, in table
// order. A failed write throws and leaves the later rows unwritten.
void SaveRows(core::Session& s, platform::IniFile& ini, std::size_t count);

// Reads the first count rows into the controls, each with the control's state
// as the default, "VCTimer" with the fixed default 5. A change of btnVC runs
// its click handler, a new spinner position runs the minutes edit's change
// handler; btnZHLT's switch never runs from here.
void LoadRows(core::Session& s, platform::IniFile& ini, std::size_t count);

}  // namespace vesk::settings
