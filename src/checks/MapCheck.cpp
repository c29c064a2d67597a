#include "checks/MapCheck.h"

#include <unordered_set>

#include "checks/WadReader.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::checks {

MapCheck checkMap(const std::string& mapFile, const WadPlaces& places, bool includeWadList) {
    MapCheck check;
    MapScan scan = readMapFile(mapFile);
    check.contents = std::move(scan.contents);
    check.mapError = std::move(scan.error);
    if (!check.mapError.empty())
        return check;

    std::unordered_set<std::string> names;
    std::unordered_set<std::string> read;  // each file once
    const auto readWad = [&](WadState& wad) {
        if (!read.insert(wad.path).second)
            return;
        WadDirectory directory = readWadFile(wad.path);
        wad.error = std::move(directory.error);
        wad.lumps = directory.names.size();
        for (std::string& name : directory.names)
            names.insert(std::move(name));
    };
    for (const std::string& name : check.contents.wads) {
        WadState wad{name, {}, {}, {}, 0, false};
        if (auto found = resolveWad(name, places)) {
            wad.path = std::move(found->path);
            wad.how = std::move(found->how);
            readWad(wad);
        }
        check.wads.push_back(std::move(wad));
    }
    if (includeWadList) {
        for (const std::string& entry : places.wadList) {
            if (entry.empty() || read.contains(entry))
                continue;
            WadState wad{entry, entry, "included by the batch", {}, 0, true};
            if (!platform::fs::fileExists(entry))
                wad.path.clear();
            else
                readWad(wad);
            check.wads.push_back(std::move(wad));
        }
    }
    for (const TextureUse& texture : check.contents.textures) {
        if (!names.contains(platform::lowerCase(texture.name)))
            check.missing.push_back(texture);
    }
    return check;
}

}  // namespace vesk::checks
