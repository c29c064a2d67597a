#pragma once

#include <string>
#include <string_view>

// How the history names a recorded option: as it stands on its tool's
// command line, not by the key the settings files give it.
namespace vesk::history {

// "RAD: -chop", "CSG: -nowadtextures", "RAD: -ambient (green)" for the
// option row of the parameter schema; name (the stored "[qrad] chop") for a
// row that no tool's command line carries.
std::string optionLabel(int row, std::string_view name);

// A value as the History window shows it: "on" or "off" for a switch, else
// the value itself.
std::string optionValueText(int row, std::string_view value);

}  // namespace vesk::history
