#pragma once

#include "core/Session.h"
#include "settings/ParameterSchema.h"
#include "settings/SchemaRows.h"
#include "settings/StoredSettings.h"
#include "settings/WadList.h"

// The state file "vesk.ini" in ProgramDir, the tool sets, the WAD list and
// the stored settings.
namespace vesk::settings {

// The section of the program's own choices in the state file: the terminal
// mode, the checks before compiling, the console's options.
inline constexpr const char* kProgramSection = "vesk";

// The state file's path: "vesk.ini" in ProgramDir.
std::string stateFilePath(const core::Session& s);

// Writes every schema row into the state file, then the WAD list.
void SaveStateFile(core::Session& s);
// Reads every schema row back (reporting each changed check box or spinner to
// changed), chooses the tool names of the set btnZHLT selects and loads the
// WAD list. The whole load, with the version-control state, is
// handlers::LoadStateFile.
void readStateFile(core::Session& s, const RowChanged& changed);

// Stores tool names in the keys of the set btnZHLT selects ([ztools] or
// [tools]: qcsgName, qbsp2Name, visName, qradName) and uses them from now on.
// Throws platform::Error when the state file cannot be written.
void storeToolNames(core::Session& s, const core::ToolNames& names);

}  // namespace vesk::settings
