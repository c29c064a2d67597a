#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A second, plain reading of an INI text, one pass per call, on the same line
// rules as the program's document index (platform/IniLines.h). The tests and
// the fuzz target check the index against it, and read files back with it.
namespace vesk::platform::ini {

// One key of a section as a reader sees it.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

// The value of a key in the first section of that name, as Document::find.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with the key set to the value, as Document::set then text().
std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// Every key of every section, in file order (duplicates included).
std::vector<Entry> entries(std::string_view text);

}  // namespace vesk::platform::ini
