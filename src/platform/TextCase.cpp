/*
 * Builds changed-case copies of a text by passing each byte through the header's ASCII mappings,
 * so the length and all non-letter bytes are kept.
 */
#include "platform/TextCase.h"

#include <algorithm>

namespace vesk::platform {

std::string lowerCase(std::string_view text) {
    std::string lower{text};
    std::transform(lower.begin(), lower.end(), lower.begin(), lowerAscii);
    return lower;
}

std::string upperCase(std::string_view text) {
    std::string upper{text};
    std::transform(upper.begin(), upper.end(), upper.begin(), upperAscii);
    return upper;
}

}  // namespace vesk::platform
