#include "platform/FileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "TempDir.h"

namespace vesk::platform::fs {
namespace {

using test::TempDir;

TEST(FileSystem, TellsFilesFromFolders) {
    TempDir dir;
    dir.write("castle.map", "x");
    dir.mkdir("folder.map");
    EXPECT_TRUE(fileExists(dir / "castle.map"));
    EXPECT_FALSE(fileExists(dir / "folder.map"));
    EXPECT_FALSE(fileExists(dir / "missing.map"));
    EXPECT_FALSE(fileExists(""));
    EXPECT_TRUE(dirExists(dir / "folder.map"));
    EXPECT_FALSE(dirExists(dir / "castle.map"));
    EXPECT_TRUE(lastWriteStamp(dir / "castle.map").has_value());
    EXPECT_FALSE(lastWriteStamp(dir / "folder.map").has_value());
    EXPECT_FALSE(lastWriteStamp(dir / "missing.map").has_value());
    EXPECT_FALSE(deleteFile(dir / "folder.map"));
}

TEST(FileSystem, MakesAndRemovesOneFolderLevel) {
    TempDir dir;
    EXPECT_FALSE(createDirectory(dir / "a/b"));
    EXPECT_TRUE(createDirectory(dir / "a"));
    EXPECT_FALSE(createDirectory(dir / "a"));
    dir.write("a/keep.txt", "x");
    EXPECT_FALSE(removeDirectory(dir / "a"));
    EXPECT_TRUE(deleteFile(dir / "a/keep.txt"));
    EXPECT_TRUE(removeDirectory(dir / "a"));
    EXPECT_FALSE(dirExists(dir / "a"));
}

TEST(FileSystem, CopyReplacesTheTargetWholeAndKeepsTheStamp) {
    TempDir dir;
    const std::string big(3 << 20, 'm');
    dir.write("castle.map", big);
    dir.write("copy.map", "old");
    ASSERT_TRUE(copyFile(dir / "castle.map", dir / "copy.map"));
    EXPECT_EQ(dir.read("copy.map"), big);
    EXPECT_EQ(lastWriteStamp(dir / "copy.map"), lastWriteStamp(dir / "castle.map"));
    // No temporary file is left behind.
    EXPECT_EQ(listFiles(dir.path(), "*").size(), 2u);
}

TEST(FileSystem, FailedCopyLeavesTheTargetAsItWas) {
    TempDir dir;
    dir.write("target.map", "keep");
    EXPECT_FALSE(copyFile(dir / "missing.map", dir / "target.map"));
    EXPECT_EQ(dir.read("target.map"), "keep");
    dir.write("castle.map", "new");
    EXPECT_FALSE(copyFile(dir / "castle.map", dir / "no-such-folder/target.map"));
    if (::geteuid() != 0) {  // root writes into read-only folders
        dir.mkdir("locked");
        ::chmod((dir / "locked").c_str(), 0555);
        EXPECT_FALSE(copyFile(dir / "castle.map", dir / "locked/target.map"));
    }
}

TEST(FileSystem, WritesAtomicallyAndReadsBack) {
    TempDir dir;
    ASSERT_TRUE(writeFileAtomic(dir / "a.ini", std::string("x\0y", 3)));
    EXPECT_EQ(readFile(dir / "a.ini"), std::string("x\0y", 3));
    ASSERT_TRUE(writeFileAtomic(dir / "a.ini", ""));
    EXPECT_EQ(readFile(dir / "a.ini"), "");
    EXPECT_FALSE(writeFileAtomic(dir / "missing/a.ini", "x"));
    EXPECT_FALSE(readFile(dir / "missing.ini").has_value());
    EXPECT_FALSE(readFile(dir.path()).has_value());
}

TEST(FileSystem, ListsMatchingOrdinaryFilesSortedWithoutCase) {
    TempDir dir;
    for (const char* name : {"beta.stg", "Alpha.STG", "gamma.stg.bak", ".hidden.stg", "c.txt"}) {
        dir.write(name, "");
    }
    dir.mkdir("folder.stg");
    EXPECT_EQ(listFiles(dir.path(), "*.stg"), (std::vector<std::string>{"Alpha.STG", "beta.stg"}));
    EXPECT_TRUE(listFiles(dir / "missing", "*.stg").empty());
}

TEST(FileSystem, MatchesMasks) {
    EXPECT_TRUE(matchesMask("castle.stg", "*.stg"));
    EXPECT_TRUE(matchesMask(".stg", "*.stg"));
    EXPECT_TRUE(matchesMask("a.b.STG", "*.stg"));
    EXPECT_FALSE(matchesMask("castle.stgx", "*.stg"));
    EXPECT_TRUE(matchesMask("castle007.map", "castle???.map"));
    EXPECT_FALSE(matchesMask("castle07.map", "castle???.map"));
    EXPECT_TRUE(matchesMask("anything", "*"));
}

TEST(FileSystem, FindsAFileWhateverTheCaseOfItsExtension) {
    TempDir dir;
    EXPECT_FALSE(findFileAnyExtensionCase(dir / "castle", ".rmf").has_value());
    dir.write("castle.RmF", "");
    EXPECT_EQ(findFileAnyExtensionCase(dir / "castle", ".rmf"), dir / "castle.RmF");
    dir.write("castle.RMF", "");
    EXPECT_EQ(findFileAnyExtensionCase(dir / "castle", ".rmf"), dir / "castle.RMF");
    dir.write("castle.rmf", "");
    EXPECT_EQ(findFileAnyExtensionCase(dir / "castle", ".rmf"), dir / "castle.rmf");
    EXPECT_EQ(findFileAnyExtensionCase(dir / "castle", ".RmF"), dir / "castle.RmF");
    EXPECT_FALSE(
        findFileAnyExtensionCase(dir / "Castle", ".rmf").has_value());  // the stem must match
    dir.mkdir("keep.rmf");
    EXPECT_FALSE(findFileAnyExtensionCase(dir / "keep", ".rmf").has_value());
}

TEST(FileSystem, KnowsTheExecutableAndTheCurrentDirectory) {
    EXPECT_TRUE(fileExists(executablePath()));
    test::CurrentDirectoryGuard guard;
    TempDir dir;
    ASSERT_TRUE(setCurrentDirectory(dir.path()));
    EXPECT_EQ(std::filesystem::canonical(currentDirectory()),
              std::filesystem::canonical(dir.path()));
    EXPECT_FALSE(setCurrentDirectory(dir / "missing"));
}

}  // namespace
}  // namespace vesk::platform::fs
