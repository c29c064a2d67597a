/*
 * Checks the conversions between the bytes of a file and the text an editing area holds, where a
 * line break is CR LF. Plain files of both editors get the same breaks on loading, but saving
 * differs: batch text is written as held, while lights text gets a closing break.
 */
#include "editors/AreaText.h"

#include <gtest/gtest.h>

namespace vesk::editors {
namespace {

struct Conversion {
    std::string input;
    std::string expected;
};

TEST(AreaText, EveryLineBreakBecomesCrLf) {
    const Conversion cases[] = {
        {"", ""},
        {"one line", "one line"},
        {"a\nb\n", "a\r\nb\r\n"},
        {"a\rb\r", "a\r\nb\r\n"},
        {"a\r\nb", "a\r\nb"},
        {"a\n\rb", "a\r\n\r\nb"},  // LF then a lone CR: two breaks
        {"\r\r\n\n", "\r\n\r\n\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCrLf(c.input), c.expected) << c.input;
        EXPECT_EQ(batchTextFromBytes(c.input), c.expected) << c.input;
    }
}

TEST(AreaText, BatchIsSavedExactlyAsHeld) {
    for (const std::string text : {"", "a\r\nb", "a\r\nb\r\n", "trailing blanks  \r\n\r\n"}) {
        EXPECT_EQ(batchFileBytes(text), text);
    }
}

// A break is added just where the last line lacks one: "a" gains CR LF, "a\r\nb\r\n" stays as it
// is, and empty text gives an empty file, not a blank line.
TEST(AreaText, LightsAreSavedAsLinesEachEndedByCrLf) {
    const Conversion cases[] = {
        {"", ""},
        {"a", "a\r\n"},
        {"a\r\nb", "a\r\nb\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\r\n\r\n", "a\r\n\r\n"},
        {"\r\n", "\r\n"},
        {"a\nb", "a\r\nb\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lightsFileBytes(c.input), c.expected) << c.input;
    }
}

TEST(AreaText, OnlyTheLightsEditorReadsRichText) {
    const std::string rtf = "{\\rtf1 torch\\par lamp}";
    EXPECT_EQ(lightsTextFromBytes(rtf), "torch\r\nlamp");
    EXPECT_EQ(batchTextFromBytes(rtf), rtf);
    EXPECT_EQ(lightsTextFromBytes("torch\nlamp\n"), "torch\r\nlamp\r\n");
}

}  // namespace
}  // namespace vesk::editors
