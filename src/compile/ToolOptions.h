#pragma once

#include <array>
#include <span>

#include "compile/OptionRow.h"

// The option tables of the four compile tools, in the order their options
// appear on the command line. The only place the tools' option syntax is known.
namespace vesk::compile {

std::span<const OptionRow> csgOptions();
std::span<const OptionRow> bspOptions();
std::span<const OptionRow> visOptions();
std::span<const OptionRow> radOptions();

// The three edits whose values follow the ambient option of the RAD line.
inline constexpr std::array<core::Control<core::Edit>, 3> kAmbientEdits{
    controls::edRed, controls::edGreen, controls::edBlue};

}  // namespace vesk::compile
