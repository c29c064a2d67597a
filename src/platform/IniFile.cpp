#include "platform/IniFile.h"

#include <algorithm>
#include <cstdint>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::platform {

namespace ini {
namespace {

constexpr std::string_view kBreak = "\r\n";
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i]))
            return false;
    return true;
}

// Offsets of [begin, end) with blanks cut from both ends.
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

// One line: its content [begin, contentEnd) and its line end up to end.
// Lines end at CR LF, a lone CR or a lone LF.
struct Line {
    size_t begin;
    size_t contentEnd;
    size_t end;
};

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
    if (e < text.size())
        e += (text[e] == '\r' && e + 1 < text.size() && text[e + 1] == '\n') ? 2U : 1U;
    line.end = e;
    pos = e;
    return true;
}

// The name of a section header line ("[name]", blanks allowed), if it is one.
std::optional<std::string_view> headerName(std::string_view text, const Line& line) {
    size_t b = line.begin, e = line.contentEnd;
    trim(text, b, e);
    if (b == e || text[b] != '[')
        return std::nullopt;
    const size_t close = text.substr(0, e).find(']', b + 1);
    return trimmed(text, b + 1, close == std::string_view::npos ? e : close);
}

// A key line "key=value": the key, and the value's span without blanks.
struct KeyLine {
    std::string_view key;
    size_t valueBegin;
    size_t valueEnd;
};

std::optional<KeyLine> keyLine(std::string_view text, const Line& line) {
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

// Where a key stands, or where it would go.
struct Location {
    bool sectionFound = false;
    size_t insertAt = 0;            // after the section's last non-blank line
    bool insertNeedsBreak = false;  // that line is the last and has no line end
    std::optional<KeyLine> key;
};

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

// The written form of a value: quoted when a reader would otherwise trim
// blanks from it or take quotes off it.
std::string encodeValue(const std::string& value) {
    if (value.empty())
        return value;
    const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
    if (quoted || isBlank(value.front()) || isBlank(value.back()))
        return '"' + value + '"';
    return value;
}

}  // namespace

std::optional<std::string> findValue(std::string_view text, std::string_view section,
                                     std::string_view key) {
    const Location at = locate(text, section, key);
    if (!at.key)
        return std::nullopt;
    return decodeValue(text.substr(at.key->valueBegin, at.key->valueEnd - at.key->valueBegin));
}

std::string storedForm(std::string_view value) {
    std::string out{value};
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

std::string withValue(std::string_view text, std::string_view section, std::string_view key,
                      std::string_view value) {
    const std::string encoded = encodeValue(storedForm(value));
    const Location at = locate(text, section, key);
    std::string out{text};
    if (at.key) {
        out.replace(at.key->valueBegin, at.key->valueEnd - at.key->valueBegin, encoded);
    } else if (at.sectionFound) {
        std::string line = at.insertNeedsBreak ? std::string{kBreak} : std::string{};
        line.append(key).append("=").append(encoded).append(kBreak);
        out.insert(at.insertAt, line);
    } else {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append(kBreak);
        out.append("[").append(section).append("]").append(kBreak);
        out.append(key).append("=").append(encoded).append(kBreak);
    }
    return out;
}

std::optional<int> parseInteger(std::string_view v) {
    size_t i = 0;
    const bool negative = !v.empty() && v[0] == '-';
    if (!v.empty() && (v[0] == '-' || v[0] == '+'))
        ++i;
    int base = 10;
    if (v.substr(i).starts_with("$")) {
        base = 16;
        i += 1;
    } else if (v.substr(i).starts_with("0x") || v.substr(i).starts_with("0X")) {
        base = 16;
        i += 2;
    }
    if (i == v.size())
        return std::nullopt;
    // Hexadecimal takes all 32 bits ("$FFFFFFFF" is -1); decimal stays in range.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    std::uint64_t acc = 0;
    for (; i < v.size(); ++i) {
        const char c = v[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (base == 16 && lowerAscii(c) >= 'a' && lowerAscii(c) <= 'f')
            digit = lowerAscii(c) - 'a' + 10;
        else
            return std::nullopt;
        acc = acc * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit);
        if (acc > limit)
            return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(acc);
    if (negative)
        bits = 0u - bits;
    return static_cast<int>(bits);
}

std::vector<Entry> entries(std::string_view text) {
    std::vector<Entry> out;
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

namespace {

std::string lowered(std::string_view name) {
    std::string out{name};
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

}  // namespace

Document::Document(std::string text) : text_(std::move(text)) {
    // One pass: the first section of each name, the first line of each of
    // its keys, and where a key added to it goes (after its last non-blank
    // line), all as locate() finds them.
    Section* current = nullptr;
    size_t pos = 0;
    Line line{};
    for (;;) {
        // Empty lines are passed over together, without a look at each.
        while (pos < text_.size() && (text_[pos] == '\r' || text_[pos] == '\n'))
            ++pos;
        if (!nextLine(text_, pos, line))
            break;
        size_t first = line.begin;
        while (first < line.contentEnd && isBlank(text_[first]))
            ++first;
        if (first == line.contentEnd)
            continue;  // a blank line: no header, no key, no place for one
        if (const auto name = headerName(text_, line)) {
            current = nullptr;
            if (!sectionAt_.try_emplace(lowered(*name), sections_.size()).second)
                continue;  // only the first section of that name counts
            current = &sections_.emplace_back();
        } else if (current == nullptr) {
            continue;
        } else if (const auto k = keyLine(text_, line)) {
            current->keys.try_emplace(lowered(k->key), Key{k->valueBegin, k->valueEnd, {}, {}});
        }
        size_t b = line.begin, e = line.contentEnd;
        trim(text_, b, e);
        if (b < e) {
            current->insertAt = line.end;
            current->insertNeedsBreak = line.end == line.contentEnd;
        }
    }
}

std::optional<std::string> Document::find(std::string_view section, std::string_view key) const {
    const auto s = sectionAt_.find(lowered(section));
    if (s == sectionAt_.end())
        return std::nullopt;
    const Section& sec = sections_[s->second];
    const auto k = sec.keys.find(lowered(key));
    if (k == sec.keys.end())
        return std::nullopt;
    const Key& entry = k->second;
    if (entry.added)
        return decodeValue(sec.addedKeys[*entry.added].second);
    if (entry.written)
        return decodeValue(*entry.written);
    return decodeValue(
        std::string_view{text_}.substr(entry.valueBegin, entry.valueEnd - entry.valueBegin));
}

bool Document::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string stored = storedForm(value);
    if (find(section, key) == stored)
        return false;
    std::string encoded = encodeValue(stored);
    const auto [at, fresh] = sectionAt_.try_emplace(lowered(section), sections_.size());
    if (fresh) {
        Section& added = sections_.emplace_back();
        added.name = section;
        added.added = true;
    }
    Section& sec = sections_[at->second];
    const auto [k, fresh_key] = sec.keys.try_emplace(lowered(key));
    Key& entry = k->second;
    if (fresh_key) {
        entry.added = sec.addedKeys.size();
        sec.addedKeys.emplace_back(std::string{key}, std::move(encoded));
    } else if (entry.added) {
        sec.addedKeys[*entry.added].second = std::move(encoded);
    } else {
        entry.written = std::move(encoded);
    }
    changed_ = true;
    return true;
}

std::string Document::text() const {
    // The edits inside the text: values replaced and lines added, by place.
    struct Edit {
        size_t begin;
        size_t end;
        const Section* lines;      // added lines, or
        const std::string* value;  // a new value
    };
    std::vector<Edit> edits;
    size_t extra = 0;
    for (const Section& sec : sections_) {
        if (sec.added)
            continue;
        for (const auto& [name, entry] : sec.keys) {
            if (entry.written) {
                edits.push_back({entry.valueBegin, entry.valueEnd, nullptr, &*entry.written});
                extra += entry.written->size();
            }
        }
        if (!sec.addedKeys.empty())
            edits.push_back({sec.insertAt, sec.insertAt, &sec, nullptr});
    }
    std::sort(edits.begin(), edits.end(),
              [](const Edit& a, const Edit& b) { return a.begin < b.begin; });

    const auto appendLines = [](std::string& out, const Section& sec) {
        for (const auto& [key, encoded] : sec.addedKeys)
            out.append(key).append("=").append(encoded).append(kBreak);
    };
    std::string out;
    out.reserve(text_.size() + extra + 64);
    size_t done = 0;
    for (const Edit& e : edits) {
        out.append(text_, done, e.begin - done);
        if (e.value != nullptr) {
            out.append(*e.value);
        } else {
            if (e.lines->insertNeedsBreak)
                out.append(kBreak);
            appendLines(out, *e.lines);
        }
        done = e.end;
    }
    out.append(text_, done, std::string::npos);
    for (const Section& sec : sections_) {
        if (!sec.added)
            continue;
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append(kBreak);
        out.append("[").append(sec.name).append("]").append(kBreak);
        appendLines(out, sec);
    }
    return out;
}

}  // namespace ini

IniFile::~IniFile() {
    try {
        if (state_ != State::Unreadable && doc_.changed())
            flush();
    } catch (const Error&) {
        // Reported by flush() to those who call it.
    }
}

void IniFile::load() {
    if (state_ == State::Written) {
        doc_ = ini::Document{std::move(written_)};
        written_.clear();
        state_ = State::Read;
    }
    if (state_ != State::Unread)
        return;
    if (!fs::fileExists(path_)) {
        state_ = State::Missing;
        return;
    }
    auto bytes = fs::readFile(path_);
    state_ = bytes ? State::Read : State::Unreadable;
    if (bytes)
        doc_ = ini::Document{std::move(*bytes)};
}

std::string IniFile::readString(std::string_view section, std::string_view key,
                                std::string_view fallback) {
    load();
    if (state_ == State::Unreadable)
        return std::string{fallback};
    auto value = doc_.find(section, key);
    return value ? std::move(*value) : std::string{fallback};
}

int IniFile::readInteger(std::string_view section, std::string_view key, int fallback) {
    return ini::parseInteger(readString(section, key, "")).value_or(fallback);
}

bool IniFile::readBool(std::string_view section, std::string_view key, bool fallback) {
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(std::string_view section, std::string_view key, std::string_view value) {
    load();
    if (state_ == State::Unreadable)
        throw Error::format("Unable to write to %s", path_);
    if (writes_ == Writes::Deferred) {
        doc_.set(section, key, value);
        return;
    }
    // At once: the index takes the write only once the file has it.
    ini::Document next = doc_;
    if (!next.set(section, key, value))
        return;
    std::string text = next.text();
    if (!fs::writeFileAtomic(path_, text))
        throw Error::format("Unable to write to %s", path_);
    written(std::move(text));
}

void IniFile::written(std::string text) {
    // Indexed again only when it is used again.
    written_ = std::move(text);
    doc_ = ini::Document{};
    state_ = State::Written;
}

void IniFile::writeInteger(std::string_view section, std::string_view key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::writeBool(std::string_view section, std::string_view key, bool value) {
    writeString(section, key, value ? "1" : "0");
}

void IniFile::flush() {
    if (state_ == State::Written || !doc_.changed())
        return;
    std::string text = doc_.text();
    // Writes that end where the file began (a value set and set back, a
    // value spelt differently) leave the file, its inode and stamps alone.
    if (!fs::writeFileIfChanged(path_, text))
        throw Error::format("Unable to write to %s", path_);
    written(std::move(text));
}

}  // namespace vesk::platform
