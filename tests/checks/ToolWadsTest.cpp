/*
 * Holds the rules for finding a WAD to tables of entries and expected answers: first the text
 * helpers that split the wad key and cut up an entry, then the lookup itself on real files in a
 * temporary folder. The lookup depends on a ToolPlaces, whose working folder, WADROOT and drives
 * have to be set before it is asked. Windows and native builds are tried separately because they
 * treat backslashes, drives and letter case differently.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "WadBytes.h"
#include "checks/ToolTextures.h"
#include "checks/ToolWads.h"

namespace vesk::test {
namespace {

using namespace checks;

TEST(ToolTextures, OnlyTheToolsOwnTexturesNeedNoWad) {
    // Letter case does not count, and longer names built on an exempt one pass as well, such as
    // BEVELHINT or CLIPHULL1, while NUL, one letter short of NULL, does not.
    const std::pair<const char*, bool> cases[] = {
        {"NULL", true},         {"null", true},       {"NULLNOCLIP", true},  {"BEVEL", true},
        {"BEVELHINT", true},    {"bevelbrush", true}, {"CLIP", true},        {"CLIPHULL1", true},
        {"clipbevel", true},    {"AAATRIGGER", true}, {"aaatrigger2", true}, {"NOCLIP", true},
        {"CONTENTWATER", true}, {"contentsky", true}, {"SKIP", false},       {"HINT", false},
        {"SOLIDHINT", false},   {"SKY", false},       {"ENV_SKY", false},    {"ORIGIN", false},
        {"BOUNDINGBOX", false}, {"SPLITFACE", false}, {"BRICK", false},      {"NUL", false},
        {"{BLUE", false},       {"+0BUTTON", false},  {"", false},
    };
    for (const auto& [name, exempt] : cases)
        EXPECT_EQ(needsNoWad(name), exempt) << name;
    // These are separate questions: NOCLIP needs no WAD yet is no clip texture, and SKIP needs a
    // WAD yet leaves a clip brush pure.
    EXPECT_TRUE(isClipTexture("clipHull3"));
    EXPECT_FALSE(isClipTexture("NOCLIP"));
    EXPECT_TRUE(keepsClipBrushPure("SKIP"));
    EXPECT_FALSE(keepsClipBrushPure("SKY"));
}

TEST(ToolWads, SplitsTheWadKey) {
    // Empty pieces between or after semicolons give no entry, so ";;" is as empty as no key at
    // all.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        {"", {}},
        {";;", {}},
        {"a.wad", {"a.wad"}},
        // hlcsg keeps the blanks: " a.wad " is a file name with blanks.
        {" a.wad ;b b.wad;\tc.wad;", {" a.wad ", "b b.wad", "\tc.wad"}},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(splitWadKey(value), expected) << value;
}

// Either slash separates, and the last folder keeps its separator, as in the
// tools' ExtractFilePath and ExtractFile.
TEST(ToolWads, TheWadRootRuleKeepsTheLastFolderAndTheFileName) {
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {R"(\hldev\wads\x.wad)", R"(wads\)", "x.wad"},
        {"/Program Files/Steam/valve/x.wad", "valve/", "x.wad"},
        {"C:\\sierra/valve\\x.wad", "valve\\", "x.wad"},
        {"valve/x.wad", "valve/", "x.wad"},
        {"x.wad", "", "x.wad"},
        {"", "", ""},
    };
    for (const auto& [entry, folder, file] : cases) {
        EXPECT_EQ(lastFolderOf(entry), folder) << entry;
        EXPECT_EQ(fileNameOf(entry), file) << entry;
    }
}

TEST(ToolWads, EachRuleIsNamedInTheReport) {
    EXPECT_EQ(ruleText(WadRule::AsWritten), "as written");
    EXPECT_EQ(ruleText(WadRule::WadRoot), "through WADROOT");
    EXPECT_EQ(ruleText(WadRule::OnDrive, 'D'), "on drive D:");
}

// A Windows build under wine, modelled on the tools' Windows branches and
// wine's drives; no Windows build of the tools could be run here. C: holds
// the tools folder, D: the games.
class WineWads : public ::testing::Test {
protected:
    // The working folder lies on C:, which makes C: the drive for entries that start with a
    // backslash but name no drive.
    WineWads() {
        tmp.mkdir("drive_c/tools");
        tmp.mkdir("games");
        places.windowsBuild = true;
        places.workingFolder = tmp / "drive_c/tools";
        places.drives.drives = {{'C', tmp / "drive_c"}, {'D', tmp / "games"}};
    }

    // The sandbox prefix is cut by length alone, so the found path has to lie below tmp; what is
    // left, such as "as written /drive_c/wads/a.wad", does not depend on the folder's name.
    std::string opened(const std::string& entry) const {
        const auto found = toolOpensWad(entry, places);
        if (!found)
            return "none";
        return ruleText(found->rule, found->drive) + " " + found->path.substr(tmp.path().size());
    }

    TempDir tmp;
    ToolPlaces places;
};

TEST_F(WineWads, TriesTheToolsWindowsRulesInOrder) {
    tmp.write("drive_c/wads/a.wad", wadBytes({}));
    tmp.write("drive_c/tools/w/b.wad", wadBytes({}));
    tmp.write("drive_c/hl/e.wad", wadBytes({}));
    tmp.write("games/hldev/wads/x.wad", wadBytes({}));
    tmp.write("games/Half-Life/valve/HALFLIFE.WAD", wadBytes({}));
    places.wadRoot = "D:\\Half-Life";
    // The entry on F: passes through every step: there is no drive F:, C: has no hldev folder,
    // WADROOT gives D:\Half-Life\wads\x.wad, which is absent, and the drive loop then finds it on
    // D:.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\WADS\\A.WAD", "as written /drive_c/wads/a.wad"},
        {"c:/wads/a.wad", "as written /drive_c/wads/a.wad"},
        {"w\\b.wad", "as written /drive_c/tools/w/b.wad"},
        {R"(..\tools\w\b.wad)", "as written /drive_c/tools/w/b.wad"},
        {"\\wads\\a.wad", "as written /drive_c/wads/a.wad"},
        {"E:\\hl\\e.wad", "as written, without its drive /drive_c/hl/e.wad"},
        {"/Program Files/Steam/valve/halflife.wad",
         "through WADROOT /games/Half-Life/valve/HALFLIFE.WAD"},
        {R"(\hldev\wads\x.wad)", "on drive D: /games/hldev/wads/x.wad"},
        {R"(F:\hldev\wads\x.wad)", "on drive D: /games/hldev/wads/x.wad"},
        // The drive loop takes only a backslash.
        {"/hldev/wads/x.wad", "none"},
        {R"(\\server\wads\a.wad)", "none"},
        {"\\nowhere\\a.wad", "none"},
    };
    for (const auto& [entry, expected] : cases)
        EXPECT_EQ(opened(entry), expected) << entry;
}

// The a.wad on D: must not be picked up for the bare name; it is reached only when the entry names
// the drive.
TEST_F(WineWads, AToolsFolderOnNoDriveOpensNothingRelative) {
    tmp.write("elsewhere/tools/a.wad", wadBytes({}));
    tmp.write("games/a.wad", wadBytes({}));
    places.workingFolder = tmp / "elsewhere/tools";
    EXPECT_EQ(opened("a.wad"), "none");
    EXPECT_EQ(opened("D:\\a.wad"), "as written /games/a.wad");
}

TEST(NativeWads, TheNativeBuildKeepsBackslashesAndLetterCase) {
    TempDir tmp;
    tmp.write("tools/\\hl\\x.wad", wadBytes({}));  // a file name with backslashes
    tmp.write("root/valve/x.wad", wadBytes({}));
    ToolPlaces places;
    places.workingFolder = tmp / "tools";
    // Relative to the tools folder, so that the sandbox's own letters do not
    // count when the whole path is put in small letters.
    places.wadRoot = "../root";
    // /games/VALVE/X.WAD fails as ../root/VALVE/X.WAD and is found once the whole path is in small
    // letters. The last entry ends in a slash, so under WADROOT it leads to a folder that exists,
    // and a folder is no WAD.
    const std::pair<std::string, std::string> cases[] = {
        {"\\hl\\x.wad", "as written"},
        {R"(\other\valve\x.wad)", "none"},  // "valve\x.wad" under WADROOT
        {"/games/VALVE/X.WAD", "through WADROOT, in small letters"},
        {"C:/games/valve/x.wad", "through WADROOT"},
        {tmp / "root/valve/x.wad", "as written"},
        {tmp / "ROOT/valve/x.wad", "through WADROOT"},
        {"/games/valve/", "none"},
    };
    for (const auto& [entry, expected] : cases) {
        const auto found = toolOpensWad(entry, places);
        EXPECT_EQ(found ? ruleText(found->rule) : "none", expected) << entry;
    }
}

}  // namespace
}  // namespace vesk::test
