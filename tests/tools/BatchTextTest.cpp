#include "tools/BatchText.h"

#include <gtest/gtest.h>

namespace vesk::tools {
namespace {

using Lines = std::vector<std::string>;

TEST(BatchTextTest, LinesEndAtLfAndDropCarriageReturns) {
    const struct {
        std::string_view text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},              // the last line needs no end
        {"a\r\n\r\nb\r\n", {"a", "", "b"}},  // an empty CR LF line
        {"a\n\r\nb\n", {"a", "", "b"}},      // a line holding only a CR is empty
        {"\r\n\r\n", {"", ""}},
        {"a\rb\r\n", {"ab"}},  // a CR inside a line is dropped too
        {"\n", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitBatchLines(c.text), c.lines) << c.text;
}

TEST(BatchTextTest, BlanksSeparateWordsAndQuotesGroup) {
    const struct {
        std::string_view line;
        Lines words;
    } cases[] = {
        {"qcsg.exe /maps/castle", {"qcsg.exe", "/maps/castle"}},
        {"  a \t b  ", {"a", "b"}},
        {R"(tool "my maps/castle" -x)", {"tool", "my maps/castle", "-x"}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(x"y z"w)", {"xy zw"}},
        {R"(a "open to the end)", {"a", "open to the end"}},
        {R"(a\b "c\d")", {R"(a\b)", R"(c\d)"}},  // backslashes are plain characters
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitBatchWords(c.line), c.words) << c.line;
}

}  // namespace
}  // namespace vesk::tools
