#pragma once

#include <QTimer>

#include "core/Services.h"

namespace vesk::app {

// The auto-update timer over a QTimer. Setting a value the timer already has
// changes nothing, so a running countdown goes on.
class QtTimer : public core::Timer {
public:
    QtTimer();
    QTimer& timer() { return timer_; }

    bool enabled() const override { return timer_.isActive(); }
    void setEnabled(bool on) override;
    int interval() const override { return timer_.interval(); }
    void setInterval(int milliseconds) override;

private:
    QTimer timer_;
};

}  // namespace vesk::app
