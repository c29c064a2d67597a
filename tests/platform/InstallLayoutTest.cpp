/*
 * Checks how the data folders are chosen, where the batch runner is looked for, and how folders
 * are made and probed for writing. The first two tests hand in the folders, the writable flag and
 * the file lookup as plain values, so their paths need not exist on the machine. The last two work
 * on real folders in a TempDir, and the final one covers the whole way from a program's path to
 * its data folders.
 */
#include "platform/InstallLayout.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <set>

#include "TempDir.h"

namespace vesk::platform {
namespace {

using test::TempDir;

TEST(InstallLayout, DecidesWhereTheFilesLive) {
    // Stands for a user with neither XDG variable set. The rows with empty or relative XDG values
    // expect the same folders, so such values count as unset.
    const HomeEnvironment noXdg{"/home/ann", std::nullopt, std::nullopt};
    const struct {
        const char* name;
        const char* exeDir;
        bool writable;
        const char* installBinDir;
        HomeEnvironment env;
        DataFolders expected;
    } cases[] = {
        {"writable build folder",
         "/src/vesk/build/bin",
         true,
         "/usr/bin",
         noXdg,
         {"/src/vesk/build/bin/", "/src/vesk/build/bin/vc", true}},
        {"trailing separator kept single",
         "/opt/vesk/",
         true,
         "",
         noXdg,
         {"/opt/vesk/", "/opt/vesk/vc", true}},
        {"read-only, XDG unset",
         "/usr/bin",
         false,
         "/usr/bin",
         noXdg,
         {"/home/ann/.config/vesk/", "/home/ann/.local/share/vesk/vc", false}},
        {"read-only, XDG set",
         "/usr/bin",
         false,
         "/usr/bin",
         {"/home/ann", "/cfg", "/data/"},
         {"/cfg/vesk/", "/data/vesk/vc", false}},
        {"read-only, XDG empty",
         "/opt/vesk",
         false,
         "/usr/bin",
         {"/home/ann", "", ""},
         {"/home/ann/.config/vesk/", "/home/ann/.local/share/vesk/vc", false}},
        {"read-only, XDG relative",
         "/usr/bin",
         false,
         "/usr/bin",
         {"/home/ann/", "cfg", "./data"},
         {"/home/ann/.config/vesk/", "/home/ann/.local/share/vesk/vc", false}},
        {"writable install folder (root)",
         "/usr/bin/",
         true,
         "/usr/bin",
         noXdg,
         {"/home/ann/.config/vesk/", "/home/ann/.local/share/vesk/vc", false}},
        {"read-only, no usable HOME",
         "/usr/bin",
         false,
         "/usr/bin",
         {"relative/home", std::nullopt, std::nullopt},
         {"/usr/bin/", "/usr/bin/vc", true}},
    };
    // A writable "/usr/bin/" still leads to the home folder, since it is the install folder
    // despite its trailing separator. Without an absolute home the files go beside the program and
    // count as portable, even though that folder is read-only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto folders = decideDataFolders(c.exeDir, c.writable, c.installBinDir, c.env);
        EXPECT_EQ(folders.programDir, c.expected.programDir);
        EXPECT_EQ(folders.storeRoot, c.expected.storeRoot);
        EXPECT_EQ(folders.portable, c.expected.portable);
    }
}

TEST(InstallLayout, FindsTheBatchRunnerBesideTheProgramThenInTheInstallFolders) {
    const std::vector<std::string> installDirs{"/usr/bin", "", "/usr/libexec/vesk/"};
    const struct {
        const char* name;
        std::set<std::string> programs;
        const char* expected;
    } cases[] = {
        {"beside first", {"/opt/vesk/vesk-batch", "/usr/bin/vesk-batch"}, "/opt/vesk/vesk-batch"},
        {"binary folder",
         {"/usr/bin/vesk-batch", "/usr/libexec/vesk/vesk-batch"},
         "/usr/bin/vesk-batch"},
        {"libexec folder", {"/usr/libexec/vesk/vesk-batch"}, "/usr/libexec/vesk/vesk-batch"},
        {"only elsewhere on PATH", {"/usr/local/bin/vesk-batch"}, "/opt/vesk/vesk-batch"},
        {"nowhere", {}, "/opt/vesk/vesk-batch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lookup compares whole strings, so "/usr/libexec/vesk/" must be joined without a
        // second slash to be found. When nothing matches, the path beside the program comes back
        // rather than an empty string.
        EXPECT_EQ(
            findBatchRunner("/opt/vesk/", installDirs,
                            [&](const std::string& path) { return c.programs.contains(path); }),
            c.expected);
    }
}

TEST(InstallLayout, MakesNestedPrivateFolders) {
    TempDir dir;
    EXPECT_TRUE(makeFolders(dir / "data/vesk/vc"));
    struct stat info {};
    // Looks at a folder in the middle of the new path: a mode given to the last folder alone would
    // leave this one open to others.
    ASSERT_EQ(::stat((dir / "data/vesk").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_TRUE(makeFolders(dir / "data/vesk/"));  // already there
    // A plain file in the way must fail both as the last part of the path and as a parent.
    dir.write("file", "x");
    EXPECT_FALSE(makeFolders(dir / "file"));
    EXPECT_FALSE(makeFolders(dir / "file/below"));
    EXPECT_FALSE(makeFolders(""));
}

TEST(InstallLayout, AProgramInAWritableFolderKeepsItsFilesBesideIt) {
    TempDir dir;
    EXPECT_TRUE(folderWritable(dir.path()));
    EXPECT_FALSE(folderWritable(dir / "missing"));
    // Takes the path of the program, not its folder. "vesk" is never created here; the writable
    // folder around it is enough to make the layout portable.
    const auto folders = dataFoldersFor(dir / "vesk");
    EXPECT_EQ(folders.programDir, dir.path() + "/");
    EXPECT_EQ(folders.storeRoot, dir / "vc");
    EXPECT_TRUE(folders.portable);
}

}  // namespace
}  // namespace vesk::platform
