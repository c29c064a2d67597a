#pragma once

#include <string>

#include "core/Session.h"

// The main window's creation and destruction.
namespace vesk::handlers {

// Fixes ProgramDir from the executable's path, makes the version store's root
// when missing, fills the stored-settings list (which also makes ProgramDir
// the current directory), sets the default tool names, loads the state file
// and builds the version list, in this order.
void FormCreate(core::Session& s, const std::string& executablePath);

// Saves the state file.
void FormDestroy(core::Session& s);

}  // namespace vesk::handlers
