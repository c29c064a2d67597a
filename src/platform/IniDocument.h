#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vesk::platform::ini {

// What a value reads back as once written: CR and LF turned into blanks.
std::string storedForm(std::string_view value);

// An optional sign, then decimal digits or hexadecimal digits after "$",
// "0x" or "0X"; none for anything else or a value beyond 32 bits.
std::optional<int> parseInteger(std::string_view value);

// A whole INI text read once into an index of its sections and keys, with
// the Windows profile semantics: sections and keys looked up without regard
// to letter case, only the first section of a name and the first line of a
// key counting, values edited in place and every other line kept byte for
// byte, CR LF line ends for what is added. Any number of lookups and writes
// cost no pass over the text each.
class Document {
public:
    explicit Document(std::string text = {});

    // The value of the key in the first section of that name; none when the
    // section or the key is missing. Blanks around the value are dropped,
    // and so is one pair of double quotes around it.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;
    // Sets the key to the value: replaced in its line, added after the last
    // line of its section, or added with a new section at the end. Line
    // breaks in the value become blanks, and a value that a reader would
    // trim or unquote is written in double quotes, so find() gives back
    // exactly storedForm(value). False when the key already reads so.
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

}  // namespace vesk::platform::ini
