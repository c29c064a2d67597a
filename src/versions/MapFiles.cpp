#include "versions/MapFiles.h"

#include "platform/FileSystem.h"

namespace vesk::versions {

namespace {

bool isUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
char toUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string stemOf(const std::string& mapFile) {
    return mapFile.size() < 4 ? std::string{} : mapFile.substr(0, mapFile.size() - 4);
}

// ".rmf" with letter i in capitals where bit i of mask is set.
std::string spelling(unsigned mask) {
    std::string ext = ".rmf";
    for (unsigned i = 0; i < 3; ++i) {
        if (mask & (1u << i))
            ext[i + 1] = toUpper(ext[i + 1]);
    }
    return ext;
}

// The mask that copies the case of the map's extension letter by letter.
unsigned maskLike(const std::string& mapFile) {
    unsigned mask = 0;
    for (unsigned i = 0; i < 3 && mapFile.size() >= 4; ++i) {
        if (isUpper(mapFile[mapFile.size() - 3 + i]))
            mask |= 1u << i;
    }
    return mask;
}

}  // namespace

std::optional<std::string> findEditorFile(const std::string& mapFile) {
    if (mapFile.size() < 4)
        return std::nullopt;
    const std::string stem = stemOf(mapFile);
    const unsigned preferred = maskLike(mapFile);
    if (platform::fs::fileExists(stem + spelling(preferred)))
        return stem + spelling(preferred);
    for (unsigned mask = 0; mask < 8; ++mask) {
        if (mask != preferred && platform::fs::fileExists(stem + spelling(mask)))
            return stem + spelling(mask);
    }
    return std::nullopt;
}

std::string editorFileFor(const std::string& mapFile) {
    return findEditorFile(mapFile).value_or(stemOf(mapFile) + ".rmf");
}

}  // namespace vesk::versions
