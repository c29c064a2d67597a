#include "versions/VersionStore.h"

#include <cstdio>
#include <utility>

namespace vesk::versions {

VersionStore::VersionStore(const platform::PathRules& rules, std::string root, std::string mapName)
    : rules_(rules),
      mapName_(std::move(mapName)),
      root_(std::move(root)),
      folder_(rules_.join(root_, mapName_)) {}

VersionStore VersionStore::ofSession(const core::Session& s) {
    return VersionStore(s.rules, s.storeRoot.empty() ? s.programDir + "vc" : s.storeRoot,
                        s.vc.mapName);
}

std::string VersionStore::numberText(int number) {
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
