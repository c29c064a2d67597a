#pragma once

#include <optional>
#include <string>

namespace vesk::versions {

// The editor file (.rmf) that lies beside a map: the map's path less its last
// four characters, plus ".rmf" in any mix of letter case, because file names
// tell case apart on Linux. The spelling that follows the case of the map's
// own extension is tried first (Castle.MAP looks for Castle.RMF), then
// ".rmf". None when no such file exists.
std::optional<std::string> findEditorFile(const std::string& mapFile);

// Where the map's editor file goes: the one that exists, or else the stem with
// ".rmf" in small letters.
std::string editorFileFor(const std::string& mapFile);

}  // namespace vesk::versions
