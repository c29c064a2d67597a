/*
 * Feeds map texts to the scanner and checks the contents it gathers and the errors it stops with.
 * Most tests use scanMap, which takes the whole text at once; one drives a MapScanner by hand,
 * with feed for each chunk and finish after the last. The contents are the WAD names, the uses of
 * each texture, the compile parameters and some counts. Error cases check the line number too, so
 * the line ends in their texts matter.
 */
#include <gtest/gtest.h>

#include "checks/MapScan.h"

namespace vesk::test {
namespace {

using namespace checks;
using Uses = std::vector<TextureUse>;

// A worldspawn with one brush in each face format, a brush entity after it,
// comments, texture names with the prefixes of animated, water and
// transparent textures, and one name in two letter cases.
const std::string kMap =
    "// Game: Half-Life\r\n"
    "// entity 0\r\n"
    "{\r\n"
    "\"classname\" \"worldspawn\"\r\n"
    "\"wad\" \"\\half-life\\valve\\halflife.wad; c:\\maps\\mine.wad ;;\"\r\n"
    "\"mapversion\" \"220\"\r\n"
    "// brush 0\r\n"
    "{\r\n"
    "( -64 -64 -16 ) ( -64 -63 -16 ) ( -64 -64 -15 ) BRICK [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
    "( 64 64 16 ) ( 64 64 17 ) ( 64 65 16 ) {blue [ 0 -1 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
    "( -64 -64 -16 ) ( -63 -64 -16 ) ( -64 -64 -15 ) brick [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1\r\n"
    "}\r\n"
    "{\n"
    "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) !water 0 0 0 1.0 1.0\n"
    "( 0 0 64 ) ( 1 0 64 ) ( 0 1 64 ) +0button 0 0 0 1 1\n"
    "}\n"
    "}\n"
    "{\n"
    "\"classname\" \"func_door\"\n"
    "\"wad\" \"ignored.wad\"\n"
    "{ ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) Brick 0 0 0 1 1 }\n"
    "}\n";

TEST(MapScanner, ReadsTheWadKeyAndEveryFaceOfBothFormats) {
    const MapScan scan = scanMap(kMap);
    ASSERT_EQ(scan.error, "");
    const MapContents& map = scan.contents;
    EXPECT_TRUE(map.hasWadKey);
    // The value is split at semicolons: the empty pieces of the final ";;" are dropped, while the
    // blanks around the second name are kept. The func_door's own "wad" key adds nothing.
    EXPECT_EQ(map.wads, (std::vector<std::string>{"\\half-life\\valve\\halflife.wad",
                                                  " c:\\maps\\mine.wad "}));
    // BRICK, brick and Brick count as one texture with 3 faces, under the spelling met first. The
    // list is in byte order, so '!' and '+' come before the letters and '{' after them.
    EXPECT_EQ(map.textures, (Uses{{"!water", 1}, {"+0button", 1}, {"BRICK", 3}, {"{blue", 1}}));
    EXPECT_EQ(map.entities, 2u);
    EXPECT_EQ(map.brushes, 3u);
    // 3 and 2 faces in the worldspawn's two brushes and 1 in the door's, the same 6 as the uses
    // above add up to.
    EXPECT_EQ(map.faces, 6u);
}

// Chunks may cut anywhere: inside a word, a quoted text, a comment's "//" or
// a line end.
TEST(MapScanner, GivesTheSameContentsWhateverTheChunks) {
    const MapContents whole = scanMap(kMap).contents;
    // Size 1 puts a cut between every two bytes, so each pair such as "//" or "\r\n" is split at
    // least once; the larger sizes mix whole and cut words.
    for (std::size_t size : {1u, 2u, 3u, 7u, 64u}) {
        SCOPED_TRACE(size);
        MapScanner scanner;
        // The last chunk may be shorter, as substr stops at the end of the text.
        for (std::size_t at = 0; at < kMap.size(); at += size)
            scanner.feed(std::string_view(kMap).substr(at, size));
        // Needed after the last chunk: only here can the scanner know that no more text follows.
        scanner.finish();
        ASSERT_EQ(scanner.error(), "");
        EXPECT_EQ(scanner.contents().textures, whole.textures);
        EXPECT_EQ(scanner.contents().wads, whole.wads);
        EXPECT_EQ(scanner.contents().faces, whole.faces);
    }
}

TEST(MapScanner, AMapWithoutWorldspawnWadKeyOrBrushesIsRead) {
    // No entity at all is still a readable map, not an error.
    const MapScan empty = scanMap("");
    EXPECT_EQ(empty.error, "");
    EXPECT_FALSE(empty.contents.hasWadKey);
    const MapScan bare = scanMap("{\n\"classname\" \"worldspawn\"\n}\n");
    EXPECT_EQ(bare.error, "");
    EXPECT_FALSE(bare.contents.hasWadKey);
    EXPECT_TRUE(bare.contents.textures.empty());
}

// hlcsg takes its wad configuration and whether it runs at all from an
// info_compile_parameters entity, reading "hlcsg" as atoi does; the
// worldspawn's keys of the same names are not read.
TEST(MapScanner, ReadsTheCompileParametersAsHlcsgDoes) {
    const struct {
        const char* value;  // nullptr: no "hlcsg" key
        bool off;
    } cases[] = {{"1", false}, {" 2", false}, {"01", false}, {"-1", false},  {"1x", false},
                 {"0", true},  {"", true},    {"x1", true},  {nullptr, true}};
    // atoi gives 0 for text without leading digits, so "x1" and an empty value turn hlcsg off,
    // while "1x" reads as 1 and "-1" is not zero. An entity without the key counts as off too.
    for (const auto& c : cases) {
        // The worldspawn names another configuration first; reading it would give "world" instead
        // of "mine".
        std::string map =
            "{\n\"classname\" \"worldspawn\"\n\"wadconfig\" \"world\"\n}\n"
            "{\n\"classname\" \"info_compile_parameters\"\n\"wadconfig\" \"mine\"\n";
        // A null value must not reach std::string, so that case writes no "hlcsg" line.
        if (c.value != nullptr)
            map += R"("hlcsg" ")" + std::string(c.value) + "\"\n";
        const MapScan scan = scanMap(map + "\"wadcfgfile\" \"my.cfg\"\n}\n");
        ASSERT_EQ(scan.error, "");
        EXPECT_EQ(scan.contents.csgTurnedOff, c.off) << (c.value ? c.value : "none");
        EXPECT_EQ(scan.contents.wadConfigName, "mine");
        EXPECT_EQ(scan.contents.wadConfigFile, "my.cfg");
    }
    // The missing key means off only inside an info_compile_parameters entity; a map without that
    // entity leaves hlcsg on.
    EXPECT_FALSE(scanMap("{\n\"classname\" \"worldspawn\"\n}\n").contents.csgTurnedOff);
}

TEST(MapScanner, AMalformedMapNamesTheLine) {
    const std::string face = "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\n";
    const std::pair<std::string, std::string> cases[] = {
        {"{\n\"classname\" \"worldspawn\"\n", "line 3: the file ends inside an entity"},
        {"{\n{\n" + face, "line 4: the file ends inside a brush"},
        {"{\n\"classname\" \"worldspawn\n}\n", "line 2: a quoted text is not closed"},
        {"{\n\"wad\" \"a.wad\"\n}\n}\n", "line 4: expected '{' to start an entity, found '}'"},
        {"classname\n", "line 1: expected '{' to start an entity, found 'classname'"},
        {"{\n\"classname\" {\n}\n", "line 2: expected the quoted value of \"classname\""},
        {"{\n{\n( 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 1\n}\n}\n",
         "line 3: a point of a face needs three coordinates"},
        {"{\n{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0\n}\n}\n",
         "line 3: the texture parameters of a face are incomplete"},
        {"{\n{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T [ 0 1 0 ] [ 0 0 1 0 ] 0 1 1\n}\n}\n",
         "line 3: a texture axis needs four numbers"},
        {"{\n{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) T 0 0 0 1 x\n}\n}\n",
         "line 3: expected texture parameters, found 'x'"},
        {"{\n{\npatchDef2\n{\n}\n}\n}\n", "line 3: 'patchDef2' brushes are not"},
        {"{\n{\n" + face + "{\n", "line 4: expected texture parameters, found '{'"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        const MapScan scan = scanMap(text);
        // Only the start is compared, because some messages go on after the expected part, as the
        // one on patchDef2 does.
        EXPECT_EQ(scan.error.substr(0, expected.size()), expected) << scan.error;
    }
}

// Every buffer has a bound, and reaching one stops the reading with a message
// instead of growing without end.
TEST(MapScanner, RefusesWhatGoesBeyondItsBounds) {
    // Small bounds let short texts go just one past them, such as 17 bytes against 16 or 9 against
    // 8.
    MapLimits limits;
    limits.maxToken = 16;
    limits.maxTextureName = 8;
    limits.maxTextures = 2;
    limits.maxEntities = 2;
    const auto brush = [](const std::string& texture) {
        return "{ ( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) " + texture + " 0 0 0 1 1 }\n";
    };
    const std::pair<std::string, std::string> cases[] = {
        {"{\n\"wad\" \"" + std::string(17, 'w') + "\"\n}\n",
         "line 2: a quoted text is longer than 16 bytes"},
        {"{\n" + std::string(17, '1') + "\n}\n", "line 2: a word is longer than 16 bytes"},
        {"{\n" + brush("ABCDEFGHI") + "}\n", "line 2: a texture name is longer than 8 bytes"},
        {"{\n" + brush("A") + brush("a") + brush("B") + brush("C") + "}\n",
         "line 5: more than 2 different textures"},
        {"{\n}\n{\n}\n{\n}\n", "line 5: more than 2 entities"},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // Compared in full, unlike the malformed maps above, so the bound named in the message is
        // checked as well.
        EXPECT_EQ(scanMap(text, limits).error, expected);
    }
}

}  // namespace
}  // namespace vesk::test
