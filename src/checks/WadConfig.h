#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Wad configurations: a file that names the WADs hlcsg opens in place of the
// map's "wad" key, by the rules of SDHLT's sdHLCSG (wadcfg.cpp, qcsg.cpp).
//   -wadconfig name     takes the group "name { ... }" of a file, wad.cfg
//                       beside the hlcsg program unless -wadcfgfile names one;
//   -wadcfgfile file    alone takes every entry of the file.
// An entry is a path, or "include" and a path: that WAD is also embedded in
// the map, as -wadinclude does. The map's info_compile_parameters entity
// sets the same through its keys "wadconfig" and "wadcfgfile", which then
// win over the command line.
namespace vesk::checks {

struct WadConfigEntry {
    std::string path;  // as the file writes it
    bool include = false;
    bool operator==(const WadConfigEntry&) const = default;
};

// What hlcsg takes from a configuration: its entries, or the reason it stops.
struct WadConfigRead {
    std::string file;  // the file hlcsg reads, as it names it
    std::vector<WadConfigEntry> entries;
    std::string error;  // in plain words; empty: none
};

// Where the choice of configuration comes from.
struct WadConfigChoice {
    std::string lineName;  // -wadconfig on the CSG line
    std::string lineFile;  // -wadcfgfile on the CSG line
    std::string mapName;   // the map's "wadconfig" key
    std::string mapFile;   // the map's "wadcfgfile" key
};

// The folders hlcsg resolves the file against.
struct WadConfigPlaces {
    std::string workingFolder;  // where the tool runs: relative paths start here
    std::string programFolder;  // the folder of the hlcsg program
    std::string mapFolder;      // the map's folder
};

// The configuration hlcsg reads for a map, and its entries; none when it
// takes the map's "wad" key. A -wadcfgfile given on the line is looked for
// in the map's folder, then the program's, then taken as written; the map's
// key is taken as written.
std::optional<WadConfigRead> readToolWadConfig(const WadConfigChoice& choice,
                                               const WadConfigPlaces& places);

// The -wadconfig and -wadcfgfile of the first line of a batch that runs the
// CSG program (named as the batch names it, with or without ".exe" and a
// folder, in any letter case); the last of each on the line wins, as in
// hlcsg. Lines are split as the batch runner splits them.
WadConfigChoice wadConfigOfBatch(std::string_view batch, std::string_view csgProgram);

// The entries of the group name in a configuration's text, or every entry
// when name is empty. shownName names the file in the error.
WadConfigRead parseWadConfig(std::string_view text, std::string_view name,
                             std::string_view shownName);

// The tokens of a configuration by hlcsg's script reader (scriplib.cpp):
// blanks and control characters separate; ';', '#' or "//" at the start of
// a token comments out the rest of the line; a double quote takes all up to
// the next one; an unquoted token also ends at ';'.
std::vector<std::string> wadConfigTokens(std::string_view text);

}  // namespace vesk::checks
