#pragma once

#include <ostream>
#include <string_view>

#include "core/Controls.h"

namespace vesk::core {

// A control in a test's message: its name.
inline std::ostream& operator<<(std::ostream& out, const ControlInfo& c) {
    return out << c.name();
}
template <class Kind>
std::ostream& operator<<(std::ostream& out, const Control<Kind>& c) {
    return out << c.name;
}

}  // namespace vesk::core

namespace vesk::test {

// A widget's object name: a catalogue control's, or a label's or group's own.
struct WidgetName {
    WidgetName(const char* n) : name{n} {}
    WidgetName(const core::ControlInfo& c) : name{c.name()} {}
    template <class Kind>
    WidgetName(core::Control<Kind> c) : name{c.name} {}
    std::string_view name;
};

inline std::ostream& operator<<(std::ostream& out, const WidgetName& n) {
    return out << n.name;
}

}  // namespace vesk::test
