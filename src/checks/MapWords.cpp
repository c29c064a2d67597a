/*
 * Tells blanks, punctuation and numbers apart by plain byte comparison, whatever the locale, and
 * shortens words for messages; no function keeps state.
 */
#include "checks/MapWords.h"

namespace vesk::checks {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

bool isPunctuation(char c) {
    return c == '{' || c == '}' || c == '(' || c == ')' || c == '[' || c == ']' || c == '"';
}

// Looks at which characters occur, not at their order; without a digit, as in "-" or an empty
// word, the answer is false.
bool isNumber(std::string_view word) {
    bool digit = false;
    for (char c : word) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c != '-' && c != '+' && c != '.' && c != 'e' && c != 'E')
            return false;
    }
    return digit;
}

bool readsAsNonZero(std::string_view value) {
    std::size_t at = value.find_first_not_of(" \t\n\v\f\r");
    if (at != std::string_view::npos && (value[at] == '+' || value[at] == '-'))
        ++at;
    // Notes a digit other than 0 without building the number, so long digit runs cannot overflow:
    // "-007x" is true, "0x10" false.
    bool nonZero = false;
    for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at)
        nonZero = nonZero || value[at] != '0';
    return nonZero;
}

std::string shown(std::string_view word) {
    std::string text(word.substr(0, 40));
    if (word.size() > 40)
        text.append("...");
    return text;
}

}  // namespace vesk::checks
