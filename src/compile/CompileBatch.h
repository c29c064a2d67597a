#pragma once

#include <string>

#include "core/Session.h"

// The compile batch: the batch page built from the tool command lines, saved
// beside the tools and started there.
namespace vesk::compile {

// COMPILE: rebuilds the batch page when "Generate BAT File" is checked, saves
// the page as vesk.bat in the tools folder and starts it there.
void btnCompileClick(core::Session& s);

// The batch COMPILE generates from the window's state, every line ending in
// CR LF, whatever "Generate BAT File" says; the batch page is left alone.
// Throws platform::Error for a path that no batch line can hand over.
std::string generatedBatch(const core::Session& s);

// The batch of an entities-only update (vesk-onlyents.bat): the CSG line with
// -onlyents and the same CSG options, then the COPY lines, built as
// generatedBatch builds its lines.
std::string onlyentsBatch(const core::Session& s);
// The COPY lines alone: the .bsp of the last compile copied again.
std::string copyBatch(const core::Session& s);

}  // namespace vesk::compile
