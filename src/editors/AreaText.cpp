#include "editors/AreaText.h"

#include <utility>

#include "editors/RtfText.h"

namespace vesk::editors {

namespace {

// Where the first line break that is no CR LF stands; npos when there is none.
size_t firstLoneBreak(std::string_view text) {
    for (size_t i = text.find_first_of("\r\n"); i != std::string_view::npos;
         i = text.find_first_of("\r\n", i + 1)) {
        if (text[i] == '\n' || i + 1 == text.size() || text[i + 1] != '\n')
            return i;
        ++i;  // past the LF of this CR LF
    }
    return std::string_view::npos;
}

// The text with CR LF breaks; text stays as it is when it has them already,
// without a copy of it.
std::string withCrLf(std::string text) {
    const size_t first = firstLoneBreak(text);
    if (first == std::string::npos)
        return text;
    return toCrLf(text);
}

}  // namespace

std::string toCrLf(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    // Runs without a break are appended whole.
    size_t i = 0;
    while (i < text.size()) {
        size_t e = i;
        while (e < text.size() && text[e] != '\r' && text[e] != '\n')
            ++e;
        out.append(text, i, e - i);
        if (e == text.size())
            break;
        out += "\r\n";
        i = e + ((text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2 : 1);
    }
    return out;
}

std::string batchTextFromBytes(std::string bytes) {
    return withCrLf(std::move(bytes));
}

std::string batchFileBytes(std::string text) {
    return text;
}

std::string lightsTextFromBytes(std::string bytes) {
    return isRtf(bytes) ? rtfToPlainText(bytes) : withCrLf(std::move(bytes));
}

std::string lightsFileBytes(std::string text) {
    std::string out = withCrLf(std::move(text));
    if (!out.empty() && !out.ends_with("\r\n"))
        out += "\r\n";
    return out;
}

}  // namespace vesk::editors
