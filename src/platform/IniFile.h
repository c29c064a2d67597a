#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// INI profile files with the Windows profile semantics: sections and keys
// looked up without regard to letter case, values edited in place, every
// other line kept byte for byte, CR LF line ends for what we add.
namespace vesk::platform {

namespace ini {

// One key of a section as a reader sees it.
struct Entry {
    std::string section;
    std::string key;
    std::string value;
};

// The value of a key in the first section of that name; none when the
// section or the key is missing. Blanks around the value are dropped, and so
// is one pair of double quotes around it.
std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key);

// The text with the key set to the value: replaced in its line, added to its
// section, or added with a new section at the end. Line breaks in the value
// become blanks, and a value that a reader would trim or unquote is written
// in double quotes, so findValue gives back exactly storedForm(value).
std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value);

// What a value reads back as once written: CR and LF turned into blanks.
std::string storedForm(std::string_view value);

// An optional sign, then decimal digits or hexadecimal digits after "$",
// "0x" or "0X"; none for anything else or a value beyond 32 bits.
std::optional<int> parseInteger(std::string_view value);

// Every key of every section, in file order (duplicates included).
std::vector<Entry> entries(std::string_view text);

}  // namespace ini

// One INI file on disk. The file is read once, at the first use; each write
// that changes a value replaces the file atomically at once, so a later
// reader sees it. A write that changes nothing leaves the file alone.
class IniFile {
public:
    explicit IniFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // The default when the file, the section or the key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback);
    // The default also when the value is no integer.
    int readInteger(std::string_view section, std::string_view key, int fallback);
    // readInteger with 1 or 0 as the default; true for anything but 0.
    bool readBool(std::string_view section, std::string_view key, bool fallback);

    // Each throws Error "Unable to write to %s" when the file cannot be
    // written, or exists but cannot be read (its content would be lost).
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

private:
    enum class State { Unread, Missing, Read, Unreadable };
    void load();

    std::string path_;
    std::string text_;
    State state_ = State::Unread;
};

}  // namespace vesk::platform
