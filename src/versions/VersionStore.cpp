/*
 * Builds the paths of stored versions from a root, a map name and a number. The factories choose
 * the root and the name, and each file path is then joined from the folder worked out at
 * construction.
 */
#include "versions/VersionStore.h"

#include <cstdio>
#include <utility>

#include "platform/MapFiles.h"

namespace vesk::versions {

// programDir must end in a separator, since "vc" is appended directly. folder_ is built from the
// three members before it, so their declaration order matters.
VersionStore::VersionStore(const platform::PathRules& rules, const std::string& programDir,
                           std::string mapName)
    : rules_(rules),
      mapName_(std::move(mapName)),
      root_(programDir + "vc"),
      folder_(rules_.join(root_, mapName_)) {}

VersionStore VersionStore::withRoot(const platform::PathRules& rules, std::string root,
                                    std::string mapName) {
    VersionStore store(rules, std::string{}, std::move(mapName));
    store.root_ = std::move(root);
    // The folder still belongs to the placeholder root, so it is joined again once root_ is set.
    store.folder_ = store.rules_.join(store.root_, store.mapName_);
    return store;
}

VersionStore VersionStore::inSessionRoot(const core::Session& s, std::string mapName) {
    // Start-up sets the root; a session made without it keeps "vc" in programDir.
    if (s.storeRoot.empty())
        return {s.rules, s.programDir, std::move(mapName)};
    return withRoot(s.rules, s.storeRoot, std::move(mapName));
}

VersionStore VersionStore::ofSession(const core::Session& s) {
    return inSessionRoot(s, s.vc.mapName);
}

VersionStore VersionStore::ofMapFile(const core::Session& s, const std::string& mapFile) {
    return inSessionRoot(s, platform::withoutLastFour(s.rules.fileNamePart(mapFile)));
}

bool VersionStore::hasOwnFolder() const {
    // Callers check this before they create, list or clear the folder.
    return !mapName_.empty() && mapName_ != "." && mapName_ != "..";
}

std::string VersionStore::numberText(int number) {
    // Sixteen bytes hold any 32-bit int; three digits is a minimum width, so 1000 would take four.
    char text[16];
    std::snprintf(text, sizeof text, "%03d", number);
    return text;
}

std::string VersionStore::versionName(int number) const {
    return mapName_ + numberText(number);
}

std::string VersionStore::fileOf(const std::string& versionName, const char* extension) const {
    return rules_.join(folder_, versionName + extension);
}

}  // namespace vesk::versions
