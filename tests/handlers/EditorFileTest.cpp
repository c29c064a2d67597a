#include <gtest/gtest.h>

#include <string>

#include "FakeSession.h"
#include "TempDir.h"
#include "compile/Launch.h"
#include "versions/TakeVersion.h"

namespace vesk::test {
namespace {

// WORLDCRAFT opens the editor file that UPDATE keeps, even when the folder
// holds the same name with the extension in both letter cases.
TEST(EditorFile, WorldcraftAndUpdateFindTheSameFileWhenBothCasesArePresent) {
    const struct {
        const char* map;
        const char* expected;
    } cases[] = {
        {"Castle.map", "Castle.rmf"},
        {"Castle.MAP", "Castle.RMF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        TempDir tmp;
        tmp.mkdir("prog/vc");
        tmp.write(std::string("maps/") + c.map, "map");
        tmp.write("maps/Castle.rmf", "small letters");
        tmp.write("maps/Castle.RMF", "capitals");
        FakeSession fs;
        fs.session.programDir = tmp / "prog/";
        fs.form.setText(controls::edMAP, tmp / (std::string("maps/") + c.map));

        compile::btnWorldcraftClick(fs.session);
        ASSERT_EQ(fs.launcher.calls.size(), 1u);
        EXPECT_EQ(fs.launcher.calls.front().file, tmp / (std::string("maps/") + c.expected));

        // The two files differ, so the copy tells which one UPDATE took.
        versions::btnVCUpdateClick(fs.session);
        EXPECT_EQ(tmp.read("prog/vc/Castle/Castle001.rmf"),
                  tmp.read(std::string("maps/") + c.expected));
    }
}

}  // namespace
}  // namespace vesk::test
