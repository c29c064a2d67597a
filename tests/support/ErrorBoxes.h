#pragma once

#include <string>
#include <vector>

#include "app/QtServices.h"

namespace vesk::test {

// The error boxes of the Qt tests are recorded, not shown: a case that means
// to raise one takes it with takeErrorBoxes(); a box left on the record at
// the end of a case fails that case.

// The texts of the error boxes shown since the last call, oldest first.
std::vector<std::string> takeErrorBoxes();

// While one is alive, the real error box is shown, for a case that checks
// the box itself.
class RealErrorBox {
public:
    RealErrorBox() : saved_(app::setErrorBoxHandler({})) {}
    ~RealErrorBox() { app::setErrorBoxHandler(std::move(saved_)); }
    RealErrorBox(const RealErrorBox&) = delete;
    RealErrorBox& operator=(const RealErrorBox&) = delete;

private:
    app::ErrorBoxHandler saved_;
};

}  // namespace vesk::test
