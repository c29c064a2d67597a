/*
 * Fills in error message patterns and finishes messages for the error box.
 */
#include "platform/Error.h"

namespace vesk::platform {

Error Error::format(std::string_view pattern, std::string_view argument) {
    std::string text{pattern};
    if (const auto pos = text.find("%s"); pos != std::string::npos) {
        text.replace(pos, 2, argument);
    }
    return Error{text};
}

std::string errorBoxText(std::string_view message) {
    std::string text{message};
    // Compared as unsigned, bytes from 0x80 up count as above '.' (0x2E), while '!' (0x21) is
    // below it.
    if (!text.empty() &&
        static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.')) {
        text.push_back('.');
    }
    return text;
}

}  // namespace vesk::platform
