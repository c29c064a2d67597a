/*
 * Exercises the file functions on real folders: queries, copying, atomic writing, cleanup of
 * temporary files, mask matching and name lookup. Tests that touch the disk build their own
 * TempDir, so they share no files. One setting that does outlive a test is the first copy method,
 * which CopyMethodReset puts back. The rules for replacing a file run through the kWriters table,
 * so writeFileAtomic and copyFile must agree on permissions, ownership, links and special files.
 * Inode numbers, stamps, modes and folder listings tell whether a file was replaced, rewritten or
 * left alone.
 */
#include "platform/FileSystem.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>
#include <functional>

#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "TempDir.h"

namespace vesk::platform::fs {
namespace {

using test::TempDir;

// A folder never passes for a file, even with a file's extension: it has no stamp and deleteFile
// refuses it. The empty path counts as a missing file.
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

// createDirectory makes no parents, so "a/b" fails while "a" is missing, and an existing folder is
// a failure too, not a silent success. removeDirectory takes only an empty folder, which is why
// keep.txt has to go first.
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
    // The copy carries the source's last-write stamp, not the time of copying.
    EXPECT_EQ(lastWriteStamp(dir / "copy.map"), lastWriteStamp(dir / "castle.map"));
    // No temporary file is left behind.
    EXPECT_EQ(listFiles(dir.path(), "*").size(), 2u);
}

// A sparse file: data, a hole, data, and a hole up to its end.
void writeSparse(const std::string& path, off_t holeSize) {
    // With a holeSize of 64 MiB the layout is 70000 bytes of 'h' at 0, a hole, 5000 bytes of 'm'
    // at 64 MiB, and a hole up to 128 MiB. The asserts return from this helper only; the calling
    // test goes on after a failure here.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const std::string head(70000, 'h'), middle(5000, 'm');
    ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
    ASSERT_EQ(::pwrite(fd, middle.data(), middle.size(), holeSize),
              static_cast<ssize_t>(middle.size()));
    // Extending the length without writing makes the closing hole. A copy that stops after the
    // last data would come out too short, which the size check in the test catches.
    ASSERT_EQ(::ftruncate(fd, 2 * holeSize), 0);
    ::close(fd);
}

// Finds out by trying whether the file system under dir can share blocks between files. Both probe
// files are removed again, so they do not upset later counts of the folder's files.
bool reflinksHere(const TempDir& dir) {
    dir.write("probe.a", "x");
    const int in = ::open((dir / "probe.a").c_str(), O_RDONLY);
    const int out = ::open((dir / "probe.b").c_str(), O_WRONLY | O_CREAT, 0644);
    // FICLONE is issued on the destination, which must be open for writing, with the source
    // descriptor as its argument.
    const bool cloned = ::ioctl(out, FICLONE, in) == 0;
    ::close(in);
    ::close(out);
    ::unlink((dir / "probe.a").c_str());
    ::unlink((dir / "probe.b").c_str());
    return cloned;
}

// Puts the default first method back in its destructor, so the choice does not leak into later
// tests even when an ASSERT leaves the test early.
struct CopyMethodReset {
    ~CopyMethodReset() { testing::setFirstCopyMethod(CopyMethod::Clone); }
};

// Each way of copying, forced by leaving out the ones before it: the content
// and the length come across, the holes stay holes, and a write that fails
// half way leaves the target and the folder as they were.
TEST(FileSystem, EveryCopyMethodKeepsHolesAndFailsWhole) {
    TempDir dir;
    CopyMethodReset reset;
    const off_t hole = 64 << 20;
    writeSparse(dir / "sparse.map", hole);
    const std::string source = dir.read("sparse.map");
    // Asked before the loop, because the expected method of the first case depends on it.
    const bool reflinks = reflinksHere(dir);
    struct Case {
        CopyMethod first;
        CopyMethod used;
    };
    // Without shared blocks here the clone falls back to the kernel copy.
    const Case cases[] = {{CopyMethod::Clone, reflinks ? CopyMethod::Clone : CopyMethod::Kernel},
                          {CopyMethod::Kernel, CopyMethod::Kernel},
                          {CopyMethod::Plain, CopyMethod::Plain}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        testing::setFirstCopyMethod(c.first);
        dir.write("copy.map", "old content");
        ASSERT_TRUE(copyFile(dir / "sparse.map", dir / "copy.map"));
        EXPECT_EQ(testing::lastCopyMethod(), c.used);
        // The comparison sits inside EXPECT_TRUE so that a mismatch does not print two strings of
        // 128 MiB.
        EXPECT_TRUE(dir.read("copy.map") == source);
        struct stat st {};
        ASSERT_EQ(::stat((dir / "copy.map").c_str(), &st), 0);
        EXPECT_EQ(st.st_size, 2 * hole);
        // st_blocks counts units of 512 bytes. The 75000 bytes of data need about 147 of them and
        // the bound allows 2048, which leaves room for the file system's rounding; with the holes
        // filled it would be 262144.
        EXPECT_LT(st.st_blocks * 512, 1 << 20) << "holes filled";

        dir.write("target.map", "keep");
        {
            // The limit of 32 MiB lies between the two pieces of data: the first ends at byte
            // 70000 and fits, the second starts at 64 MiB. The copy therefore fails after part of
            // the work is done. The inner block keeps the limit away from the writes that follow.
            test::FileSizeLimit limit(hole / 2);  // the second block of data fails
            EXPECT_FALSE(copyFile(dir / "sparse.map", dir / "target.map"));
        }
        EXPECT_EQ(dir.read("target.map"), "keep");
        EXPECT_EQ(listFiles(dir.path(), "*").size(), 3u);  // no temporary file left
        // With copy.map gone, the empty copy has to create its target instead of replacing one.
        ASSERT_TRUE(deleteFile(dir / "copy.map"));
        // An empty source gives an empty copy whichever the way.
        dir.write("empty.map", "");
        ASSERT_TRUE(copyFile(dir / "empty.map", dir / "copy.map"));
        EXPECT_EQ(dir.read("copy.map"), "");
        // Leaves sparse.map, copy.map and target.map in the folder, so the count of three holds in
        // the next round as well.
        ASSERT_TRUE(deleteFile(dir / "empty.map"));
    }
}

// Covers a missing source, a missing target folder and a folder without write permission. The
// missing source must be noticed before the target is touched, or "keep" would be lost.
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
    // The explicit length 3 matters: built from the literal alone, the string would end at the
    // zero byte and hold just "x".
    ASSERT_TRUE(writeFileAtomic(dir / "a.ini", std::string("x\0y", 3)));
    EXPECT_EQ(readFile(dir / "a.ini"), std::string("x\0y", 3));
    ASSERT_TRUE(writeFileAtomic(dir / "a.ini", ""));
    // An empty file gives an empty string, which differs from the missing value returned for an
    // absent file or a folder below.
    EXPECT_EQ(readFile(dir / "a.ini"), "");
    EXPECT_FALSE(writeFileAtomic(dir / "missing/a.ini", "x"));
    EXPECT_FALSE(readFile(dir / "missing.ini").has_value());
    EXPECT_FALSE(readFile(dir.path()).has_value());
}

// Gives the permission, set-id and sticky bits without the file type, or 0 when stat fails. It
// follows links, so a link reports the mode of its target.
mode_t modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Uses lstat because stat would follow the link and report on its target. A missing path gives
// false.
bool isLink(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Every name in a folder, hidden ones included.
std::vector<std::string> allNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // The iterator returns names in no fixed order, so they are sorted by byte value to compare
    // with a literal list. That puts names starting with '.' before letters.
    std::sort(names.begin(), names.end());
    return names;
}

// The identity and last-write stamp of a file: both stay only when the file
// was not replaced or written.
std::pair<ino_t, std::int64_t> identityOf(const std::string& path) {
    // A rename over the file changes the inode and a write in place changes the stamp, so the pair
    // catches both. A link is followed to its target; a missing file gives {0, 0}.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {0, 0};
    return {st.st_ino, lastWriteStamp(path).value_or(0)};
}

TEST(FileSystem, WriteIfChangedLeavesAFileWithTheSameBytesAlone) {
    struct Case {
        const char* what;
        std::string old;
        std::string bytes;
        bool replaced;
    };
    // Large enough that equality has to be settled over a long content. The two variants differ
    // only in the first or the last byte, so comparing sizes or just the beginning would not be
    // enough.
    const std::string big(200'000, 'b');
    const Case cases[] = {
        {"same bytes", "a=1\r\n", "a=1\r\n", false},
        {"both empty", "", "", false},
        {"same size, other bytes", "a=1\r\n", "a=2\r\n", true},
        {"longer", "a=1", "a=12", true},
        {"shorter", "a=12", "a=1", true},
        {"same big bytes", big, big, false},
        {"big, last byte differs", big, big.substr(0, big.size() - 1) + "c", true},
        {"big, first byte differs", big, "c" + big.substr(1), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.write("real.ini", c.old);
        ASSERT_EQ(::symlink("real.ini", (dir / "link.ini").c_str()), 0);
        // An old stamp, so that a rewrite within the clock's step still shows.
        const timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "real.ini").c_str(), old, 0), 0);
        // Taken once for both names. In the replaced cases the write through real.ini already
        // changes the identity, and the call through link.ini then finds matching bytes; the
        // comparison still differs because it looks back to the state before both calls.
        const auto before = identityOf(dir / "real.ini");
        for (const char* name : {"real.ini", "link.ini"}) {
            ASSERT_TRUE(writeFileIfChanged(dir / name, c.bytes)) << name;
            EXPECT_EQ(dir.read("real.ini"), c.bytes) << name;
            EXPECT_EQ(identityOf(dir / "real.ini") == before, !c.replaced) << name;
        }
        // Writing through the link must not turn it into an ordinary file.
        EXPECT_TRUE(isLink(dir / "link.ini"));
        EXPECT_EQ(allNames(dir.path()), (std::vector<std::string>{"link.ini", "real.ini"}));
    }
    // A missing file is written; one that may not be written fails,
    // unless it holds the bytes already.
    TempDir dir;
    ASSERT_TRUE(writeFileIfChanged(dir / "new.ini", "x"));
    EXPECT_EQ(dir.read("new.ini"), "x");
    EXPECT_FALSE(writeFileIfChanged(dir / "missing/new.ini", "x"));
    dir.mkdir("folder.ini");
    // The bytes are empty on purpose: a folder must fail and not be taken for an empty file that
    // already matches.
    EXPECT_FALSE(writeFileIfChanged(dir / "folder.ini", ""));
    ::chmod(dir.path().c_str(), 0777);
    // The folder is open to everyone and the file read-only, so a refusal can come only from the
    // file's own mode.
    dir.write("locked.ini", "old");
    ::chmod((dir / "locked.ini").c_str(), 0444);
    const auto sameWritesNothing =
        test::asOrdinaryUser([&] { return writeFileIfChanged(dir / "locked.ini", "old"); });
    // The lambda negates the result, so true means the write was refused. Both results are empty
    // when the code cannot run as an ordinary user, and the checks below are then left out.
    const auto otherIsRefused =
        test::asOrdinaryUser([&] { return !writeFileIfChanged(dir / "locked.ini", "new"); });
    if (sameWritesNothing && otherIsRefused) {
        EXPECT_TRUE(*sameWritesNothing);
        EXPECT_TRUE(*otherIsRefused);
        EXPECT_EQ(dir.read("locked.ini"), "old");
    }
}

// The two ways a whole file is replaced, each writing "new" over target.
struct Writer {
    const char* name;
    // Returns whether the write succeeded. The folder is passed because copyFile takes its bytes
    // from source.txt there, so writeSource must run before this is called; writeFileAtomic
    // ignores it.
    std::function<bool(const TempDir&, const std::string& target)> write;
};
const Writer kWriters[] = {
    {"writeFileAtomic",
     [](const TempDir&, const std::string& t) { return writeFileAtomic(t, "new"); }},
    {"copyFile",
     [](const TempDir& dir, const std::string& t) { return copyFile(dir / "source.txt", t); }},
};

// Prepares the "new" content that the copyFile entry of kWriters needs. The mode is set with
// chmod, which the umask does not reduce, so 0751 arrives as 0751.
void writeSource(const TempDir& dir, mode_t mode = 0644) {
    dir.write("source.txt", "new");
    ::chmod((dir / "source.txt").c_str(), mode);
}

// The file's own permission decides, not the folder's. Renaming a temporary file over a 0444 file
// in a 0777 folder would be allowed by the system, yet it must be refused here. In the opposite
// case the folder blocks the rename but the file is writable, so the write must still succeed.
TEST(FileSystem, ReplacesOnlyFilesTheUserMayWrite) {
    struct Case {
        const char* what;
        mode_t folderMode;
        mode_t fileMode;
        bool written;
    };
    const Case cases[] = {
        {"read-only file in an open folder", 0777, 0444, false},
        {"writable file in an open folder", 0777, 0666, true},
        // No temporary file can be made there: the file is rewritten in place.
        {"writable file in a closed folder", 0755, 0666, true},
    };
    for (const Writer& writer : kWriters) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(writer.name) + ": " + c.what);
            // The mode 0755 set next lets another user pass through to box without being able to
            // write at this level.
            TempDir dir;
            ::chmod(dir.path().c_str(), 0755);
            writeSource(dir);
            dir.write("box/target.ini", "old content");
            const std::string target = dir / "box/target.ini";
            ::chmod(target.c_str(), c.fileMode);
            ::chmod((dir / "box").c_str(), c.folderMode);
            const auto result = test::asOrdinaryUser([&] { return writer.write(dir, target); });
            if (!result)
                GTEST_SKIP() << "cannot run as an ordinary user";
            EXPECT_EQ(*result, c.written);
            EXPECT_EQ(dir.read("box/target.ini"), c.written ? "new" : "old content");
            // Holds for both routes: a replaced file and one rewritten in place end with the mode
            // they had.
            EXPECT_EQ(modeOf(target), c.fileMode);
            EXPECT_EQ(allNames(dir / "box"), std::vector<std::string>{"target.ini"});
        }
    }
}

// A replacement may be a new file underneath, which would start with the writer's owner and its
// own mode. The target must look as before: it keeps 0640 although the source has 0751, and it
// keeps its owner and group.
TEST(FileSystem, ReplacedFilesKeepTheirModeAndLinksStayLinks) {
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempDir dir;
        writeSource(dir, 0751);
        dir.write("kept.map", "old");
        ::chmod((dir / "kept.map").c_str(), 0640);
        const bool root = ::geteuid() == 0;  // only root gives files away
        if (root) {
            ASSERT_EQ(::chown((dir / "kept.map").c_str(), 65534, 65534), 0);
        }
        ASSERT_TRUE(writer.write(dir, dir / "kept.map"));
        EXPECT_EQ(dir.read("kept.map"), "new");
        EXPECT_EQ(modeOf(dir / "kept.map"), 0640u);
        struct stat owner {};
        ASSERT_EQ(::stat((dir / "kept.map").c_str(), &owner), 0);
        // An ordinary user cannot change the owner, so the expected ids are then simply those of
        // the process.
        EXPECT_EQ(owner.st_uid, root ? 65534u : ::geteuid());
        EXPECT_EQ(owner.st_gid, root ? 65534u : ::getegid());

        // Relative links, a chain of two, and one whose target does not exist yet.
        dir.write("real/castle.map", "old");
        // The first argument is the text stored in the link. It is resolved from the folder
        // holding the link, not from the current directory, so a writer that resolves it against
        // the latter misses the file.
        ASSERT_EQ(::symlink("real/castle.map", (dir / "link.map").c_str()), 0);
        ASSERT_EQ(::symlink("link.map", (dir / "link2.map").c_str()), 0);
        ASSERT_EQ(::symlink("real/new.map", (dir / "dangling.map").c_str()), 0);
        for (const char* link : {"link.map", "link2.map"}) {
            // Put back to "old" on each pass; otherwise the second link would find "new" from the
            // first and prove nothing.
            dir.write("real/castle.map", "old");
            ASSERT_TRUE(writer.write(dir, dir / link)) << link;
            EXPECT_TRUE(isLink(dir / link)) << link;
            EXPECT_EQ(dir.read("real/castle.map"), "new") << link;
        }
        // Writing through the dangling link creates real/new.map, the file it names, and does not
        // replace the link.
        ASSERT_TRUE(writer.write(dir, dir / "dangling.map"));
        EXPECT_TRUE(isLink(dir / "dangling.map"));
        EXPECT_EQ(dir.read("real/new.map"), "new");
        EXPECT_EQ(allNames(dir / "real"), (std::vector<std::string>{"castle.map", "new.map"}));

        // The two links point at each other, so no file is ever reached. The write must fail,
        // without following them forever or replacing a link.
        ASSERT_EQ(::symlink("loop-b", (dir / "loop-a").c_str()), 0);
        ASSERT_EQ(::symlink("loop-a", (dir / "loop-b").c_str()), 0);
        EXPECT_FALSE(writer.write(dir, dir / "loop-a"));
        EXPECT_TRUE(isLink(dir / "loop-a"));
    }
    // A new copy takes the source's permission bits.
    TempDir dir;
    writeSource(dir, 0751);
    ASSERT_TRUE(copyFile(dir / "source.txt", dir / "fresh.map"));
    EXPECT_EQ(modeOf(dir / "fresh.map"), 0751u);
}

// Each of these goes wrong if simply opened and read: a pipe without a writer blocks, /dev/zero
// never ends, and /dev/null reads as an empty file, so a copy from it would wipe the target.
TEST(FileSystem, RefusesFifosDevicesAndFoldersAtOnce) {
    TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.map").c_str(), 0666), 0);
    dir.mkdir("folder.map");
    dir.write("target.map", "keep");
    for (const std::string& special : {dir / "pipe.map", dir / "folder.map",
                                       std::string{"/dev/zero"}, std::string{"/dev/null"}}) {
        SCOPED_TRACE(special);
        EXPECT_FALSE(readFile(special).has_value());
        EXPECT_FALSE(copyFile(special, dir / "target.map"));
        EXPECT_EQ(dir.read("target.map"), "keep");
    }
    writeSource(dir);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        EXPECT_FALSE(writer.write(dir, dir / "pipe.map"));
        EXPECT_FALSE(writer.write(dir, dir / "folder.map"));
    }
    struct stat st {};
    ASSERT_EQ(::lstat((dir / "pipe.map").c_str(), &st), 0);
    // A rename over the pipe would have succeeded and left an ordinary file in its place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(allNames(dir.path()),
              (std::vector<std::string>{"folder.map", "pipe.map", "source.txt", "target.map"}));
}

// Only names of the form ".vesk-", sixteen hex digits and ".tmp" are candidates; ".vesk-notes.txt"
// and ".tmp" are near misses that must survive.
TEST(FileSystem, RemovesOnlyTemporaryFilesNoWriterHolds) {
    TempDir dir;
    const std::string stale = ".vesk-0123456789abcdef.tmp";
    const std::string held = ".vesk-00000000000000aa.tmp";
    for (const std::string& name : {stale, held, std::string{".vesk-notes.txt"},
                                    std::string{"castle001.map"}, std::string{".tmp"}}) {
        dir.write(name, "x");
    }
    const int fd = ::open((dir / held).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // The lock marks a writer at work. flock ties it to this open of the file, so it also
    // conflicts with a second open in the same process, which lets a single process play both
    // sides.
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    EXPECT_EQ(removeStaleTempFiles(dir.path()), 1u);
    EXPECT_FALSE(dir.exists(stale));
    EXPECT_EQ(allNames(dir.path()),
              (std::vector<std::string>{".tmp", held, ".vesk-notes.txt", "castle001.map"}));
    // Once its writer is gone, the file is stale too.
    ::close(fd);
    EXPECT_EQ(removeStaleTempFiles(dir.path()), 1u);
    EXPECT_FALSE(dir.exists(held));
    EXPECT_EQ(removeStaleTempFiles(dir / "missing"), 0u);
}

// The mask has to match up to the end of the name, so gamma.stg.bak is out, and its case is
// ignored, so Alpha.STG is in. Hidden files and folders are left out even when their names match.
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

// The files pile up, so each step adds a better candidate. The spelling asked for wins; without it
// castle.RMF goes before castle.RmF. The steps need a file system that tells case apart, or the
// three names would be one file.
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
    // Both sides are made canonical because the temporary folder's path may itself run through
    // links.
    EXPECT_EQ(std::filesystem::canonical(currentDirectory()),
              std::filesystem::canonical(dir.path()));
    EXPECT_FALSE(setCurrentDirectory(dir / "missing"));
}

}  // namespace
}  // namespace vesk::platform::fs
