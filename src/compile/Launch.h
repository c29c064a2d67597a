#pragma once

#include <string>

#include "core/Session.h"
#include "platform/Launcher.h"

// Starting the outside programs: the game on the current map, the editor on
// the map's .rmf file, and a file opened with the default action of its type.
namespace vesk::compile {

// Opens a file with the default action of its type, in a working folder. The
// three texts reach the launcher whole.
platform::LaunchResult ShellOpen(core::Session& s, const std::string& file,
                                 const std::string& parameters, const std::string& workingFolder);

// The folder of the Half-Life program, without its closing separator ("/" for
// a program at the root); empty when no program is set or it names no folder.
// The batch runner sets WADROOT to it for the tools.
std::string halfLifeFolder(const core::Session& s);

// HALF-LIFE: starts the game on the current map.
void btnHalfLifeClick(core::Session& s);
// WORLDCRAFT: opens the map's .rmf file in the program registered for it.
void btnWorldcraftClick(core::Session& s);

}  // namespace vesk::compile
