#include "platform/MapFiles.h"

#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/TextCase.h"

namespace vesk::platform {
namespace {

TEST(MapFiles, WithoutLastFourCutsAnyFourCharacters) {
    const struct {
        const char* name;
        const char* base;
    } cases[] = {
        {"castle.map", "castle"},
        {"castle.MAP", "castle"},
        {"castle", "ca"},
        {"a.bsp", "a"},
        {".map", ""},
        {"dm", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withoutLastFour(c.name), c.base) << c.name;
}

// A file name of four characters or fewer has no base name: the editor file
// is looked for as ".rmf" in the map's folder, never in a cut-down folder.
TEST(MapFiles, AShortMapNameLooksInItsOwnFolder) {
    test::TempDir tmp;
    tmp.write("maps/.rmf", "rmf");
    tmp.write("ma.rmf", "beside the folder");
    EXPECT_EQ(findEditorFile(tmp / "maps/dm"), tmp / "maps/.rmf");
    EXPECT_EQ(editorFileFor(tmp / "maps/dm"), tmp / "maps/.rmf");
    EXPECT_FALSE(findEditorFile("").has_value());
}

TEST(TextCase, FoldsOnlyTheLettersAToZ) {
    EXPECT_EQ(lowerCase("Castle.RMF \xC3\x89T\xC3\xA9"), "castle.rmf \xC3\x89t\xC3\xA9");
    EXPECT_EQ(upperCase("qcsg.exe /d \xC3\xA9"), "QCSG.EXE /D \xC3\xA9");
    EXPECT_TRUE(equalIgnoringCase("Castle.RMF", "castle.rmf"));
    EXPECT_FALSE(equalIgnoringCase("castle.rmf", "castle.rm"));
    EXPECT_FALSE(equalIgnoringCase("\xC3\x89", "\xC3\xA9"));
}

}  // namespace
}  // namespace vesk::platform
