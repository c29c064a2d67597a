#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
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

// A whole INI text read once into an index of its sections and keys, so that
// any number of lookups and writes cost no pass over the text each. text()
// gives exactly what the same writes made one by one with withValue give,
// for section names without "]" and keys without "=" (which withValue cannot
// write so that they read back either).
class Document {
public:
    explicit Document(std::string text = {});

    // As findValue on the text with every write so far.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // As withValue; false when the key already reads back as the value.
    bool set(std::string_view section, std::string_view key, std::string_view value);
    // The text with every write, made in one pass.
    std::string text() const;
    bool changed() const { return changed_; }

private:
    // A key line of the text, or, when added is set, a line added here.
    struct Key {
        size_t valueBegin = 0;
        size_t valueEnd = 0;
        std::optional<size_t> added;         // its place in Section::addedKeys
        std::optional<std::string> written;  // the encoded value set for a key of the text
    };
    struct Section {
        std::string name;     // as given, for a section added at the end
        bool added = false;   // not in the text: written after it
        size_t insertAt = 0;  // where added keys of a section of the text go
        bool insertNeedsBreak = false;
        std::vector<std::pair<std::string, std::string>> addedKeys;  // key, encoded value
        std::unordered_map<std::string, Key> keys;                   // by key in small letters
    };

    std::string text_;
    std::vector<Section> sections_;                      // in file order, added ones last
    std::unordered_map<std::string, size_t> sectionAt_;  // first of each name, small letters
    bool changed_ = false;
};

}  // namespace ini

// One INI file on disk. The file is read once, at the first use, into an
// index. With Writes::Immediate each write that changes a value replaces the
// file atomically at once, so a later reader sees it; with Writes::Deferred
// the writes collect and flush() writes the file once. A write that changes
// nothing leaves the file alone.
class IniFile {
public:
    enum class Writes { Immediate, Deferred };

    explicit IniFile(std::string path, Writes writes = Writes::Immediate)
        : path_(std::move(path)), writes_(writes) {}
    IniFile(IniFile&&) = default;
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    IniFile& operator=(IniFile&&) = delete;
    // Writes what is still pending, as far as it can; flush() reports failure.
    ~IniFile();

    const std::string& path() const { return path_; }

    // The default when the file, the section or the key is missing.
    std::string readString(std::string_view section, std::string_view key,
                           std::string_view fallback);
    // The default also when the value is no integer.
    int readInteger(std::string_view section, std::string_view key, int fallback);
    // readInteger with 1 or 0 as the default; true for anything but 0.
    bool readBool(std::string_view section, std::string_view key, bool fallback);

    // Each throws Error "Unable to write to %s" when the file exists but
    // cannot be read (its content would be lost), and, with immediate
    // writes, when the file cannot be written.
    void writeString(std::string_view section, std::string_view key, std::string_view value);
    void writeInteger(std::string_view section, std::string_view key, int value);
    void writeBool(std::string_view section, std::string_view key, bool value);

    // Writes the pending writes in one atomic replacement of the file; throws
    // Error "Unable to write to %s" when that fails, and keeps them pending.
    void flush();

private:
    // Written: the file holds written_, not yet indexed again.
    enum class State { Unread, Missing, Read, Unreadable, Written };
    void load();
    void written(std::string text);

    std::string path_;
    Writes writes_;
    ini::Document doc_;
    std::string written_;
    State state_ = State::Unread;
};

}  // namespace vesk::platform
