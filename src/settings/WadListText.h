#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text of the WAD list file "VESK_WADS.cgf".
namespace vesk::settings {

// The entries of a WAD list text: the text up to its first zero byte, cut at
// every CR LF, lone CR or lone LF. An empty line is an empty entry, a last
// line without a line end is an entry, the line end after the last line adds
// nothing.
std::vector<std::string> parseWadList(std::string_view text);

// Every entry followed by CR LF, the last one included; nothing for none.
std::string formatWadList(const std::vector<std::string>& entries);

}  // namespace vesk::settings
