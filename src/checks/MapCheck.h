#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "checks/MapScanner.h"
#include "checks/ToolWads.h"
#include "checks/WadConfig.h"
#include "checks/WadResolve.h"

// The map's needs against this machine, as hlcsg will meet them: which WADs it
// opens, by which rule, and which textures are in none of them.
namespace vesk::checks {

struct WadState {
    std::string name;  // the entry as the map writes it
    std::string path;  // the file hlcsg opens; empty: it opens none
    std::string rule;  // the rule that opens it, in words
    // When hlcsg opens none: the file a looser search finds (deeper path
    // components, another letter case, the WAD list), and what to write in
    // the map's "wad" key instead. Empty: none found.
    std::string foundElsewhere;
    std::string advice;
    std::string error;  // opened but unreadable
    std::size_t lumps = 0;
    std::size_t texturesUsed = 0;  // textures of the map taken from it
};

// A texture the tools look up, with the WAD it comes from.
struct TextureState {
    std::string name;
    std::uint64_t faces = 0;
    std::string wad;  // the entry of the first WAD that holds it; empty: none
};

struct WadSetup {
    ToolPlaces tools;                      // where hlcsg looks
    WadPlaces loose;                       // where VESK looks further, for advice
    std::vector<std::string> wadIncludes;  // the CSG line's -wadinclude entries
    WadConfigChoice wadConfig;             // the CSG line's -wadconfig and -wadcfgfile
    std::string programFolder;             // the folder of the hlcsg program
};

struct MapCheck {
    std::string mapError;  // the map could not be read whole; nothing else is checked
    // With contents.csgTurnedOff, hlcsg cancels at once: nothing else is
    // checked.
    MapContents contents;
    // The wad configuration hlcsg takes its WADs from instead of the map's
    // "wad" key; none when it takes the key. When it stops on the
    // configuration, no WAD or texture is checked.
    std::optional<WadConfigRead> wadConfig;
    std::vector<WadState> wads;  // at most kMaxWadEntries
    std::size_t wadEntriesPastLimit = 0;
    // Every texture hlcsg looks up, most faces first; tool textures left out.
    std::vector<TextureState> textures;
    std::vector<TextureState> missing;  // those in no WAD that hlcsg opens
    std::vector<std::string> tooLong;   // names longer than hlcsg takes
    // -wadinclude entries that no WAD entry of the map contains.
    std::vector<std::string> unmatchedIncludes;
};

// Reads the map and every WAD hlcsg will open for it.
MapCheck checkMap(const std::string& mapFile, const WadSetup& setup);

// Whether a -wadinclude entry names a WAD of the map: hlcsg takes every WAD
// entry that contains it, letter case ignored.
bool wadIncludeMatches(std::string_view include, std::string_view wadEntry);

}  // namespace vesk::checks
