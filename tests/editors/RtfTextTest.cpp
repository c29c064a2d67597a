/*
 * Checks how rich text is recognised by its first bytes and reduced to plain UTF-8 text with CR LF
 * breaks. Small documents, each made for one or two rules of the format, run through the converter
 * and are compared with the text a reader would see. Broken documents are included too: they give
 * the text read so far and no error.
 */
#include "editors/RtfText.h"

#include <gtest/gtest.h>

namespace vesk::editors {
namespace {

TEST(RtfText, RecognisesARichTextDocumentByItsStart) {
    EXPECT_TRUE(isRtf("{\\rtf1\\ansi hello}"));
    // The five characters of the opening are enough: neither a version number nor a closing brace
    // is needed. They must stand at the very start and in lower case.
    EXPECT_TRUE(isRtf("{\\rtf"));
    EXPECT_FALSE(isRtf(" {\\rtf1 hello}"));
    EXPECT_FALSE(isRtf("{\\RTF1 hello}"));
    EXPECT_FALSE(isRtf("light 255 255 255 100"));
    EXPECT_FALSE(isRtf(""));
}

struct Case {
    const char* name;
    std::string rtf;
    std::string text;
};

// A \par at the very end adds no break: "light 2\par" before the closing brace yields just "light
// 2". The binary case hides braces in its four bytes, so they must be skipped by count, not
// parsed.
TEST(RtfText, ReadsTheDocumentText) {
    // Codes above 32767 are written as negative numbers: -10179 + 65536 is D83D and -8704 + 65536
    // is DE00, a surrogate pair that makes U+1F600, or F0 9F 98 80. Some expected texts are split
    // in two because a "b" right after a hex escape would be read as part of it.
    const Case cases[] = {
        {"tables and information skipped",
         "{\\rtf1\\ansi{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red0\\green0\\blue0;}"
         "{\\stylesheet{\\s0 Normal;}}{\\info{\\title T}{\\author A}}{\\*\\generator X;}"
         "\\pard\\f0\\fs20 light 1\\par light 2\\par\n}",
         "light 1\r\nlight 2"},
        {"line, tab and paragraph", R"({\rtf1 a\tab b\line c\par\par d})", "a\tb\r\nc\r\n\r\nd"},
        {"escaped symbols", R"({\rtf1 \\ \{x\}})", "\\ {x}"},
        {"control word ends at one blank", R"({\rtf1\b bold\b0  two})", "bold two"},
        {"raw line breaks are not text", "{\\rtf1 a\nb\r\nc}", "abc"},
        {"escaped line break is a paragraph", "{\\rtf1 a\\\nb}", "a\r\nb"},
        {"windows-1252 bytes", R"({\rtf1 caf\'e9 \'97 \'80})",
         "caf\xC3\xA9 \xE2\x80\x94 \xE2\x82\xAC"},
        {"unicode with its fallback", "{\\rtf1 a\\u8212?b}",
         "a\xE2\x80\x94"
         "b"},
        {"longer fallback", R"({\rtf1\uc2 a\u233\'65\'65b})",
         "a\xC3\xA9"
         "b"},
        {"fallback ends with its group", R"({\rtf1{\uc3\u233 x}y})", "\xC3\xA9y"},
        {"no fallback", R"({\rtf1\uc0 \u233 x})", "\xC3\xA9x"},
        {"negative code and surrogate pair", R"({\rtf1 \u-10179?\u-8704?!})", "\xF0\x9F\x98\x80!"},
        {"picture skipped", R"({\rtf1 a{\pict\pngblip 89504e470d0a}b})", "ab"},
        {"unknown destination skipped", R"({\rtf1 a{\*\themedata 0102}{\*\foo bar}b})", "ab"},
        {"binary data skipped unread", R"({\rtf1 a{\*\blob\bin4 }{\x}b})", "ab"},
        {"field result kept, instruction skipped",
         R"({\rtf1 {\field{\*\fldinst HYPERLINK x}{\fldrslt link}}})", "link"},
        {"text after the document ignored", "{\\rtf1 a}\r\ntrailing", "a"},
        {"unterminated document", "{\\rtf1 a\\par b", "a\r\nb"},
        {"stray closing brace", "{\\rtf1 a}}b", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rtfToPlainText(c.rtf), c.text) << c.name;
    }
}

}  // namespace
}  // namespace vesk::editors
