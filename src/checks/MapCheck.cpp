/*
 * Checks a map against the WADs that the tools would open for it. The map is scanned first, then
 * its WAD entries come from a wad configuration or from its own key, and each entry is looked up
 * and its directory read. The texture names gathered from those directories are then matched with
 * the names the map uses, which yields the missing ones and the use count of each WAD. An
 * unreadable map, a map that turns hlcsg off or a failed configuration ends the check early, with
 * the later fields left empty.
 */
#include "checks/MapCheck.h"

#include <algorithm>
#include <unordered_map>

#include "checks/MapScan.h"
#include "checks/ToolTextures.h"
#include "checks/WadReader.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

// What to write in the "wad" key so that hlcsg opens path: its path as the
// tool names it.
std::string keyFor(const std::string& path, const ToolPlaces& tools) {
    if (!tools.windowsBuild)
        return path;
    return platform::windowsPath(platform::fs::resolvedPath(path), tools.drives).value_or(path);
}

// Leaves wad.path empty when the tool's own rules open nothing, and checkMap then reads no
// directory. The looser search runs only in that case and fills in advice; its find does not count
// as opened.
void lookForWad(WadState& wad, const WadSetup& setup) {
    if (auto opened = toolOpensWad(wad.name, setup.tools)) {
        wad.path = std::move(opened->path);
        wad.rule = ruleText(opened->rule, opened->drive);
        return;
    }
    if (auto found = resolveWad(wad.name, setup.loose)) {
        wad.foundElsewhere = std::move(found->path);
        wad.advice = keyFor(wad.foundElsewhere, setup.tools);
    }
}

}  // namespace

// An empty include is contained in every entry and so matches; checkMap tests for it separately.
bool wadIncludeMatches(std::string_view include, std::string_view wadEntry) {
    const std::string entry = platform::lowerCase(wadEntry);
    return entry.find(platform::lowerCase(include)) != std::string::npos;
}

MapCheck checkMap(const std::string& mapFile, const WadSetup& setup) {
    MapCheck check;
    MapScan scan = readMapFile(mapFile);
    check.contents = std::move(scan.contents);
    check.mapError = std::move(scan.error);
    if (!check.mapError.empty())
        return check;

    // hlcsg cancels before it opens a WAD.
    if (check.contents.csgTurnedOff)
        return check;
    // The command-line choice is copied and completed with the names the map itself gives. The
    // map's folder keeps its slash: "maps/a.map" gives "maps/", and a bare file name gives an
    // empty folder.
    WadConfigChoice choice = setup.wadConfig;
    choice.mapName = check.contents.wadConfigName;
    choice.mapFile = check.contents.wadConfigFile;
    const auto cut = mapFile.find_last_of('/');
    check.wadConfig = readToolWadConfig(
        choice, {setup.tools.workingFolder, setup.programFolder,
                 cut == std::string::npos ? std::string{} : mapFile.substr(0, cut + 1)});
    if (check.wadConfig && !check.wadConfig->error.empty())
        return check;
    // Lives outside the block below because entries may refer to it for the rest of the function.
    std::vector<std::string> configured;
    if (check.wadConfig) {
        for (const WadConfigEntry& entry : check.wadConfig->entries)
            configured.push_back(entry.path);
    }
    const std::vector<std::string>& entries = check.wadConfig ? configured : check.contents.wads;
    const std::size_t kept = std::min(entries.size(), kMaxWadEntries);
    check.wadEntriesPastLimit = entries.size() - kept;
    // Each texture name in small letters, and the first WAD that holds it.
    std::unordered_map<std::string, std::size_t> holder;
    for (std::size_t i = 0; i < kept; ++i) {
        WadState wad;
        wad.name = entries[i];
        lookForWad(wad, setup);
        if (!wad.path.empty()) {
            WadDirectory directory = readWadFile(wad.path);
            wad.error = std::move(directory.error);
            wad.lumps = directory.names.size();
            // emplace leaves an existing name alone, so the first WAD in entry order wins. The
            // index i also serves for check.wads, since each pass adds exactly one state, even for
            // a WAD that was not opened. The names are moved out here, so they are counted before.
            for (std::string& name : directory.names)
                holder.emplace(std::move(name), i);
        }
        check.wads.push_back(std::move(wad));
    }
    for (const std::string& include : setup.wadIncludes) {
        // Entries past the limit are left out, so an include that fits only one of those is
        // reported as unmatched.
        const bool matches = std::any_of(
            entries.begin(), entries.begin() + static_cast<long>(kept),
            [&](const std::string& entry) { return wadIncludeMatches(include, entry); });
        if (!include.empty() && !matches)
            check.unmatchedIncludes.push_back(include);
    }

    std::vector<TextureUse> needed;
    for (const TextureUse& texture : check.contents.textures) {
        if (!needsNoWad(texture.name))
            needed.push_back(texture);
    }
    if (check.contents.clipStandInFaces > 0) {
        const std::string standIn(kClipStandIn);
        auto same = std::find_if(needed.begin(), needed.end(), [&](const TextureUse& use) {
            return platform::equalIgnoringCase(use.name, standIn);
        });
        if (same == needed.end())
            needed.push_back({standIn, check.contents.clipStandInFaces});
        else
            same->faces += check.contents.clipStandInFaces;
    }
    for (const TextureUse& texture : needed) {
        TextureState state{texture.name, texture.faces, {}};
        // A name that is too long is still looked up, so it can be listed as missing too.
        if (texture.name.size() > kMaxTextureName)
            check.tooLong.push_back(texture.name);
        if (auto found = holder.find(platform::lowerCase(texture.name)); found != holder.end()) {
            WadState& wad = check.wads[found->second];
            state.wad = wad.name;
            // Counts different textures, not faces.
            ++wad.texturesUsed;
        } else {
            // Has to copy, because the same state is moved into the full list just below.
            check.missing.push_back(state);
        }
        check.textures.push_back(std::move(state));
    }
    // Most faces first, equal counts by name without letter case: sky 40, Floor 12, wall 12.
    const auto byFaces = [](const TextureState& a, const TextureState& b) {
        if (a.faces != b.faces)
            return a.faces > b.faces;
        return platform::lowerCase(a.name) < platform::lowerCase(b.name);
    };
    std::stable_sort(check.textures.begin(), check.textures.end(), byFaces);
    std::stable_sort(check.missing.begin(), check.missing.end(), byFaces);
    return check;
}

}  // namespace vesk::checks
