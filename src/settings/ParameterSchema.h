#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "core/Controls.h"

namespace vesk::settings {

// How a row's control holds its value.
enum class ValueKind {
    Bool,     // a check box (ticked) or a toggle (down): "1" or "0"
    Text,     // an edit's text
    Integer,  // the spinner's position, in decimal
};

// One option control bound to an INI section and key.
struct SchemaRow {
    std::string_view section;
    std::string_view key;
    core::ControlInfo control;  // its state in a new window is the catalogue's
    ValueKind kind;
};

// Every stored control of the main window, in the order the state file is
// written. The first kToolRowCount rows (sections qcsg, qbsp2, vis, qrad) are
// also the whole content of a stored-settings file.
std::span<const SchemaRow> ParameterSchema();
inline constexpr std::size_t kToolRowCount = 73;

// The first count rows in the order they are read: the table's order, except
// that the "threads" and "subdivide" rows of the BSP and VIS sections are read
// right after their section's "v". The order has no effect on the result.
std::vector<std::size_t> loadOrder(std::size_t count);

}  // namespace vesk::settings
