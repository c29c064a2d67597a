#pragma once

#include <string>
#include <string_view>

#include "checks/MapScanner.h"

// A whole map read by the scanner: from text held in memory or from its file.
namespace vesk::checks {

// What the scanner read of a whole map.
struct MapScan {
    MapContents contents;
    std::string error;  // empty: read whole
};

// The map held in text, in one piece, for tests and fuzzing.
MapScan scanMap(std::string_view text, MapLimits limits = {});

// Reads a map file in chunks; the error also says when it cannot be opened.
// listener, when given, follows the reading.
MapScan readMapFile(const std::string& path, MapLimits limits = {},
                    MapListener* listener = nullptr);

}  // namespace vesk::checks
