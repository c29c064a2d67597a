#pragma once

#include <string>

#include "core/Session.h"
#include "platform/PathRules.h"

namespace vesk::versions {

// Numbers a version can take; the store never writes outside this range.
inline constexpr int kFirstVersion = 1;
inline constexpr int kLastVersion = 999;

// Names in the store of numbered map copies: the root "vc" in the program's
// folder, one folder per map name, and in it the map name with a three-digit
// number and ".map" or ".rmf". It only builds paths; it never touches disk.
class VersionStore {
public:
    VersionStore(const platform::PathRules& rules, const std::string& programDir,
                 std::string mapName);
    // A store whose root is given whole rather than as "vc" in a folder.
    static VersionStore withRoot(const platform::PathRules& rules, std::string root,
                                 std::string mapName);
    // The store of the map that the last refresh of the version list saw.
    static VersionStore ofSession(const core::Session& s);
    // The store, in the session's root, of the map file (its name without
    // the extension keys the folder).
    static VersionStore ofMapFile(const core::Session& s, const std::string& mapFile);

    const std::string& root() const { return root_; }
    // The map's version folder.
    const std::string& folder() const { return folder_; }
    // False when the map name cannot key a folder of its own: empty, "." or
    // "..", whose folder would be the root or the folder above it.
    bool hasOwnFolder() const;

    // 7 gives "007"; 999 gives "999".
    static std::string numberText(int number);
    // The list item of version n, such as "castle007".
    std::string versionName(int number) const;
    // A version's file, from its name: folder, name and extension (".map" or ".rmf").
    std::string fileOf(const std::string& versionName, const char* extension) const;
    std::string mapFile(int number) const { return fileOf(versionName(number), ".map"); }
    std::string editorFile(int number) const { return fileOf(versionName(number), ".rmf"); }

private:
    static VersionStore inSessionRoot(const core::Session& s, std::string mapName);

    platform::PathRules rules_;
    std::string mapName_;
    std::string root_;
    std::string folder_;
};

}  // namespace vesk::versions
