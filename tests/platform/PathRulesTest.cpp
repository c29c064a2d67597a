/*
 * Pins down how a path is cut into folder and file name and how the two are joined, under Windows
 * and POSIX rules. A colon ends the folder part under the Windows rules but is an ordinary
 * character under the POSIX ones.
 */
#include "platform/PathRules.h"

#include <gtest/gtest.h>

namespace vesk::platform {
namespace {

struct PathCase {
    PathRules rules;
    const char* path;
    const char* folder;
    const char* name;
};

TEST(PathRules, CutsAtTheLastSeparator) {
    const PathCase cases[] = {
        {PathRules::windows(), R"(D:\maps\castle.map)", R"(D:\maps\)", "castle.map"},
        {PathRules::windows(), R"(D:\my maps\castle.map)", R"(D:\my maps\)", "castle.map"},
        {PathRules::windows(), "D:castle.map", "D:", "castle.map"},
        {PathRules::windows(), "castle.map", "", "castle.map"},
        {PathRules::windows(), R"(D:\)", R"(D:\)", ""},
        {PathRules::windows(), "", "", ""},
        {PathRules::posix(), "/home/me/maps/castle.map", "/home/me/maps/", "castle.map"},
        {PathRules::posix(), "a:b/castle.map", "a:b/", "castle.map"},
        {PathRules::posix(), "castle.map", "", "castle.map"},
        {PathRules::posix(), "/", "/", ""},
    };
    // The folder keeps its separator, so folder and name put together give the path back:
    // "D:castle.map" becomes "D:" and "castle.map".
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(c.rules.folderPart(c.path), c.folder);
        EXPECT_EQ(c.rules.fileNamePart(c.path), c.name);
    }
}

TEST(PathRules, JoinsWithOneJoinerAndNoNormalising) {
    // A joiner goes in whatever the folder ends with, so a result of folderPart(), which keeps its
    // separator, would get a second one here.
    EXPECT_EQ(PathRules::windows().join(R"(D:\hltools)", "vesk.bat"), R"(D:\hltools\vesk.bat)");
    EXPECT_EQ(PathRules::windows().join(R"(D:\hltools\)", "vesk.bat"), R"(D:\hltools\\vesk.bat)");
    EXPECT_EQ(PathRules::windows().join("", "vesk.bat"), R"(\vesk.bat)");
    EXPECT_EQ(PathRules::posix().join("/opt/tools", "vesk.bat"), "/opt/tools/vesk.bat");
}

}  // namespace
}  // namespace vesk::platform
