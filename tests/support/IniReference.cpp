/*
 * Finds and changes INI values directly in the text, without building an index. Lookup and change
 * share locate(), which yields offsets into the text: either the key's value or the place for a
 * new line. Listing walks the lines by itself, because it also takes in repeated sections and keys
 * that locate() never reaches.
 */
#include "IniReference.h"

#include "platform/IniDocument.h"
#include "platform/IniLines.h"

namespace vesk::platform::ini {

namespace {

// Where a key stands, or where it would go.
struct Location {
    bool sectionFound = false;
    size_t insertAt = 0;            // after the section's last non-blank line
    bool insertNeedsBreak = false;  // that line is the last and has no line end
    std::optional<KeyLine> key;
};

// Scans to the first matching key in the first matching section, so later duplicates are ignored.
// Without a match, insertAt ends up after the section's last non-blank line, its header included.
// For "[A]\nx=1\n\n[B]\n" and a new key in A it is 8, ahead of the blank line that parts the
// sections.
Location locate(std::string_view text, std::string_view section, std::string_view key) {
    Location at;
    size_t pos = 0;
    Line line{};
    while (nextLine(text, pos, line)) {
        if (const auto name = headerName(text, line)) {
            if (at.sectionFound)
                break;  // only the first section of that name counts
            if (!sameName(*name, section))
                continue;
            at.sectionFound = true;
        } else if (!at.sectionFound) {
            continue;
        } else if (const auto k = keyLine(text, line); k && sameName(k->key, key)) {
            at.key = k;
            return at;
        }
        size_t b = line.begin, e = line.contentEnd;
        trim(text, b, e);
        if (b < e) {
            at.insertAt = line.end;
            at.insertNeedsBreak = line.end == line.contentEnd;
        }
    }
    return at;
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Location at = locate(text, section, key);
    if (!at.key)
        return std::nullopt;
    return decodeValue(text.substr(at.key->valueBegin, at.key->valueEnd - at.key->valueBegin));
}

std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string encoded = encodeValue(storedForm(value));
    const Location at = locate(text, section, key);
    std::string out{text};
    if (at.key) {
        // The offsets were taken from text, and out is still an exact copy of it. Only the value's
        // span changes; the rest of the line stays as written.
        out.replace(at.key->valueBegin, at.key->valueEnd - at.key->valueBegin, encoded);
    } else if (at.sectionFound) {
        // In "[A]\nx=1" the last line is unfinished, so without a leading break the new key would
        // run on into the value 1.
        std::string line = at.insertNeedsBreak ? std::string{kBreak} : std::string{};
        line.append(key).append("=").append(encoded).append(kBreak);
        out.insert(at.insertAt, line);
    } else {
        // A header is recognised line by line, so an unfinished last line is closed before the new
        // section starts.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append(kBreak);
        out.append("[").append(section).append("]").append(kBreak);
        out.append(key).append("=").append(encoded).append(kBreak);
    }
    return out;
}

std::vector<Entry> entries(std::string_view text) {
    std::vector<Entry> out;
    // Unset until the first header, so keys standing before it are left out.
    std::optional<std::string> section;
    size_t pos = 0;
    Line line{};
    while (nextLine(text, pos, line)) {
        if (const auto name = headerName(text, line)) {
            section = std::string{*name};
        } else if (const auto k = keyLine(text, line); k && section) {
            out.push_back({*section, std::string{k->key},
                           decodeValue(text.substr(k->valueBegin, k->valueEnd - k->valueBegin))});
        }
    }
    return out;
}

}  // namespace vesk::platform::ini
