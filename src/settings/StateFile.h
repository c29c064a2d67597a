#pragma once

#include "core/Session.h"
#include "settings/ParameterSchema.h"
#include "settings/StoredSettings.h"
#include "settings/WadList.h"

// The state file "vesk.ini" in ProgramDir, the tool sets, the WAD list and
// the stored settings.
namespace vesk::settings {

// Writes every schema row into the state file, then the WAD list.
void SaveStateFile(core::Session& s);
// Reads every schema row back, chooses the tool names, loads the WAD list and
// applies the version-control state.
void LoadStateFile(core::Session& s);
// The ZHLT switch: saves the state file and loads it again, which takes the
// tool names of the set the check box now selects.
void btnZHLTClick(core::Session& s);

}  // namespace vesk::settings
