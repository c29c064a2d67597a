/*
 * Starts and stops the program against temporary folders and checks that settings, the ini file
 * and the version store land under HOME and not beside the program. FormCreate must run first,
 * since it sets programDir, and FormDestroy writes the vesk.ini that the tests then look for.
 */
#include "handlers/StartUp.h"

#include <gtest/gtest.h>

#include "FakeSession.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "versions/VersionList.h"

namespace vesk::handlers {
namespace {

// An installed program: its folder is read-only, so its files go to the XDG
// folders under a sandbox HOME and nothing is written beside it.
class InstalledStartUp : public ::testing::Test, protected test::FakeSession {
protected:
    platform::DataFolders installedFolders() const {
        // The false stands for a program folder that cannot be written; with both optional folders
        // left empty, the defaults .config and .local/share under home apply.
        return platform::decideDataFolders(bin.path(), false, bin.path(),
                                           {home.path(), std::nullopt, std::nullopt});
    }

    // FormCreate changes the working directory of the whole process, so it must be put back for
    // the tests that follow.
    test::CurrentDirectoryGuard cwd;
    test::TempDir home;
    test::TempDir bin;
    test::TempDir maps;
};

TEST_F(InstalledStartUp, KeepsStateSettingsAndVersionsInTheUserFolders) {
    home.write(".config/vesk/castle.stg", "");
    home.write(".local/share/vesk/vc/castle/castle001.map", "v1");
    maps.write("castle.map", "map");

    FormCreate(session, installedFolders());
    EXPECT_EQ(session.programDir, home / ".config/vesk/");
    EXPECT_EQ(platform::fs::currentDirectory() + "/", session.programDir);
    EXPECT_EQ(form.items(controls::listSettings), std::vector<std::string>{"castle.stg"});

    form.setChecked(controls::btnVC, true);
    form.setText(controls::edMAP, maps / "castle.map");
    versions::RefreshVersionList(session);
    EXPECT_EQ(form.items(controls::listFile), std::vector<std::string>{"castle001"});

    FormDestroy(session);
    EXPECT_NE(home.read(".config/vesk/vesk.ini").find(maps / "castle.map"), std::string::npos);
    EXPECT_FALSE(bin.exists("vesk.ini"));
    EXPECT_FALSE(bin.exists("vc"));
}

TEST_F(InstalledStartUp, MakesTheMissingUserFolders) {
    FormCreate(session, installedFolders());
    EXPECT_TRUE(platform::fs::dirExists(home / ".config/vesk"));
    EXPECT_TRUE(platform::fs::dirExists(home / ".local/share/vesk/vc"));
    FormDestroy(session);
    EXPECT_TRUE(home.exists(".config/vesk/vesk.ini"));
}

}  // namespace
}  // namespace vesk::handlers
