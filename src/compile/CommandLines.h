#pragma once

#include <string>

#include "core/Session.h"

// The tool command lines, the compile batch and the game and editor launch.
namespace vesk::compile {

std::string CsgCommandLine(const core::Session& s);
std::string BspCommandLine(const core::Session& s);
std::string VisCommandLine(const core::Session& s);
std::string RadCommandLine(const core::Session& s);
std::string MapBaseName(const core::Session& s);

void btnCompileClick(core::Session& s);
void btnHalfLifeClick(core::Session& s);
void btnWorldcraftClick(core::Session& s);

}  // namespace vesk::compile
