/*
 * Derives the path of a map's editor file by cutting four characters off the map path, whatever
 * they are, and adding an .rmf extension.
 */
#include "versions/MapFiles.h"

#include "platform/FileSystem.h"

namespace vesk::versions {

namespace {

std::string stemOf(const std::string& mapFile) {
    return mapFile.size() < 4 ? std::string{} : mapFile.substr(0, mapFile.size() - 4);
}

// ".rmf" with each letter in the case of the map extension's letter.
std::string extensionLike(const std::string& mapFile) {
    // ".Map" gives ".Rmf". The path needs at least four characters, which findEditorFile checks
    // before calling.
    std::string ext = ".rmf";
    for (size_t i = 1; i < 4; ++i) {
        const char c = mapFile[mapFile.size() - 4 + i];
        if (c >= 'A' && c <= 'Z')
            ext[i] = static_cast<char>(ext[i] - 'a' + 'A');
    }
    return ext;
}

}  // namespace

std::optional<std::string> findEditorFile(const std::string& mapFile) {
    if (mapFile.size() < 4)
        return std::nullopt;
    return platform::fs::findFileAnyExtensionCase(stemOf(mapFile), extensionLike(mapFile));
}

std::string editorFileFor(const std::string& mapFile) {
    // A path under four characters has an empty stem, so the result is just ".rmf".
    return findEditorFile(mapFile).value_or(stemOf(mapFile) + ".rmf");
}

}  // namespace vesk::versions
