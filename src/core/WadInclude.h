#pragma once

#include "core/Controls.h"
#include "core/Form.h"

namespace vesk::core {

// Whether the CSG line, when the batch has one, hands the tool the WAD list:
// "-wadinclude" once per entry. Only the ZHLT tools take the option. COMPILE
// writes the line by this rule, and the checks before it read the WADs the
// tool will be given by it.
inline bool wadListOnCsgLine(const Form& form) {
    return form.checked(controls::btnZHLT) && form.checked(controls::btnQCSGWadinclude);
}

}  // namespace vesk::core
