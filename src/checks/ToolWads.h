#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/WindowsPrograms.h"

// Which file hlcsg opens for an entry of the map's "wad" key, by the rules of
// its own source (SDHLT, sdHLCSG/textures.cpp, TEX_InitFromWad), tried in
// order until one opens a file:
//   1. the entry as written, relative to the tool's working folder (the tools
//      folder, where the batch runs);
//   2. Windows build only: an entry with a drive ("C:...") without its drive;
//   3. $WADROOT + separator + the entry's last folder + its file name; the
//      native build also tries that path in small letters, the whole of it;
//   4. Windows build only: an entry that starts with '\' on the drives C: to
//      Z:, in that order.
// The native build keeps '\' as an ordinary letter of a file name, so an entry
// written for Windows ("\half-life\valve\x.wad") never opens natively. A
// Windows build runs under wine: its paths go through the prefix's drives,
// and wine finds files in any letter case.
namespace vesk::checks {

// The entries of a "wad" key as hlcsg reads them: cut at ';', empty entries
// dropped, blanks kept (the tools open " x.wad" with its blank).
std::vector<std::string> splitWadKey(std::string_view value);

enum class WadRule { AsWritten, WithoutDrive, WadRoot, WadRootSmallLetters, OnDrive };

// The rule in words for the report: "as written", "through WADROOT", ...
std::string ruleText(WadRule rule, char drive = 0);

struct ToolPlaces {
    bool windowsBuild = false;    // the CSG tool is a Windows program run by wine
    std::string workingFolder;    // the folder the tool runs in
    std::string wadRoot;          // WADROOT as the tool gets it; empty: unset
    platform::WineDrives drives;  // the prefix's drives, for a Windows build
};

struct ToolOpen {
    std::string path;  // the file on this machine
    WadRule rule = WadRule::AsWritten;
    char drive = 0;  // for OnDrive
};

// The file the tool opens for entry; none when no rule opens one. Only
// regular files count.
std::optional<ToolOpen> toolOpensWad(std::string_view entry, const ToolPlaces& places);

// Where a Windows path leads on this machine under wine, found in any letter
// case; none when its drive is unknown or no such file exists.
std::optional<std::string> wineFile(std::string_view windowsPath, const ToolPlaces& places);

// The folder part of the entry that the WADROOT rule keeps: its last folder
// with the separator after it ("valve/", "valve\"), or empty. Either slash
// separates, as in the tools' ExtractFilePath and ExtractFile.
std::string lastFolderOf(std::string_view entry);
// The file name after the last '/' or '\'.
std::string fileNameOf(std::string_view entry);

// hlcsg truncates each entry to this many bytes (_MAX_PATH less one).
inline constexpr std::size_t kMaxWadEntry = 259;
// hlcsg stops with "Too many wad files" past this many entries.
inline constexpr std::size_t kMaxWadEntries = 128;

}  // namespace vesk::checks
