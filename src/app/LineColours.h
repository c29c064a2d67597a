#pragma once

#include <QColor>

#include "console/Output.h"

// The colours of trouble, the same in every window: the console's output and
// its Problems list, the History window's log, results and charts, the
// Limits table.
namespace vesk::app {

QColor errorColour();
QColor warningColour();
// The colour a line of output of that kind is drawn in; none for a plain one.
QColor lineColour(console::LineKind kind);

}  // namespace vesk::app
