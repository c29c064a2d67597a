#pragma once

#include <QColor>
#include <QWidget>

// Colours and fonts shared by the main window's pages.
namespace vesk::app {

inline const QColor kBlue(0, 0, 255);
inline const QColor kNavy(0, 0, 128);
inline const QColor kRed(255, 0, 0);

// The caption's colour while the control is enabled; disabled, it takes the
// style's disabled colour like every other control.
void setColour(QWidget* w, const QColor& colour);
// A pixel size above 0 replaces the font's size; bold or not.
void styleFont(QWidget* w, int pixelSize, bool bold);

}  // namespace vesk::app
