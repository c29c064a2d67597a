/*
 * Splits an INI text into lines and finds the header name, or the key and value, in each, working
 * on offsets and views into the caller's text, which must outlive them. keyLine does not look for
 * a bracket, so a reader has to ask headerName first, or [a=b] would count as a key.
 */
#include "platform/IniLines.h"

#include "platform/TextCase.h"

namespace vesk::platform::ini {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool sameName(std::string_view a, std::string_view b) {
    return equalIgnoringCase(a, b);
}

void trim(std::string_view text, size_t& begin, size_t& end) {
    while (begin < end && isBlank(text[begin]))
        ++begin;
    while (end > begin && isBlank(text[end - 1]))
        --end;
}

std::string_view trimmed(std::string_view text, size_t begin, size_t end) {
    trim(text, begin, end);
    return text.substr(begin, end - begin);
}

bool nextLine(std::string_view text, size_t& pos, Line& line) {
    if (pos >= text.size())
        return false;
    line.begin = pos;
    if (pos == 0 && text.starts_with(kBom))
        line.begin = kBom.size();
    // A plain loop: a search for either of two bytes costs more per byte, and
    // a line may be megabytes long.
    size_t e = line.begin;
    while (e < text.size() && text[e] != '\r' && text[e] != '\n')
        ++e;
    line.contentEnd = e;
    // With "a", CR, LF, "b" the content ends at 1 and pos moves to 3, so the pair makes no empty
    // line. A last line without a line end has end equal to contentEnd.
    if (e < text.size())
        e += (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2U : 1U;
    line.end = e;
    pos = e;
    return true;
}

std::optional<std::string_view> headerName(std::string_view text, const Line& line) {
    size_t b = line.begin, e = line.contentEnd;
    trim(text, b, e);
    if (b == e || text[b] != '[')
        return std::nullopt;
    // Without a closing bracket the name runs to the end of the line.
    const size_t close = text.substr(0, e).find(']', b + 1);
    return trimmed(text, b + 1, close == std::string_view::npos ? e : close);
}

std::optional<KeyLine> keyLine(std::string_view text, const Line& line) {
    // The first equals sign splits the line: a=b=c has the key a and the value b=c.
    const size_t eq = text.substr(0, line.contentEnd).find('=', line.begin);
    if (eq == std::string_view::npos)
        return std::nullopt;
    KeyLine k{trimmed(text, line.begin, eq), eq + 1, line.contentEnd};
    trim(text, k.valueBegin, k.valueEnd);
    return k;
}

std::string decodeValue(std::string_view raw) {
    if (raw.size() >= 2 && raw.front() == '"' && raw.back() == '"')
        raw = raw.substr(1, raw.size() - 2);
    return std::string{raw};
}

std::string encodeValue(const std::string& value) {
    if (value.empty())
        return value;
    // A value that already has quotes gets a second pair, since decodeValue takes one off.
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (quoted || isBlank(value.front()) || isBlank(value.back()))
        return '"' + value + '"';
    return value;
}

}  // namespace vesk::platform::ini
