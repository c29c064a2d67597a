#include "platform/WindowsPrograms.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "TempDir.h"

namespace vesk::platform {
namespace {

// The first bytes of a PE file: "MZ", the header's offset at 0x3c, then
// "PE\0\0" and the machine field there.
std::string peFile(std::uint16_t machine, std::uint32_t headerAt = 0x80) {
    // Room for the four signature bytes and the 20-byte file header that follows them. headerAt
    // must be at least 0x40, or the header would overwrite its own offset at 0x3c.
    std::string bytes(headerAt + 24, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // Lowest byte first, as PE files store numbers: 0x1000 is written as 00 10 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[0x3c + static_cast<size_t>(i)] = static_cast<char>((headerAt >> (8 * i)) & 0xff);
    // The length is given because the literal holds zero bytes; without it the string would end
    // after "PE".
    bytes.replace(headerAt, 4, std::string{"PE\0\0", 4});
    bytes[headerAt + 4] = static_cast<char>(machine & 0xff);
    bytes[headerAt + 5] = static_cast<char>(machine >> 8);
    return bytes;
}

// Resolves symbolic links, since the temporary folder may be reached through one and the drive
// tests compare whole paths. A path that cannot be resolved comes back unchanged. realpath()
// allocates its result here, so it has to be freed.
std::string realPath(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    std::string result = real != nullptr ? real : path;
    std::free(real);
    return result;
}

void makeExecutable(const test::TempDir& tmp, const std::string& name, const std::string& text) {
    tmp.write(name, text);
    ::chmod((tmp / name).c_str(), 0755);
}

TEST(WindowsProgramsTest, PeMachineComesFromTheHeader) {
    const struct {
        const char* name;
        std::string bytes;
        PeMachine machine;
    } cases[] = {
        {"64-bit", peFile(0x8664), PeMachine::X64},
        {"32-bit", peFile(0x14c), PeMachine::X86},
        {"ARM", peFile(0x1c4), PeMachine::Other},
        {"header far in", peFile(0x14c, 0x1000), PeMachine::X86},
        {"ELF",
         "\x7f"
         "ELF\x02\x01\x01",
         PeMachine::NotWindows},
        {"empty", "", PeMachine::NotWindows},
        {"DOS stub only", "MZ\x90", PeMachine::Unknown},
        {"no PE signature", peFile(0x14c).replace(0x80, 2, "NE"), PeMachine::Unknown},
        {"header offset past the end", peFile(0x14c).substr(0, 0x60), PeMachine::Unknown},
    };
    test::TempDir tmp;
    // Two kinds of failure are kept apart. A missing file or one without "MZ" is no Windows
    // program; one that starts with "MZ" but has no readable PE header is Unknown. The file cut to
    // 0x60 bytes still holds its offset, which points to 0x80, past the end.
    for (const auto& c : cases) {
        tmp.write("program", c.bytes);
        EXPECT_EQ(peMachine(tmp / "program"), c.machine) << c.name;
    }
    EXPECT_EQ(peMachine(tmp / "missing"), PeMachine::NotWindows);
}

TEST(WindowsProgramsTest, Only64BitDebianWineLacks32Bit) {
    const struct {
        const char* name;
        bool loader32;  // the loader folder holds "wine" besides "wine64"
        int wine;       // 0: Debian's wrapper, 1: a link to wine64, 2: another wine
        bool runs32;
    } cases[] = {
        {"wrapper, 64-bit loader only", false, 0, false},
        {"the 64-bit loader itself", false, 1, false},
        {"wrapper with wine32", true, 0, true},
        {"loader with wine32", true, 1, true},
        {"another wine", false, 2, true},
    };
    // 32-bit support is denied only when wine leads to the loader folder and that folder has no
    // "wine" in it. A wine that leads elsewhere is taken to support it. Each row gets a new
    // folder, so no loader remains from the row before.
    for (const auto& c : cases) {
        test::TempDir tmp;
        tmp.mkdir("lib/wine");
        tmp.mkdir("bin");
        const std::string loaders = tmp / "lib/wine";
        makeExecutable(tmp, "lib/wine/wine64",
                       "\x7f"
                       "ELF");
        if (c.loader32)
            makeExecutable(tmp, "lib/wine/wine",
                           "\x7f"
                           "ELF");
        if (c.wine == 0)
            makeExecutable(tmp, "bin/wine", "#!/bin/sh -e\nwine64=" + loaders + "/wine64\n");
        else if (c.wine == 1)
            ASSERT_EQ(::symlink((loaders + "/wine64").c_str(), (tmp / "bin/wine").c_str()), 0);
        else
            makeExecutable(tmp, "bin/wine", "#!/bin/sh\nexec /opt/wine/bin/wine \"$@\"\n");
        EXPECT_EQ(wineRuns32Bit(tmp / "bin/wine", loaders), c.runs32) << c.name;
    }
}

TEST(WindowsProgramsTest, ProblemsNameTheProgramAndWhatToInstall) {
    test::TempDir tmp;
    tmp.mkdir("lib/wine");
    tmp.mkdir("work/bin");
    const std::string loaders = tmp / "lib/wine";
    makeExecutable(tmp, "lib/wine/wine64",
                   "\x7f"
                   "ELF");
    // Made like Debian's wrapper, with only wine64 in the loader folder so far, so 32-bit programs
    // cannot run at first.
    makeExecutable(tmp, "work/bin/wine", "#!/bin/sh -e\nwine64=" + loaders + "/wine64\n");
    tmp.write("work/qcsg.exe", peFile(0x14c));
    tmp.write("work/qbsp2.exe", peFile(0x8664));
    makeExecutable(tmp, "work/vis", "#!/bin/sh\n");
    const std::string work = tmp / "work";
    const std::string qcsg = work + "/qcsg.exe";
    const std::string qbsp = work + "/qbsp2.exe";

    EXPECT_EQ(windowsProgramProblem(qcsg, tmp / "nowhere", work, loaders),
              "qcsg.exe is a Windows program; install wine to run it");
    // "bin" is taken from the working folder, as every PATH entry that is
    // not absolute.
    EXPECT_EQ(windowsProgramProblem(qcsg, "bin", work, loaders),
              "qcsg.exe is a 32-bit Windows program; install 32-bit wine (wine32)");
    // An empty string means no problem: the same wine that lacks 32-bit support is enough for a
    // 64-bit program. The script below needs no wine at all, so a missing one is not reported.
    EXPECT_EQ(windowsProgramProblem(qbsp, "bin", work, loaders), "");
    EXPECT_EQ(windowsProgramProblem(work + "/vis", tmp / "nowhere", work, loaders), "");
    EXPECT_EQ(findWine(work, "bin"), work + "/bin/wine");
    makeExecutable(tmp, "lib/wine/wine",
                   "\x7f"
                   "ELF");
    // The same question as before the second loader was added, now with another answer, so the
    // result must not be remembered between calls.
    EXPECT_EQ(windowsProgramProblem(qcsg, "bin", work, loaders), "");
}

TEST(WindowsProgramsTest, AbsolutePathArgumentsGoOnTheDriveOfTheirLongestParent) {
    test::TempDir tmp;
    tmp.mkdir("prefix/dosdevices");
    tmp.mkdir("prefix/drive_c/hlt");
    tmp.mkdir("maps");
    const std::string root = realPath(tmp.path());
    const std::string devices = tmp / "prefix/dosdevices";
    ASSERT_EQ(::symlink("../drive_c", (devices + "/c:").c_str()), 0);
    ASSERT_EQ(::symlink("/", (devices + "/z:").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/maps").c_str(), (devices + "/M:").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", (devices + "/d::").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/ttyS0", (devices + "/com1").c_str()), 0);
    ASSERT_EQ(::symlink((root + "/gone").c_str(), (devices + "/e:").c_str()), 0);

    // Only c:, z: and M: count. "d::" stands for a device, "com1" is a port, and e: points to a
    // folder that does not exist.
    const WineDrives drives = readWineDrives(tmp / "prefix");
    ASSERT_EQ(drives.drives.size(), 3u);

    const auto windows = [&](std::string path) {
        std::replace(path.begin(), path.end(), '/', '\\');
        return path;
    };
    const struct {
        std::string argument;
        std::string expected;
    } cases[] = {
        {root + "/elsewhere/box", "Z:" + windows(root + "/elsewhere/box")},
        {root + "/prefix/drive_c/hlt/box", "C:\\hlt\\box"},
        {root + "/prefix/drive_c", "C:\\"},
        {root + "/maps/box.rad", "M:\\box.rad"},
        {root + "/mapsX/box", "Z:" + windows(root + "/mapsX/box")},  // not under maps
        {"/", "Z:\\"},
        {"/Y", "/Y"},  // a switch: no folder "/Y"
        {"-threads", "-threads"},
        {"maps/box", "maps/box"},
        {"", ""},
    };
    // A path under maps lies both on Z:, which is "/", and on M:; the longer parent wins, giving
    // "M:\box.rad". Parents match by whole folder names, so "mapsX" is not taken for something
    // inside "maps".
    for (const auto& c : cases)
        EXPECT_EQ(windowsArgument(c.argument, drives), c.expected) << c.argument;

    // Without a dosdevices folder, wine's default: Z: is "/".
    EXPECT_EQ(windowsArgument(root + "/x", readWineDrives(tmp / "maps")),
              "Z:" + windows(root + "/x"));
    // Without a drive for "/", a path outside every drive stays as it is.
    ::unlink((devices + "/z:").c_str());
    // The drives are read again because the earlier result still holds z:, whose link has just
    // been removed.
    EXPECT_EQ(windowsArgument(root + "/x", readWineDrives(tmp / "prefix")), root + "/x");
    // windowsPath says so, for the message that names the folder.
    EXPECT_FALSE(windowsPath(root + "/x", readWineDrives(tmp / "prefix")));
    // Losing z: does not affect the other drives. A relative path has no drive form even with the
    // full set, as the next check shows.
    EXPECT_EQ(windowsPath(root + "/maps/a", readWineDrives(tmp / "prefix")), "M:\\a");
    EXPECT_FALSE(windowsPath("maps/a", drives));
    EXPECT_EQ(noWineDriveMessage(root + "/x"), root + "/x is on no wine drive");
}

TEST(WindowsProgramsTest, CrashReportsGiveTheExceptionCode) {
    const struct {
        const char* line;
        std::optional<std::uint32_t> code;
    } cases[] = {
        {"wine: Unhandled page fault on write access to 0000000000000000 at address "
         "0000000140007D89 (thread 016c), starting debugger...",
         0xC0000005},
        {"wine: Unhandled page fault", 0xC0000005},
        {"wine: Unhandled illegal instruction at address 0000000140007D9F", 0xC000001D},
        {"wine: Unhandled division by zero at address 000000014000160C", 0xC0000094},
        {"wine: Unhandled stack overflow at address 0000000140002746", 0xC00000FD},
        {"wine: Unhandled overflow at address 1", 0xC0000095},
        {"wine: Unhandled exception 0x80000003 in thread 24 at address 1", 0x80000003},
        {"wine: Unhandled exception 0xe0434352 in thread 24", 0xE0434352},
        {"wine: Unhandled exception 0x in thread 24", std::nullopt},
        {"wine: Unhandled exception 0x123456789 in thread 24", std::nullopt},
        {"wine: Unhandled something new", std::nullopt},
        {"Unhandled page fault", std::nullopt},
        {"  wine: Unhandled page fault", std::nullopt},
    };
    // A report counts only at the very start of a line. "stack overflow" must be told from plain
    // "overflow", as their codes differ, and a hexadecimal code needs at least one digit and must
    // fit in 32 bits, so nine digits are refused.
    for (const auto& c : cases)
        EXPECT_EQ(wineExceptionCode(c.line), c.code) << c.line;

    // Program output arrives in pieces cut anywhere. Here the report is split inside "Unhandled"
    // and follows another line, so the watch has to keep an unfinished line until the rest comes.
    WineCrashWatch watch;
    for (const std::string_view piece : {"Error opening x\nwine: Unhan", "dled page fault on read",
                                         " access to 0 (thread 0024), starting debugger...\r\n"})
        watch.feed(piece);
    // An exit status keeps only the low eight bits, so 0xC0000005 is seen as 5. Report and status
    // must agree: with 1 or 0 the program ended in some other way after the report, and 5 without
    // a report is an ordinary exit code.
    EXPECT_EQ(watch.crash(5), 0xC0000005u);
    EXPECT_EQ(watch.crash(1), std::nullopt);  // the exit code is no page fault's
    EXPECT_EQ(watch.crash(0), std::nullopt);
    EXPECT_EQ(WineCrashWatch{}.crash(5), std::nullopt);
}

}  // namespace
}  // namespace vesk::platform
