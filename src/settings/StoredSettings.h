#pragma once

#include <string>

#include "core/Session.h"
#include "settings/SchemaRows.h"

// Named sets of tool options: the "*.stg" files of ProgramDir, listed in
// listSettings.
namespace vesk::settings {

// "Store": asks for a name and writes the tool options to ProgramDir, the
// name's last part followed by ".stg". A name whose last part is empty or
// begins with a dot writes nothing.
void btnStoreClick(core::Session& s);
// "Del": deletes the selected file.
void btnSetDelClick(core::Session& s);
// Lists the "*.stg" files of ProgramDir anew, selects the first one and makes
// ProgramDir the current directory.
void RefreshSettingsList(core::Session& s);

// Writes the tool rows into the file at path (keeping whatever else it holds),
// then refreshes the list. Throws "Unable to write to %s" at the first row
// that cannot be written.
void SaveSettingsFile(core::Session& s, const std::string& path);
// Reads the tool rows from the file at path into the controls, reporting each
// changed check box or spinner to changed. A missing file changes nothing.
// The whole load, with the version-control state, is
// handlers::LoadSettingsFile.
void readSettingsFile(core::Session& s, const std::string& path, const RowChanged& changed);
// The full path of the entry selected in listSettings; empty when none is.
std::string selectedSettingsFile(const core::Session& s);

// The file name a typed settings name gives: its part after the last "\",
// "/" or ":", followed by ".stg"; empty when that part is empty or begins
// with a dot, which would make a hidden file that the list never shows.
std::string settingsFileName(const std::string& typedName);

}  // namespace vesk::settings
