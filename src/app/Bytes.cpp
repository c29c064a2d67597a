#include "app/Bytes.h"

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
    } else if (lead >= 0xC2 && lead <= 0xDF) {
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
QString decode(std::string_view bytes, bool areaBreaks, std::u16string_view escape) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    while (!bytes.empty()) {
        if (areaBreaks && (bytes.front() == '\r' || bytes.front() == '\n')) {
            const bool crLf = bytes.size() > 1 && bytes[0] == '\r' && bytes[1] == '\n';
            text.append(QChar('\n'));
            bytes.remove_prefix(crLf ? 2 : 1);
            continue;
        }
        char32_t c = 0;
        const size_t length = validSequence(bytes, c);
        if (length == 0) {
            text.append(QChar(escapedByte(static_cast<unsigned char>(bytes.front()))));
            bytes.remove_prefix(1);
            continue;
        }
        if (c < 0x10000 && escape.find(static_cast<char16_t>(c)) != std::u16string_view::npos) {
            for (size_t i = 0; i < length; ++i)
                text.append(QChar(escapedByte(static_cast<unsigned char>(bytes[i]))));
        } else if (c < 0x10000) {
            text.append(QChar(static_cast<char16_t>(c)));
        } else {
            text.append(QChar(QChar::highSurrogate(c)));
            text.append(QChar(QChar::lowSurrogate(c)));
        }
        bytes.remove_prefix(length);
    }
    return text;
}

std::string encode(const QString& text, bool areaBreaks) {
    std::string out;
    out.reserve(static_cast<size_t>(text.size()) + (areaBreaks ? text.size() / 32 : 0));
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (areaBreaks && (unit == u'\n' || unit == QChar::ParagraphSeparator)) {
            out += "\r\n";
        } else if (unit >= 0xDC80 && unit <= 0xDCFF) {
            out.push_back(static_cast<char>(unit - 0xDC00));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            appendUtf8(out, QChar::surrogateToUcs4(unit, text[i + 1].unicode()));
            ++i;
        } else {
            appendUtf8(out, unit);
        }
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
