#include <gtest/gtest.h>

#include "TempDir.h"
#include "WadBytes.h"
#include "checks/MapCheck.h"

namespace vesk::test {
namespace {

using namespace checks;
using Uses = std::vector<TextureUse>;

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
        tmp.write("Half-Life/hl_linux", "");
        tmp.write("Half-Life/VALVE/Halflife.wad", wadBytes({"BRICK", "SKY", "{BLUE"}));
        tmp.write("maps/textures/Mine.wad", wadBytes({"MINE1"}));
        tmp.write("list/xeno.wad", wadBytes({"XENO1"}));
        tmp.write("list/extra.wad", wadBytes({"EXTRA1"}));
        places.mapFolder = tmp / "maps";
        places.gameFolder = tmp / "Half-Life";
        places.wadList = {tmp / "list/xeno.wad", tmp / "list/extra.wad"};
    }

    MapCheck check(const std::string& text, bool includeWadList = false) {
        tmp.write("maps/castle.map", text);
        return checkMap(tmp / "maps/castle.map", places, includeWadList);
    }

    TempDir tmp;
    WadPlaces places;
};

TEST_F(MapCheckTest, ResolvesEachWadAndFindsTheTexturesInNoWad) {
    const MapCheck result =
        check(map(R"(\Sierra\half-life\valve\halflife.wad;textures\mine.wad;c:\hl\gone.wad)",
                  {"brick", "Sky", "{blue", "MINE1", "nowhere", "NOWHERE", "lost"}));
    ASSERT_EQ(result.mapError, "");
    ASSERT_EQ(result.wads.size(), 3u);
    EXPECT_EQ(result.wads[0].path, tmp / "Half-Life/VALVE/Halflife.wad");
    EXPECT_EQ(result.wads[0].how, "in the Half-Life folder");
    EXPECT_EQ(result.wads[0].lumps, 3u);
    EXPECT_EQ(result.wads[1].path, tmp / "maps/textures/Mine.wad");
    EXPECT_EQ(result.wads[1].how, "beside the map");
    EXPECT_EQ(result.wads[2].name, "c:\\hl\\gone.wad");
    EXPECT_EQ(result.wads[2].path, "");
    EXPECT_EQ(result.missing, (Uses{{"lost", 1}, {"nowhere", 2}}));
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

// The batch hands the WAD list to the CSG tool only with WAD inclusion on;
// then its textures reach the BSP and count as found.
TEST_F(MapCheckTest, TheWadListCountsOnlyWhenTheBatchIncludesIt) {
    const std::string text = map("\\valve\\halflife.wad", {"BRICK", "XENO1", "EXTRA1"});
    EXPECT_EQ(check(text, false).missing, (Uses{{"EXTRA1", 1}, {"XENO1", 1}}));
    const MapCheck included = check(text, true);
    EXPECT_TRUE(included.missing.empty());
    ASSERT_EQ(included.wads.size(), 3u);
    EXPECT_TRUE(included.wads[1].fromWadList);
    places.wadList.push_back(tmp / "list/gone.wad");
    const MapCheck withGone = check(text, true);
    ASSERT_EQ(withGone.wads.size(), 4u);
    EXPECT_EQ(withGone.wads[3].path, "");
}

TEST_F(MapCheckTest, ATruncatedWadIsReportedAndItsTexturesAreMissing) {
    const std::string whole = wadBytes({"CUT1"});
    tmp.write("maps/cut.wad", whole.substr(0, whole.size() - 1));
    const MapCheck result = check(map("cut.wad", {"CUT1"}));
    ASSERT_EQ(result.wads.size(), 1u);
    EXPECT_EQ(result.wads[0].path, tmp / "maps/cut.wad");
    EXPECT_EQ(result.wads[0].error.substr(0, 10), "truncated:");
    EXPECT_EQ(result.missing, (Uses{{"CUT1", 1}}));
}

TEST_F(MapCheckTest, AMalformedMapStopsTheCheck) {
    const MapCheck result = check("{\n\"wad\" \"gone.wad\"\n{\n( 0 0 0 ) T\n}\n}\n");
    EXPECT_EQ(result.mapError,
              "line 4: expected '(' to start the next point of the face, found 'T'");
    EXPECT_TRUE(result.wads.empty());
    EXPECT_TRUE(result.missing.empty());
    EXPECT_EQ(checkMap(tmp / "maps/none.map", places, false).mapError, "the file cannot be opened");
}

}  // namespace
}  // namespace vesk::test
