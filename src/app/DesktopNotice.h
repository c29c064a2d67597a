#pragma once

#include <string>

class QWidget;

namespace vesk::app {

// Tells of something that happened in window while it is not the active
// one: a notification from the desktop's notification service over D-Bus,
// titled with the window's title, or else the window asks for attention.
// Nothing when window is active or text is empty.
void showDesktopNotice(QWidget& window, const std::string& text);

}  // namespace vesk::app
