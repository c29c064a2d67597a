#pragma once

#include <string>

#include "core/Session.h"

// The loads of stored values into the window: the state file, the ZHLT
// switch and the stored settings. settings reads the rows; each check box or
// spinner a read changes runs its handler here, as a click would, and the
// version-control state is applied after the read.
namespace vesk::handlers {

// Reads every schema row back, chooses the tool names, loads the WAD list and
// applies the version-control state. A changed btnVC runs its click handler,
// a new spinner position runs the minutes edit's change handler; btnZHLT's
// switch never runs from here.
void LoadStateFile(core::Session& s);
// The ZHLT switch: saves the state file and loads it again, which takes the
// tool names of the set the check box now selects.
void btnZHLTClick(core::Session& s);

// Reads the tool rows from the file at path into the controls, then applies
// the version-control state. A missing file changes nothing.
void LoadSettingsFile(core::Session& s, const std::string& path);
// "Load": applies the selected stored settings' tool options.
void btnRetrieveClick(core::Session& s);

}  // namespace vesk::handlers
