#include <sys/stat.h>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "WadBytes.h"
#include "checks/MapCheck.h"

namespace vesk::test {
namespace {

using namespace checks;

std::string brush(const std::vector<std::string>& textures) {
    std::string text = "{\n";
    for (const std::string& texture : textures)
        text += "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) " + texture + " [ 1 0 0 0 ] [ 0 1 0 0 ] 0 1 1\n";
    return text + "}\n";
}

std::string map(const std::string& wadKey, const std::vector<std::string>& textures) {
    return "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + wadKey + "\"\n" + brush(textures) +
           "}\n";
}

// A Half-Life folder whose letter case differs from the Windows names in
// the map, a map folder with a WAD of its own, and a WAD list folder.
class MapCheckTest : public ::testing::Test {
protected:
    MapCheckTest() {
        tmp.mkdir("tools");
        tmp.write("Half-Life/hl_linux", "");
        tmp.write("Half-Life/VALVE/Halflife.wad", wadBytes({"BRICK", "SKY", "{BLUE"}));
        tmp.write("maps/textures/Mine.wad", wadBytes({"MINE1"}));
        tmp.write("list/xeno.wad", wadBytes({"XENO1"}));
        tmp.write("list/extra.wad", wadBytes({"EXTRA1"}));
        places.mapFolder = tmp / "maps";
        places.gameFolder = tmp / "Half-Life";
        places.wadList = {tmp / "list/xeno.wad", tmp / "list/extra.wad"};
    }

    MapCheck check(const std::string& text, std::vector<std::string> includes = {}) {
        tmp.write("maps/castle.map", text);
        WadSetup setup;
        setup.tools.workingFolder = tmp / "tools";
        setup.loose = places;
        setup.wadIncludes = std::move(includes);
        return checkMap(tmp / "maps/castle.map", setup);
    }

    TempDir tmp;
    WadPlaces places;
};

// hlcsg opens neither Windows keys nor keys relative to the map natively;
// the looser search still finds the files, to say what to write instead.
TEST_F(MapCheckTest, AWadOnlyTheLooserSearchFindsIsAProblemWithAdvice) {
    tmp.write("tools/here.wad", wadBytes({"HERE1"}));
    const MapCheck result = check(
        map(R"(\Sierra\half-life\valve\halflife.wad;textures\mine.wad;c:\hl\gone.wad;here.wad)",
            {"brick", "MINE1", "here1", "Here1", "lost", "NULL", "CLIP"}));
    ASSERT_EQ(result.mapError, "");
    ASSERT_EQ(result.wads.size(), 4u);
    EXPECT_EQ(result.wads[0].path, "");
    EXPECT_EQ(result.wads[0].foundElsewhere, tmp / "Half-Life/VALVE/Halflife.wad");
    EXPECT_EQ(result.wads[0].advice, tmp / "Half-Life/VALVE/Halflife.wad");
    EXPECT_EQ(result.wads[1].path, "");
    EXPECT_EQ(result.wads[1].foundElsewhere, tmp / "maps/textures/Mine.wad");
    EXPECT_EQ(result.wads[2].foundElsewhere, "");
    EXPECT_EQ(result.wads[3].path, tmp / "tools/here.wad");
    EXPECT_EQ(result.wads[3].rule, "as written");
    EXPECT_EQ(result.wads[3].texturesUsed, 1u);
    // Tool textures are never looked up; CLIP beside other textures needs
    // SKIP. Most faces first.
    ASSERT_EQ(result.missing.size(), 4u);
    EXPECT_EQ(result.missing[0].name, "brick");
    EXPECT_EQ(result.missing[3].name, "SKIP");
    EXPECT_EQ(result.textures.size(), 5u);
    EXPECT_EQ(result.textures[0].name, "here1");
    EXPECT_EQ(result.textures[0].faces, 2u);
    EXPECT_EQ(result.textures[0].wad, "here.wad");
}

// The order: as written, beside the map, under the Half-Life folder, the WAD
// list by file name.
TEST_F(MapCheckTest, TriesThePlacesInOrder) {
    tmp.write("maps/valve/halflife.wad", wadBytes({}));
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {tmp / "list/xeno.wad", tmp / "list/xeno.wad"},
        {"valve/halflife.wad", tmp / "maps/valve/halflife.wad"},
        {"\\valve\\halflife.wad", tmp / "Half-Life/VALVE/Halflife.wad"},
        {R"(D:\Games\Half-Life\valve\HALFLIFE.WAD)", tmp / "Half-Life/VALVE/Halflife.wad"},
        {"/home/someone/hl/valve/halflife.wad", tmp / "Half-Life/VALVE/Halflife.wad"},
        {"C:\\wads\\XENO.wad", tmp / "list/xeno.wad"},
        {"C:\\wads\\none.wad", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [name, expected] : cases) {
        SCOPED_TRACE(name);
        const auto found = resolveWad(name, places);
        ASSERT_EQ(found.has_value(), expected.has_value());
        if (found) {
            EXPECT_EQ(found->path, *expected);
        }
    }
    places.gameFolder.clear();
    EXPECT_FALSE(resolveWad("\\half-life\\valve\\halflife.wad", places));
}

// -wadinclude only embeds textures of WADs that the map names: the WAD list
// is never a source of textures, and an entry that names no WAD of the map
// is reported.
TEST_F(MapCheckTest, TheWadListIsNoSourceOfTextures) {
    tmp.write("tools/valve/halflife.wad", wadBytes({"BRICK"}));
    const std::string text = map("valve/halflife.wad", {"BRICK", "XENO1"});
    const MapCheck result = check(text, {tmp / "list/xeno.wad", "HALFLIFE.WAD", "valve/half"});
    ASSERT_EQ(result.missing.size(), 1u);
    EXPECT_EQ(result.missing[0].name, "XENO1");
    EXPECT_EQ(result.unmatchedIncludes, std::vector<std::string>{tmp / "list/xeno.wad"});
    EXPECT_TRUE(wadIncludeMatches("Valve\\HalfLife", R"(c:\sierra\valve\halflife.wad)"));
    EXPECT_FALSE(wadIncludeMatches("/home/me/halflife.wad", R"(\valve\halflife.wad)"));
}

// hlcsg reads 259 bytes of an entry at most, so a key of thousands of
// components is cut there and the looser search tries no more than that.
TEST_F(MapCheckTest, AHugeEntryIsCutWhereTheToolCutsIt) {
    std::string deep;
    for (int i = 0; i < 30000; ++i)
        deep += "c\\";
    const std::vector<std::string> cases = {deep + "valve\\halflife.wad",
                                            std::string(250, 'c') + "\\valve\\halflife.wad"};
    for (const std::string& entry : cases) {
        const MapCheck result = check(map(entry, {"BRICK"}));
        ASSERT_EQ(result.wads.size(), 1u);
        EXPECT_EQ(result.wads[0].foundElsewhere, "");
    }
    std::string shortEnough = std::string(200, 'c') + "\\valve\\halflife.wad";
    EXPECT_EQ(check(map(shortEnough, {"BRICK"})).wads[0].foundElsewhere,
              tmp / "Half-Life/VALVE/Halflife.wad");
}

TEST_F(MapCheckTest, ATruncatedWadIsReportedAndItsTexturesAreMissing) {
    const std::string whole = wadBytes({"CUT1"});
    tmp.write("maps/cut.wad", whole.substr(0, whole.size() - 1));
    const MapCheck result = check(map("../maps/cut.wad", {"CUT1"}));
    ASSERT_EQ(result.wads.size(), 1u);
    EXPECT_EQ(result.wads[0].path, tmp / "tools/../maps/cut.wad");
    EXPECT_EQ(result.wads[0].error.substr(0, 10), "truncated:");
    ASSERT_EQ(result.missing.size(), 1u);
    EXPECT_EQ(result.missing[0].name, "CUT1");
}

TEST_F(MapCheckTest, AMalformedMapStopsTheCheck) {
    const MapCheck result = check("{\n\"wad\" \"gone.wad\"\n{\n( 0 0 0 ) T\n}\n}\n");
    EXPECT_EQ(result.mapError,
              "line 4: expected '(' to start the next point of the face, found 'T'");
    EXPECT_TRUE(result.wads.empty());
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(checkMap(tmp / "maps/none.map", {}).mapError, "the file cannot be opened");
}

// A map or a WAD that is a FIFO with no writer is refused at once, never
// waited on.
TEST_F(MapCheckTest, AFifoIsRefusedAtOnce) {
    ASSERT_EQ(::mkfifo((tmp / "maps/pipe.wad").c_str(), 0600), 0);
    const MapCheck wad = check(map("../maps/pipe.wad", {"BRICK"}));
    ASSERT_EQ(wad.wads.size(), 1u);
    // Either no rule opens it or it is unreadable: no texture comes from it.
    EXPECT_TRUE(wad.wads[0].path.empty() || !wad.wads[0].error.empty());
    ASSERT_EQ(wad.missing.size(), 1u);
    ASSERT_EQ(::mkfifo((tmp / "maps/pipe.map").c_str(), 0600), 0);
    EXPECT_NE(checkMap(tmp / "maps/pipe.map", {}).mapError, "");
}

}  // namespace
}  // namespace vesk::test
