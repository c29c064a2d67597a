#pragma once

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
bool equalIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vesk::platform
