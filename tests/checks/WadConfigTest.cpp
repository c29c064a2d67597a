// The wad configuration reader against the rules of hlcsg's script reader and
// its wad.cfg groups; which file hlcsg reads is held against the real tool
// in ToolAgreementTest.
#include "checks/WadConfig.h"

#include <gtest/gtest.h>

#include "TempDir.h"

namespace vesk::checks {
namespace {

using Tokens = std::vector<std::string>;

TEST(WadConfig, TokensAreSplitAsHlcsgsScriptReaderSplitsThem) {
    const struct {
        const char* text;
        Tokens tokens;
    } cases[] = {
        {"a b\tc\r\nd", {"a", "b", "c", "d"}},
        {R"("C:\Program Files\x.wad" y)", {R"(C:\Program Files\x.wad)", "y"}},
        {"a;b", {"a"}},            // ';' ends the token, and comments out the rest
        {"a\n;b\nc", {"a", "c"}},  // ... as '#' and "//" do at a token's start
        {"# b\n// c\nd#e f//g", {"d#e", "f//g"}},
        {R"("a""b")", {"a", "b"}},
        {"\"no end", {"no end"}},
        {"valve{ }", {"valve{", "}"}},  // braces are tokens only on their own
        {"\"\"", {""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(wadConfigTokens(c.text), c.tokens) << c.text;
}

TEST(WadConfig, AGroupGivesItsEntriesAndTheWholeFileWithoutOne) {
    const std::string text =
        "valve\n{\n  halflife.wad\n  include \"my wads\\mine.wad\"\n}\nCS { cstrike.wad }\n";
    const WadConfigRead valve = parseWadConfig(text, "VALVE", "wad.cfg");
    EXPECT_EQ(valve.error, "");
    EXPECT_EQ(valve.entries,
              (std::vector<WadConfigEntry>{{"halflife.wad", false}, {"my wads\\mine.wad", true}}));
    EXPECT_EQ(parseWadConfig(text, "cs", "wad.cfg").entries,
              (std::vector<WadConfigEntry>{{"cstrike.wad", false}}));
    EXPECT_EQ(parseWadConfig("a.wad include b.wad", "", "list.cfg").entries,
              (std::vector<WadConfigEntry>{{"a.wad", false}, {"b.wad", true}}));
}

TEST(WadConfig, WhatStopsHlcsgIsAnError) {
    std::string many = "g {";
    for (int i = 0; i <= 128; ++i)
        many += " w" + std::to_string(i) + ".wad";
    many += " }";
    const struct {
        std::string text;
        const char* name;
        const char* error;
    } cases[] = {
        {"other { a.wad }", "valve", "has no group \"valve\""},
        {"valve { a.wad } VALVE { b.wad }", "valve", "has more than one group \"valve\""},
        {"valve a.wad }", "valve", "misses the \"{\""},
        {"valve { a.wad", "valve", "ends inside a group"},
        {"other { a.wad } valve", "valve", "misses the \"{\""},
        {"a.wad include", "", "ends after \"include\""},
        {many, "g", "names more than 128 WADs"},
    };
    for (const auto& c : cases) {
        const WadConfigRead read = parseWadConfig(c.text, c.name, "wad.cfg");
        EXPECT_NE(read.error.find(c.error), std::string::npos) << c.text << ": " << read.error;
    }
    many.erase(many.find(" w128.wad"), 9);
    EXPECT_EQ(parseWadConfig(many, "g", "wad.cfg").entries.size(), 128u);
}

// A batch written by hand: the first line that runs the CSG program gives
// the choice, its options in any letter case, the last of each winning.
TEST(WadConfig, TheCsgLineOfABatchGivesTheChoice) {
    const struct {
        const char* batch;
        const char* name;
        const char* file;
    } cases[] = {
        {"hlcsg -wadconfig valve castle\r\n", "valve", ""},
        {"@echo off\r\n\"C:\\tools\\HLCSG.EXE\" -WADCFGFILE \"my wads.cfg\" castle\r\n", "",
         "my wads.cfg"},
        {"hlcsg -wadconfig a -wadconfig b -wadcfgfile x.cfg castle\n", "b", "x.cfg"},
        {"hlbsp -wadconfig valve castle\nhlcsg castle\nhlcsg -wadconfig valve castle\n", "", ""},
        {"hlcsg castle -wadconfig\n", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const WadConfigChoice choice = wadConfigOfBatch(c.batch, "hlcsg.exe");
        EXPECT_EQ(choice.lineName, c.name) << c.batch;
        EXPECT_EQ(choice.lineFile, c.file) << c.batch;
    }
}

}  // namespace
}  // namespace vesk::checks
