#pragma once

#include <string>

#include "core/Session.h"
#include "platform/InstallLayout.h"

// The main window's creation and destruction.
namespace vesk::handlers {

// Fixes ProgramDir and the version store's root from the executable's path
// (beside it, or the user's XDG folders when installed), makes them when
// missing, fills the stored-settings list (which also makes ProgramDir
// the current directory), sets the default tool names, loads the state file
// and builds the version list, in this order.
void FormCreate(core::Session& s, const std::string& executablePath);
// The same over folders already decided.
void FormCreate(core::Session& s, const platform::DataFolders& folders);

// Saves the state file.
void FormDestroy(core::Session& s);

}  // namespace vesk::handlers
