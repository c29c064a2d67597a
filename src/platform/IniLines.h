#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The lines of an INI text as every reader of it splits them: line ends,
// section headers, "key=value" lines, blanks and quotes. The document index
// and any other reading of the same text share these rules.
namespace vesk::platform::ini {

inline constexpr std::string_view kBreak = "\r\n";

bool isBlank(char c);
// Section and key names compare without regard to ASCII letter case.
bool sameName(std::string_view a, std::string_view b);
// Offsets of [begin, end) with blanks cut from both ends.
void trim(std::string_view text, size_t& begin, size_t& end);
std::string_view trimmed(std::string_view text, size_t begin, size_t end);

// One line: its content [begin, contentEnd) and its line end up to end.
// Lines end at CR LF, a lone CR or a lone LF.
struct Line {
    size_t begin;
    size_t contentEnd;
    size_t end;
};
// The line at pos, a byte-order mark skipped at the start; pos moves past it.
bool nextLine(std::string_view text, size_t& pos, Line& line);

// The name of a section header line ("[name]", blanks allowed), if it is one.
std::optional<std::string_view> headerName(std::string_view text, const Line& line);

// A key line "key=value": the key, and the value's span without blanks.
struct KeyLine {
    std::string_view key;
    size_t valueBegin;
    size_t valueEnd;
};
std::optional<KeyLine> keyLine(std::string_view text, const Line& line);

// A value as read: one pair of double quotes around it taken off.
std::string decodeValue(std::string_view raw);
// The written form of a value: quoted when a reader would otherwise trim
// blanks from it or take quotes off it.
std::string encodeValue(const std::string& value);

}  // namespace vesk::platform::ini
