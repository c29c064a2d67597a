#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Running Windows programs through wine: which wine, whether it can run a
// given program, how it names our files, and how it tells of a crash.
namespace vesk::platform {

// The processor a Windows program is built for, from its PE header.
enum class PeMachine { NotWindows, Unknown, X86, X64, Other };
PeMachine peMachine(const std::string& path);

// Where Debian keeps wine's loaders: "wine64" for 64-bit programs and, from
// the wine32 package, "wine" for 32-bit ones.
inline constexpr std::string_view kDebianWineLoaders = "/usr/lib/wine";

// The wine that runs Windows programs: "wine" on searchPath, else "wine64";
// an entry of searchPath that is not absolute is taken relative to folder.
// Empty when there is none.
std::string findWine(const std::string& folder, const std::string& searchPath);

// Whether wine can run 32-bit programs. Only a setup known to lack it says
// no: Debian's wine, whose "wine" (its wrapper script naming loaderFolder, or
// the 64-bit loader itself) runs the 64-bit loader because loaderFolder holds
// no 32-bit one. Any other wine is trusted to run what it is given.
bool wineRuns32Bit(const std::string& wine,
                   const std::string& loaderFolder = std::string{kDebianWineLoaders});

// Why the program at programPath cannot run here, as the message to show;
// empty when it can (or when it is no Windows program). folder and
// searchPath find wine as findWine() does.
std::string windowsProgramProblem(const std::string& programPath, const std::string& searchPath,
                                  const std::string& folder = {},
                                  const std::string& loaderFolder = std::string{
                                      kDebianWineLoaders});

// The drive letters of a wine prefix and the folders they stand for.
struct WineDrives {
    std::vector<std::pair<char, std::string>> drives;  // 'C', "/home/me/.wine/drive_c"
};

// The prefix wine uses: $WINEPREFIX, else ~/.wine.
std::string winePrefix();

// Reads prefix/dosdevices: each "x:" link is a drive, its target taken
// relative to dosdevices and resolved. A prefix without that folder (wine
// has not made it yet) gets wine's default, Z: for "/".
WineDrives readWineDrives(const std::string& prefix);

// An argument as a Windows program must get it: one that starts with an
// absolute path ("/" and a first folder that exists) becomes that path on
// the drive whose folder is its longest parent, with backslashes
// ("/tmp/maps/box" -> "Z:\tmp\maps\box"). Others stay as they are.
std::string windowsArgument(const std::string& argument, const WineDrives& drives);

// An absolute path on the drive whose folder is its longest parent, with
// backslashes ("/tmp/maps" -> "Z:\tmp\maps"); none when no drive holds it.
std::optional<std::string> windowsPath(const std::string& path, const WineDrives& drives);

// What a Windows program is told when a folder it needs is on no drive of
// the wine prefix: "<folder> is on no wine drive".
std::string noWineDriveMessage(const std::string& folder);

// What wine says when a Windows program dies of an exception: the line
// "wine: Unhandled <what> at address ...". The exception code for that line,
// or nothing when the line is no such report.
std::optional<std::uint32_t> wineExceptionCode(std::string_view line);

// Watches a Windows program's error output for wine's crash report, in
// whatever pieces it arrives.
class WineCrashWatch {
public:
    void feed(std::string_view bytes);
    // The exception that ended a program with exitCode: the code last
    // reported whose low byte is the exit code (wine exits with that byte).
    std::optional<std::uint32_t> crash(int exitCode) const;

private:
    std::string line_;
    std::optional<std::uint32_t> code_;
};

}  // namespace vesk::platform
