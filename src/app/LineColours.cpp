/*
 * Maps a kind of output line to a fixed colour; a Plain line leaves the switch and gets an invalid
 * QColor, which isValid() tells from black.
 */
#include "app/LineColours.h"

namespace vesk::app {

QColor errorColour() {
    return {0xc0, 0x00, 0x00};
}

QColor warningColour() {
    return {0xb0, 0x6a, 0x00};  // amber, readable on a light background
}

QColor lineColour(console::LineKind kind) {
    switch (kind) {
        case console::LineKind::Warning:
            return warningColour();
        case console::LineKind::Error:
            return errorColour();
        case console::LineKind::Plain:
            break;
    }
    return {};
}

}  // namespace vesk::app
