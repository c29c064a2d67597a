/*
 * Indexes an INI text once and keeps later writes beside it. The constructor records byte offsets
 * into text_, which is not changed afterwards; set() stores encoded values in the index, and
 * find() looks there before it falls back on the text. Only text() merges the two, copying
 * untouched stretches as they are, and it leaves the document ready for more writes. Both maps are
 * keyed by lowered names, so a name must pass through lowered() on storing and on lookup.
 */
#include "platform/IniDocument.h"

#include <algorithm>
#include <cstdint>

#include "platform/IniLines.h"
#include "platform/TextCase.h"

namespace vesk::platform::ini {

namespace {

std::string lowered(std::string_view name) {
    std::string out{name};
    for (char& c : out)
        c = lowerAscii(c);
    return out;
}

}  // namespace

std::string storedForm(std::string_view value) {
    std::string out{value};
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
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
    // The empty text, a lone sign and a lone prefix such as "$" have no digits left here.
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
        // Checked after each digit, acc is within 32 bits before the next step, so the 64-bit
        // product cannot overflow however many digits follow.
        if (acc > limit)
            return std::nullopt;
    }
    auto bits = static_cast<std::uint32_t>(acc);
    // Negating the unsigned bits avoids signed overflow: for "-2147483648", 0x80000000 negates to
    // itself and becomes the lowest int. "-$10" gives -16.
    if (negative)
        bits = 0u - bits;
    return static_cast<int>(bits);
}

Document::Document(std::string text) : text_(std::move(text)) {
    // One pass: the first section of each name, the first line of each of
    // its keys, and where a key added to it goes (after its last non-blank
    // line), as a reader of the text finds them.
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
            // The index stored is the one emplace_back takes next. For a repeated name current
            // stays null, so the lines up to the next header are passed over.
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
            // Header and comment lines move this place too, so a section without keys takes its
            // first one right below its header.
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
    // At most one of added and written is set: added for a key the text lacks, written for one it
    // has.
    if (entry.added)
        return decodeValue(sec.addedKeys[*entry.added].second);
    if (entry.written)
        return decodeValue(*entry.written);
    return decodeValue(
        std::string_view{text_}.substr(entry.valueBegin, entry.valueEnd - entry.valueBegin));
}

bool Document::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string stored = storedForm(value);
    // A missing key differs even from an empty value, so setting it to "" still adds a line.
    if (find(section, key) == stored)
        return false;
    std::string encoded = encodeValue(stored);
    const auto [at, fresh] = sectionAt_.try_emplace(lowered(section), sections_.size());
    if (fresh) {
        Section& added = sections_.emplace_back();
        added.name = section;
        added.added = true;
    }
    // Taken only after the emplace_back above, which may move the sections.
    Section& sec = sections_[at->second];
    const auto [k, fresh_key] = sec.keys.try_emplace(lowered(key));
    Key& entry = k->second;
    if (fresh_key) {
        entry.added = sec.addedKeys.size();
        sec.addedKeys.emplace_back(std::string{key}, std::move(encoded));
    } else if (entry.added) {
        sec.addedKeys[*entry.added].second = std::move(encoded);
    } else {
        // The offsets stay, as text() needs them to cut out the old value; a later write just
        // replaces this one.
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
    // The keys come out of a hash map in no set order, but the loop below copies text_ from front
    // to back and needs each edit to begin at or after done.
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
        // In "[a]", CR LF, "x=1", CR LF, setting x to 23 makes an edit from 7 to 8: bytes 0 to 6
        // are copied, "23" is written, and copying goes on at 8 with the line break.
        out.append(text_, done, e.begin - done);
        if (e.value != nullptr) {
            out.append(*e.value);
        } else {
            // The section's last line ends the text without a break; "x=1" and "y=2" would run
            // together as "x=1y=2".
            if (e.lines->insertNeedsBreak)
                out.append(kBreak);
            appendLines(out, *e.lines);
        }
        done = e.end;
    }
    out.append(std::string_view{text_}.substr(done));
    for (const Section& sec : sections_) {
        if (!sec.added)
            continue;
        // A header must start its own line, so an unfinished last line is closed first; an empty
        // text gets no break.
        if (!out.empty() && out.back() != '\n' && out.back() != '\r')
            out.append(kBreak);
        out.append("[").append(sec.name).append("]").append(kBreak);
        appendLines(out, sec);
    }
    return out;
}

}  // namespace vesk::platform::ini
