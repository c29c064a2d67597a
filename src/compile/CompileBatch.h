#pragma once

#include "core/Session.h"

// The compile batch: the batch page built from the tool command lines, saved
// beside the tools and started there.
namespace vesk::compile {

// COMPILE: rebuilds the batch page when "Generate BAT File" is checked, saves
// the page as vesk.bat in the tools folder and starts it there.
void btnCompileClick(core::Session& s);

}  // namespace vesk::compile
