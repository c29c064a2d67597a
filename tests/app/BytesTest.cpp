// Bytes into a QString and back.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "app/Bytes.h"

namespace vesk::test {
namespace {

using app::fromBytes;
using app::toBytes;

QString escapes(std::initializer_list<unsigned char> bytes) {
    QString text;
    for (const unsigned char b : bytes)
        text += QChar(char16_t(0xDC00 + b));
    return text;
}

TEST(Bytes, ValidUtf8DecodesAndEveryInvalidByteIsEscaped) {
    const struct {
        std::string bytes;
        QString text;
    } cases[] = {
        {"", ""},
        {"castle.map", "castle.map"},
        {"caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {"a\xC2\xA0"
         "b",
         QString("a") + QChar(0x00A0) + "b"},  // no-break space
        {"a\xE2\x80\xA8"
         "b",
         QString("a") + QChar(0x2028) + "b"},                         // line separator
        {"\xF0\x9F\x98\x80", QString::fromUtf8("\xF0\x9F\x98\x80")},  // outside the BMP
        {"\xF0\x90\x82\x80", QString::fromUcs4(U"\U00010080")},       // low half U+DC80
        {std::string("a\0b", 3), QString(QChar(u'a')) + QChar(0) + "b"},
        {"caf\xE9", "caf" + escapes({0xE9})},  // Latin-1
        {"\xE9t\xE9", escapes({0xE9}) + "t" + escapes({0xE9})},
        {"a\xC3", "a" + escapes({0xC3})},  // cut at the end
        {"\xE2\x82"
         "x",
         escapes({0xE2, 0x82}) + "x"},                            // cut short
        {"\xC0\xAF", escapes({0xC0, 0xAF})},                      // overlong '/'
        {"\xE0\x80\xAF", escapes({0xE0, 0x80, 0xAF})},            // overlong '/'
        {"\xED\xA0\x80", escapes({0xED, 0xA0, 0x80})},            // encoded surrogate
        {"\xED\xB3\xA9", escapes({0xED, 0xB3, 0xA9})},            // encoded U+DCE9
        {"\xF4\x90\x80\x80", escapes({0xF4, 0x90, 0x80, 0x80})},  // beyond U+10FFFF
        {"\x80\xBF\xFE\xFF", escapes({0x80, 0xBF, 0xFE, 0xFF})},  // never a lead byte
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fromBytes(c.bytes), c.text);
        EXPECT_EQ(toBytes(c.text), c.bytes);
    }
}

TEST(Bytes, EveryStringOfUpToTwoBytesComesBackExactly) {
    std::string bytes(1, '\0');
    for (int a = 0; a < 256; ++a) {
        bytes = {char(a)};
        ASSERT_EQ(toBytes(fromBytes(bytes)), bytes) << a;
        for (int b = 0; b < 256; ++b) {
            const std::string two{char(a), char(b)};
            ASSERT_EQ(toBytes(fromBytes(two)), two) << a << ' ' << b;
        }
    }
}

TEST(Bytes, TextTypedInAWidgetIsWrittenAsUtf8) {
    EXPECT_EQ(toBytes(QString::fromUtf8("\xC3\xA9t\xC3\xA9")), "\xC3\xA9t\xC3\xA9");
    // A lone surrogate that stands for no byte is written as UTF-8 would
    // write its code point.
    EXPECT_EQ(toBytes(QString(QChar(char16_t(0xD800)))), "\xED\xA0\x80");
    EXPECT_EQ(toBytes(QString(QChar(char16_t(0xDC7F)))), "\xED\xB1\xBF");
}

}  // namespace
}  // namespace vesk::test
