#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Letter case of the letters a to z only: every other byte, UTF-8 included,
// stays as it is, whatever the locale.
namespace vesk::platform {

constexpr char lowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
constexpr char upperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);

// The same bytes but for the case of the letters a to z.
inline bool equalIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    }
    return true;
}

// Whether text starts or ends with part, but for the case of a to z.
inline bool startsWithIgnoringCase(std::string_view text, std::string_view part) {
    return text.size() >= part.size() && equalIgnoringCase(text.substr(0, part.size()), part);
}
inline bool endsWithIgnoringCase(std::string_view text, std::string_view part) {
    return text.size() >= part.size() &&
           equalIgnoringCase(text.substr(text.size() - part.size()), part);
}

}  // namespace vesk::platform
