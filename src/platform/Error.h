#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace vesk::platform {

// A failure of the platform that carries the text the user is shown, such as
// "Cannot create file /maps/vesk.bat". It ends the running handler and reaches
// the error box.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}

    // Replaces the first "%s" of the pattern with the argument.
    static Error format(std::string_view pattern, std::string_view argument);
};

// The text the error box shows for a message: a full stop is appended when
// the last character's code is above that of the full stop.
std::string errorBoxText(std::string_view message);

}  // namespace vesk::platform
