#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where a WAD named in a map is found on this machine. Maps made on Windows
// name their WADs with Windows paths (\half-life\valve\halflife.wad), so the
// name is tried in several places, letter case ignored where the name was
// written on Windows.
namespace vesk::checks {

struct WadPlaces {
    std::string mapFolder;             // the map's folder
    std::string gameFolder;            // the Half-Life folder; empty: none
    std::vector<std::string> wadList;  // the window's WAD list
};

struct ResolvedWad {
    std::string path;
    std::string how;  // where it was found, in words
};

// Tries, in order: the name as written (an absolute path); relative to the
// map's folder; the name's last components under the Half-Life folder, the
// longest first; a WAD list entry with the same file name. None: not found.
std::optional<ResolvedWad> resolveWad(std::string_view name, const WadPlaces& places);

// The path below root that matches the components when the letters a to z
// are compared without case, at each level; an exact match is preferred.
std::optional<std::string> findIgnoringCase(const std::string& root,
                                            const std::vector<std::string>& components);

// The components of a Windows or POSIX path: cut at '\' and '/', without
// empty and "." components or a drive ("C:").
std::vector<std::string> pathComponents(std::string_view path);

}  // namespace vesk::checks
