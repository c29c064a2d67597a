/*
 * Strips spaces and tabs from both ends of a line; the result is a view into the caller's text,
 * which must outlive it.
 */
#include "tools/BatchText.h"

#include <algorithm>
#include <utility>

namespace vesk::tools {

namespace {
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

std::string_view trimBlanks(std::string_view line) {
    while (!line.empty() && isBlank(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isBlank(line.back()))
        line.remove_suffix(1);
    return line;
}

}  // namespace vesk::tools
