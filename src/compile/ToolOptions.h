#pragma once

#include <span>

#include "compile/OptionRow.h"

// The option tables of the four compile tools, in the order their options
// appear on the command line. The only place the tools' option syntax is known.
namespace vesk::compile {

std::span<const OptionRow> csgOptions();
std::span<const OptionRow> bspOptions();
std::span<const OptionRow> visOptions();
std::span<const OptionRow> radOptions();

}  // namespace vesk::compile
