#include "app/QtTimer.h"

namespace vesk::app {

QtTimer::QtTimer() {
    // A new timer runs with a period of one second until the minutes set it.
    timer_.setInterval(1000);
    timer_.start();
}

void QtTimer::setEnabled(bool on) {
    if (on == timer_.isActive())
        return;
    if (on)
        timer_.start();
    else
        timer_.stop();
}

void QtTimer::setInterval(int milliseconds) {
    if (milliseconds == timer_.interval())
        return;
    timer_.setInterval(milliseconds);  // a running timer starts a full period anew
}

}  // namespace vesk::app
