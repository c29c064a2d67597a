#pragma once

#include <string_view>

#include "core/Controls.h"

namespace vesk::compile {

// How a row of a tool's option table reads its control and what it appends.
enum class OptionKind {
    Check,    // a check box: the text when it is checked
    Edit,     // an edit: the text and the edit's text when the edit is not empty
    Path,     // an edit naming a file: as Edit, quoted when the path holds a blank
    Ambient,  // the three colour edits: the text and the three values, only when all are set
    Wads,     // a check box over the WAD list: the text and one WAD path per list entry
};

// One option of a tool's command line.
struct OptionRow {
    std::string_view text;      // appended text; begins with a blank
    core::ControlInfo control;  // the control whose state decides the row
    OptionKind kind;
    bool zhlt;  // read only while "ZHLT Support ON" is checked
};

}  // namespace vesk::compile
