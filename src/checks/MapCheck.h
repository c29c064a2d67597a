#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "checks/MapReader.h"
#include "checks/WadResolve.h"

// The map's needs against this machine: which of its WADs are here, and
// which of its textures no WAD holds.
namespace vesk::checks {

struct WadState {
    std::string name;   // as the map or the WAD list names it
    std::string path;   // where it was found; empty: not found
    std::string how;    // how it was found
    std::string error;  // found but unreadable
    std::size_t lumps = 0;
    bool fromWadList = false;  // a WAD list entry that the batch includes
};

struct MapCheck {
    std::string mapError;  // the map could not be read whole; nothing else is checked
    MapContents contents;
    std::vector<WadState> wads;
    std::vector<TextureUse> missing;  // in no WAD that was read
};

// Reads the map and every WAD it names, resolved through places. With
// includeWadList, the WAD list's entries are searched too: the batch hands
// them to the CSG tool, which carries their textures into the BSP.
MapCheck checkMap(const std::string& mapFile, const WadPlaces& places, bool includeWadList);

}  // namespace vesk::checks
