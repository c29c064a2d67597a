#include "editors/RtfText.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace vesk::editors {

namespace {

// Destinations whose content is not document text.
constexpr std::array<std::string_view, 30> kSkippedDestinations = {
    "fonttbl",
    "colortbl",
    "stylesheet",
    "info",
    "pict",
    "nonshppict",
    "object",
    "header",
    "headerl",
    "headerr",
    "headerf",
    "footer",
    "footerl",
    "footerr",
    "footerf",
    "footnote",
    "fldinst",
    "themedata",
    "datastore",
    "listtable",
    "rsidtbl",
    "generator",
    "xmlnstbl",
    "listoverridetable",
    "filetbl",
    "revtbl",
    "pgdsctbl",
    "latentstyles",
    "colorschememapping",
    "mmathPr",
};

// Control words that stand for text.
struct WordText {
    std::string_view word;
    std::string_view text;
};
constexpr std::array<WordText, 14> kWordTexts = {{
    {"par", "\r\n"},
    {"line", "\r\n"},
    {"sect", "\r\n"},
    {"page", "\r\n"},
    {"row", "\r\n"},
    {"tab", "\t"},
    {"cell", "\t"},
    {"emdash", "\xE2\x80\x94"},
    {"endash", "\xE2\x80\x93"},
    {"lquote", "\xE2\x80\x98"},
    {"rquote", "\xE2\x80\x99"},
    {"ldblquote", "\xE2\x80\x9C"},
    {"rdblquote", "\xE2\x80\x9D"},
    {"bullet", "\xE2\x80\xA2"},
}};

// Unicode of the Windows-1252 characters 0x80 to 0x9F; the five unassigned
// codes map to themselves, as Windows maps them.
constexpr std::array<std::uint16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Picks the sequence length by range, then packs six bits into each trailing byte. 0x2014 takes
// three bytes: 0xE0|2, 0x80|0, 0x80|0x14, giving E2 80 94, the same bytes as the emdash entry
// above.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// One pass over the document, keeping a stack of group states.
class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : in_(rtf) {}

    std::string read() {
        while (pos_ < in_.size() && !done_) {
            const char c = in_[pos_++];
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                control();
            else if (c != '\r' && c != '\n')
                emit(std::string_view{&c, 1});
        }
        // The last paragraph's mark ends the document, not a line.
        if (out_.ends_with("\r\n"))
            out_.resize(out_.size() - 2);
        // Only one break is removed, so a document ending in two \par keeps one.
        return out_;
    }

private:
    // A new group starts as a copy of its parent, so nested groups inherit skip and uc; popping
    // restores the parent's values.
    struct Group {
        bool skip = false;
        int uc = 1;  // fallback characters after \uN
    };

    void openGroup() {
        groups_.push_back(groups_.back());
        fallback_ = 0;
    }

    void closeGroup() {
        fallback_ = 0;
        if (groups_.size() > 1)
            groups_.pop_back();
        // The document ends with the group it began with.
        if (groups_.size() == 1)
            done_ = true;
    }

    void control() {
        if (pos_ >= in_.size())
            return;
        if (isLetter(in_[pos_]))
            controlWord();
        else
            controlSymbol(in_[pos_++]);
    }

    // Reads the name, then the number, then one delimiting space, in that order. A second space is
    // document text, and letters past the 32nd are read as text too.
    void controlWord() {
        const size_t start = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_]) && pos_ - start < 32)
            ++pos_;
        const std::string_view word = in_.substr(start, pos_ - start);
        const std::optional<int> param = readParameter();
        if (pos_ < in_.size() && in_[pos_] == ' ')
            ++pos_;
        handleWord(word, param);
    }

    // Leaves pos_ alone when no digit follows, so the minus in "\par-x" stays as text. The cap in
    // each round keeps value * 10 from overflowing on long digit runs; the final clamp brings the
    // result into int range.
    std::optional<int> readParameter() {
        const bool negative = pos_ < in_.size() && in_[pos_] == '-';
        const size_t digits = pos_ + (negative ? 1 : 0);
        if (digits >= in_.size() || !isDigit(in_[digits]))
            return std::nullopt;
        pos_ = digits;
        long long value = 0;
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            value = std::min<long long>(value * 10 + (in_[pos_] - '0'), 1LL << 31);
            ++pos_;
        }
        value = negative ? -value : value;
        return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    }

    void handleWord(std::string_view word, std::optional<int> param) {
        if (word == "bin") {  // binary data: skip its bytes unread
            // Braces and backslashes in the data must not reach the parser. A count beyond the
            // input puts pos_ past the end, which the bounds tests treat as end of input.
            pos_ += static_cast<size_t>(std::clamp(param.value_or(0), 0, INT32_MAX));
            return;
        }
        if (std::find(kSkippedDestinations.begin(), kSkippedDestinations.end(), word) !=
            kSkippedDestinations.end()) {
            // Marks the group from here to its closing brace; text already written stays.
            groups_.back().skip = true;
            return;
        }
        if (word == "uc") {
            groups_.back().uc = std::max(param.value_or(1), 0);
            return;
        }
        if (word == "u" && param) {
            unicode(*param);
            return;
        }
        for (const WordText& entry : kWordTexts) {
            if (entry.word == word) {
                emit(entry.text);
                return;
            }
        }
        consumeFallback();  // any other word counts as one fallback character
    }

    void controlSymbol(char c) {
        switch (c) {
            case '\\':
            case '{':
            case '}':
                emit(std::string_view{&c, 1});
                break;
            case '\'':
                hexByte();
                break;
            case '*':
                // The group is skipped whatever destination word follows, known or not.
                groups_.back().skip = true;
                break;
            case '~':
                emit("\xC2\xA0");
                break;
            case '_':
                emit("-");
                break;
            case '\r':
            case '\n':
                // For a backslash before CR LF, the CR gives this break and read() drops the LF,
                // so only one break results.
                emit("\r\n");
                break;
            default:  // \- (optional hyphen) and unknown symbols show nothing
                consumeFallback();
                break;
        }
    }

    // \'e9 gives 14 * 16 + 9 = 0xE9, written as C3 A9. The character is emitted in one call and so
    // counts as one fallback character. With malformed digits nothing is consumed, and what
    // follows is read as ordinary input.
    void hexByte() {
        if (pos_ + 2 > in_.size())
            return;
        const int high = hexValue(in_[pos_]);
        const int low = hexValue(in_[pos_ + 1]);
        if (high < 0 || low < 0)
            return;
        pos_ += 2;
        const int byte = high * 16 + low;
        std::string text;
        appendUtf8(text, byte >= 0x80 && byte < 0xA0 ? kCp1252High[static_cast<size_t>(byte - 0x80)]
                                                     : static_cast<std::uint32_t>(byte));
        emit(text);
    }

    void unicode(int value) {
        const auto unit = static_cast<std::uint32_t>(value < 0 ? value + 65536 : value) & 0xFFFF;
        std::string text;
        if (unit >= 0xD800 && unit < 0xDC00) {
            highSurrogate_ = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000 && highSurrogate_ != 0) {
            appendUtf8(text, 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
            highSurrogate_ = 0;
        } else {
            appendUtf8(text, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
        }
        if (!text.empty() && !groups_.back().skip)
            out_ += text;
        fallback_ = groups_.back().uc;
    }

    // Text reaches the output unless its group is skipped or it is the
    // fallback of a \uN just read.
    void emit(std::string_view text) {
        // Each call uses up one fallback character, however many bytes it carries. This comes
        // before the skip test so that counting also runs inside skipped groups.
        if (fallback_ > 0) {
            --fallback_;
            return;
        }
        if (!groups_.back().skip)
            out_ += text;
    }

    void consumeFallback() {
        if (fallback_ > 0)
            --fallback_;
    }

    std::string_view in_;
    size_t pos_ = 0;
    bool done_ = false;
    std::vector<Group> groups_{Group{}};
    std::string out_;
    // Fallback characters still to be dropped.
    int fallback_ = 0;
    // First half of a surrogate pair waiting for its second; 0 when none is stored.
    std::uint32_t highSurrogate_ = 0;
};

}  // namespace

// Tests only the opening bytes, so leading white space or a byte order mark makes the file count
// as plain text.
bool isRtf(std::string_view bytes) {
    return bytes.starts_with("{\\rtf");
}

std::string rtfToPlainText(std::string_view rtf) {
    return RtfReader{rtf}.read();
}

}  // namespace vesk::editors
