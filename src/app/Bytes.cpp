#include "app/Bytes.h"

#include <algorithm>

namespace vesk::app {

namespace {

// The length of the valid UTF-8 sequence at the start of the bytes and its
// code point; 0 when the first byte does not start one. Overlong forms,
// encoded surrogates and code points beyond U+10FFFF are invalid.
size_t validSequence(std::string_view bytes, char32_t& codePoint) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        min = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
        return 0;
    return length;
}

void appendUtf8(std::string& out, char32_t c) {
    const auto put = [&](unsigned v) { out.push_back(static_cast<char>(v)); };
    if (c < 0x80) {
        put(c);
    } else if (c < 0x800) {
        put(0xC0 | (c >> 6));
        put(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        put(0xE0 | (c >> 12));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    } else {
        put(0xF0 | (c >> 18));
        put(0x80 | ((c >> 12) & 0x3F));
        put(0x80 | ((c >> 6) & 0x3F));
        put(0x80 | (c & 0x3F));
    }
}

}  // namespace

namespace {

// Decodes bytes into a QString; with areaBreaks, every line break becomes
// one LF and the characters in escape go in as the escapes of their bytes.
// No byte gives more than one UTF-16 unit (a four-byte sequence gives two), so
// the units are written straight into a string of the bytes' length, which is
// cut to size at the end; runs of ASCII take no call per character.
QString decode(std::string_view bytes, bool areaBreaks, std::u16string_view escape) {
    QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    auto* const begin = reinterpret_cast<char16_t*>(text.data());
    char16_t* out = begin;
    const bool asciiEscapes =
        std::any_of(escape.begin(), escape.end(), [](char16_t c) { return c < 0x80; });
    const auto escapeBytes = [&](std::string_view sequence) {
        for (const char byte : sequence)
            *out++ = escapedByte(static_cast<unsigned char>(byte));
    };
    size_t i = 0;
    while (i < bytes.size()) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (areaBreaks && (byte == '\r' || byte == '\n')) {
            *out++ = u'\n';
            i += (byte == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ? 2 : 1;
            continue;
        }
        if (byte < 0x80 && !asciiEscapes) {
            *out++ = byte;
            ++i;
            continue;
        }
        char32_t c = 0;
        const size_t length = validSequence(bytes.substr(i), c);
        if (length == 0) {
            *out++ = escapedByte(byte);
            ++i;
            continue;
        }
        if (c < 0x10000 && escape.find(static_cast<char16_t>(c)) != std::u16string_view::npos) {
            escapeBytes(bytes.substr(i, length));
        } else if (c < 0x10000) {
            *out++ = static_cast<char16_t>(c);
        } else {
            *out++ = QChar::highSurrogate(c);
            *out++ = QChar::lowSurrogate(c);
        }
        i += length;
    }
    text.truncate(out - begin);
    return text;
}

// Writes the text as bytes; runs of ASCII are copied without a call per
// character.
std::string encode(const QString& text, bool areaBreaks) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()) + (areaBreaks ? text.size() / 32 : 0));
    const auto* const units = reinterpret_cast<const char16_t*>(text.constData());
    const auto size = static_cast<size_t>(text.size());
    size_t i = 0;
    while (i < size) {
        size_t run = i;
        while (run < size && units[run] < 0x80 && !(areaBreaks && units[run] == u'\n'))
            ++run;
        if (run > i) {
            const size_t at = out.size();
            out.resize(at + (run - i));
            char* to = out.data() + at;
            for (; i < run; ++i)
                *to++ = static_cast<char>(units[i]);
            continue;
        }
        const char16_t unit = units[i];
        if (areaBreaks && (unit == u'\n' || unit == QChar::ParagraphSeparator)) {
            out += "\r\n";
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - 0xDC00));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < size &&
                   QChar::isLowSurrogate(units[i + 1])) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, units[i + 1]));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
        ++i;
    }
    return out;
}

}  // namespace

QString fromBytes(std::string_view bytes) {
    return decode(bytes, false, {});
}

std::string toBytes(const QString& text) {
    return encode(text, false);
}

QString areaTextFromBytes(std::string_view bytes, std::u16string_view escape) {
    return decode(bytes, true, escape);
}

std::string bytesFromAreaText(const QString& text) {
    return encode(text, true);
}

}  // namespace vesk::app
