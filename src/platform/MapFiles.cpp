/*
 * Derives the path of a map's .rmf file from the map's path. The folder is split off first, so
 * that cutting four characters from a short file name cannot eat into the folder.
 */
#include "platform/MapFiles.h"

#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::platform {

namespace {

// The map's folder (with its separator) and the file name after it.
struct MapName {
    std::string folder;
    std::string fileName;
};

MapName split(const std::string& mapFile) {
    const auto slash = mapFile.rfind('/');
    if (slash == std::string::npos)
        return {{}, mapFile};
    return {mapFile.substr(0, slash + 1), mapFile.substr(slash + 1)};
}

std::string stemOf(const MapName& map) {
    return map.folder + withoutLastFour(map.fileName);
}

// ".rmf" with each letter in the case of the map extension's letter.
std::string extensionLike(const MapName& map) {
    std::string ext = ".rmf";
    const std::string& name = map.fileName;
    if (name.size() <= 4)
        return ext;
    for (size_t i = 1; i < 4; ++i) {
        const char c = name[name.size() - 4 + i];
        // Letters are matched by position: castle.Map gives .Rmf.
        if (lowerAscii(c) != c)
            ext[i] = upperAscii(ext[i]);
    }
    return ext;
}

}  // namespace

std::string withoutLastFour(std::string_view name) {
    return name.size() <= 4 ? std::string{} : std::string{name.substr(0, name.size() - 4)};
}

std::optional<std::string> findEditorFile(const std::string& mapFile) {
    // An empty path would otherwise search for a bare ".rmf" without any folder.
    if (mapFile.empty())
        return std::nullopt;
    const MapName map = split(mapFile);
    return fs::findFileAnyExtensionCase(stemOf(map), extensionLike(map));
}

std::string editorFileFor(const std::string& mapFile) {
    // For maps/Castle.MAP with no editor file this gives maps/Castle.rmf; the capitals of the
    // extension are not carried over.
    return findEditorFile(mapFile).value_or(stemOf(split(mapFile)) + ".rmf");
}

}  // namespace vesk::platform
