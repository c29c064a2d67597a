/*
 * Converts the WAD list between its file text and a vector of entries, reading any line end but
 * writing only CR LF.
 */
#include "settings/WadListText.h"

namespace vesk::settings {

std::vector<std::string> parseWadList(std::string_view text) {
    text = text.substr(0, text.find('\0'));
    std::vector<std::string> entries;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        entries.emplace_back(text.substr(pos, end - pos));
        pos = end;
        // CR LF is skipped as one line end: "a\r\n\nb" moves pos from 1 to 3, finds an empty entry
        // there, and gives "a", "" and "b".
        if (pos < text.size())
            pos += text.compare(pos, 2, "\r\n") == 0 ? 2U : 1U;
    }
    return entries;
}

std::string formatWadList(const std::vector<std::string>& entries) {
    std::string text;
    for (const std::string& entry : entries)
        text.append(entry).append("\r\n");
    return text;
}

}  // namespace vesk::settings
