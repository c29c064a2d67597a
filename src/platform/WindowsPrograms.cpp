/*
 * Works out whether a Windows program can run through wine, translates paths for it and recognises
 * its crashes. The check reads the program's header, then looks for wine and inspects its loader
 * files. Path translation works from a WineDrives table: windowsArgument() sets switches aside and
 * leaves the mapping to windowsPath(). WineCrashWatch is the only part that keeps state between
 * calls: feed() gathers lines and has wineExceptionCode() judge them, so the program's error
 * output must be fed before crash() is asked.
 */
#include "platform/WindowsPrograms.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"

namespace vesk::platform {

namespace {

// Starts from the last byte so that it ends up highest: the bytes 4C 01 give 0x01, then 0x014C.
// More than four bytes would push the high ones out.
std::uint32_t littleEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (size_t i = bytes.size(); i-- > 0;)
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

// Without a slash rfind() gives npos, and npos + 1 wraps to 0, so the whole path comes back.
std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

// The exception codes of the crashes wine names in words.
struct NamedException {
    std::string_view words;
    std::uint32_t code;
};
// Each entry is compared with the start of the report, so "overflow" does not match a line that
// says "stack overflow".
constexpr NamedException kNamedExceptions[] = {
    {"page fault", 0xC0000005},
    {"illegal instruction", 0xC000001D},
    {"division by zero", 0xC0000094},
    {"stack overflow", 0xC00000FD},
    {"privileged instruction", 0xC0000096},
    {"array bounds", 0xC000008C},
    {"overflow", 0xC0000095},
    {"alignment", 0x80000002},
    {"^C", 0xC000013A},
};

}  // namespace

PeMachine peMachine(const std::string& path) {
    const std::string dos = fs::bytesAt(path, 0, 64);
    if (dos.size() < 2 || dos.compare(0, 2, "MZ") != 0)
        return PeMachine::NotWindows;
    // The offset at 0x3c needs the full 64-byte DOS header; a shorter file still counts as a
    // Windows one, of unknown machine.
    if (dos.size() < 64)
        return PeMachine::Unknown;
    const std::uint32_t at = littleEndian(std::string_view{dos}.substr(0x3c, 4));
    const std::string pe = fs::bytesAt(path, static_cast<off_t>(at), 6);
    // The explicit length 4 keeps the two zero bytes, which a plain C string would end at. The
    // machine number follows in bytes 4 and 5.
    if (pe.size() < 6 || pe.compare(0, 4, std::string_view{"PE\0\0", 4}) != 0)
        return PeMachine::Unknown;
    switch (littleEndian(std::string_view{pe}.substr(4, 2))) {
        case 0x14c:
            return PeMachine::X86;
        case 0x8664:
            return PeMachine::X64;
        default:
            return PeMachine::Other;
    }
}

std::string findWine(const std::string& folder, const std::string& searchPath) {
    for (const char* name : {"wine", "wine64"}) {
        std::string wine = findExecutable(name, folder, searchPath);
        // A hit through a relative searchPath entry is based on folder, or on the current
        // directory when folder is empty.
        if (!wine.empty())
            return inFolder(folder.empty() ? fs::currentDirectory() : folder, wine);
    }
    return {};
}

bool wineRuns32Bit(const std::string& wine, const std::string& loaderFolder) {
    const std::string loader32 = inFolder(loaderFolder, "wine");
    const std::string loader64 = inFolder(loaderFolder, "wine64");
    // Only a folder with an executable wine64 and no executable wine goes on to the closer look.
    if (isExecutableFile(loader32) || !isExecutableFile(loader64))
        return true;
    const std::string real = fs::resolvedPath(wine);
    // Both paths are resolved so that a link to the loader counts as the loader. The empty check
    // keeps two failed lookups from comparing equal.
    if (!real.empty() && real == fs::resolvedPath(loader64))
        return false;
    // Debian's wrapper: a small script that starts the loader it finds there.
    const std::string head = fs::bytesAt(wine, 0, 4096);
    return !(head.starts_with("#!") && head.find(loader64) != std::string::npos);
}

std::string windowsProgramProblem(const std::string& programPath, const std::string& searchPath,
                                  const std::string& folder, const std::string& loaderFolder) {
    const PeMachine machine = peMachine(programPath);
    // Leaves before wine is looked for, so native programs give no problem on a machine without
    // wine.
    if (machine == PeMachine::NotWindows)
        return {};
    const std::string name = baseName(programPath);
    const std::string wine = findWine(folder, searchPath);
    if (wine.empty())
        return name + " is a Windows program; install wine to run it";
    // Only X86 needs the 32-bit check; Unknown and Other give no problem once wine is found.
    if (machine == PeMachine::X86 && !wineRuns32Bit(wine, loaderFolder))
        return name + " is a 32-bit Windows program; install 32-bit wine (wine32)";
    return {};
}

std::string winePrefix() {
    // An empty WINEPREFIX counts as unset.
    if (const char* prefix = std::getenv("WINEPREFIX"); prefix != nullptr && *prefix != '\0')
        return prefix;
    const char* home = std::getenv("HOME");
    return std::string{home != nullptr ? home : ""} + "/.wine";
}

WineDrives readWineDrives(const std::string& prefix) {
    const std::string devices = prefix + "/dosdevices";
    DIR* dir = ::opendir(devices.c_str());
    if (dir == nullptr)
        return {{{'Z', "/"}}};
    WineDrives result;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Passes over "." and "..", and longer names such as "c::", which wine uses for devices.
        if (name.size() != 2 || name[1] != ':')
            continue;
        const char letter = name[0];
        const bool lower = letter >= 'a' && letter <= 'z';
        if (!lower && !(letter >= 'A' && letter <= 'Z'))
            continue;
        const std::string target = fs::resolvedPath(inFolder(devices, name));
        if (target.empty() || !fs::dirExists(target))
            continue;
        result.drives.emplace_back(lower ? static_cast<char>(letter - 'a' + 'A') : letter, target);
    }
    ::closedir(dir);
    // readdir() gives no fixed order. Sorting by letter makes the result repeatable and settles
    // ties in windowsPath(): with D: and E: on the same folder, D: is taken.
    std::sort(result.drives.begin(), result.drives.end());
    return result;
}

std::optional<std::string> windowsPath(const std::string& path, const WineDrives& drives) {
    if (path.empty() || path.front() != '/')
        return std::nullopt;
    const std::pair<char, std::string>* best = nullptr;
    size_t bestLength = 0;
    for (const auto& drive : drives.drives) {
        const std::string& root = drive.second;
        // The slash test after the root keeps a drive on "/home/me" from claiming "/home/meow".
        const bool parent =
            root == "/" ||
            (path.starts_with(root) && (path.size() == root.size() || path[root.size()] == '/'));
        // The root folder counts as length 0, so its slash stays in the rest and any longer parent
        // beats it. With C: on "/tmp" and Z: on "/", "/tmp/maps" becomes "C:\maps"; with Z: alone
        // it becomes "Z:\tmp\maps".
        const size_t length = root == "/" ? 0 : root.size();
        if (parent && (best == nullptr || length > bestLength)) {
            best = &drive;
            bestLength = length;
        }
    }
    if (best == nullptr)
        return std::nullopt;
    std::string rest = path.substr(bestLength);
    std::replace(rest.begin(), rest.end(), '/', '\\');
    // A path equal to the drive's folder leaves nothing over; the backslash makes it "C:\", since
    // a bare "C:" means the current folder on that drive.
    if (rest.empty() || rest.front() != '\\')
        rest.insert(rest.begin(), '\\');
    return std::string{best->first} + ':' + rest;
}

std::string noWineDriveMessage(const std::string& folder) {
    return folder + " is on no wine drive";
}

std::string windowsArgument(const std::string& argument, const WineDrives& drives) {
    if (argument.empty() || argument.front() != '/')
        return argument;
    // "/Y" or "/?" is a switch, not a path: the first folder must exist.
    const size_t firstEnd = std::min(argument.find('/', 1), argument.size());
    // For "/maps/box" firstEnd is 5 and "/maps" is tested. It is 1 for "/" alone or a leading
    // "//", where there is no first folder to test.
    if (firstEnd > 1 && !fs::dirExists(argument.substr(0, firstEnd)))
        return argument;
    return windowsPath(argument, drives).value_or(argument);
}

std::optional<std::uint32_t> wineExceptionCode(std::string_view line) {
    constexpr std::string_view kStart = "wine: Unhandled ";
    if (!line.starts_with(kStart))
        return std::nullopt;
    const std::string_view what = line.substr(kStart.size());
    constexpr std::string_view kCode = "exception 0x";
    if (what.starts_with(kCode)) {
        std::uint32_t code = 0;
        size_t digits = 0;
        for (const char c : what.substr(kCode.size())) {
            const int value = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            // A ninth hex digit stops the loop before the shift and leaves digits at 9, so a
            // number too long for 32 bits is refused below instead of being cut.
            if (value < 0 || ++digits > 8)
                break;
            code = (code << 4) | static_cast<std::uint32_t>(value);
        }
        if (digits == 0 || digits > 8)
            return std::nullopt;
        return code;
    }
    for (const NamedException& named : kNamedExceptions) {
        // The words must end at a blank or the end of the line: "page fault on read access" gives
        // 0xC0000005, "page faults" gives nothing.
        if (what.starts_with(named.words) &&
            (what.size() == named.words.size() || what[named.words.size()] == ' '))
            return named.code;
    }
    return std::nullopt;
}

void WineCrashWatch::feed(std::string_view bytes) {
    // Only a line's first bytes matter; a long line is cut to keep this small.
    constexpr size_t kKept = 256;
    for (const char c : bytes) {
        if (c == '\n') {
            // A carriage return left on the line would make a report that ends right after its
            // words fail the match.
            if (!line_.empty() && line_.back() == '\r')
                line_.pop_back();
            // A later report replaces an earlier one; lines that are no report leave the code
            // alone.
            if (const auto code = wineExceptionCode(line_))
                code_ = code;
            line_.clear();
        } else if (line_.size() < kKept) {
            line_ += c;
        }
    }
}

std::optional<std::uint32_t> WineCrashWatch::crash(int exitCode) const {
    // 0xC0000005 has the low byte 5, so only exit code 5 confirms it. Exit code 0 is never a
    // crash, even for a code whose low byte is 0.
    if (code_ && static_cast<int>(*code_ & 0xFF) == exitCode && exitCode != 0)
        return code_;
    return std::nullopt;
}

}  // namespace vesk::platform
