#pragma once

#include <optional>
#include <string>
#include <string_view>

// The names derived from a map file's name, written once for every caller.
namespace vesk::platform {

// A name less its last four characters, whatever they are (the map's base
// name from its file name); empty when the name has four characters or fewer.
std::string withoutLastFour(std::string_view name);

// The editor file (.rmf) that lies beside a map: the map's folder and file
// name less its last four characters, plus ".rmf" in any mix of letter case,
// because file names tell case apart on Linux. The spelling that follows the
// case of the map's own extension is tried first (Castle.MAP looks for
// Castle.RMF), then ".rmf". A file name of four characters or fewer leaves
// the folder alone and looks for ".rmf" in it. None when no such file exists.
std::optional<std::string> findEditorFile(const std::string& mapFile);

// Where the map's editor file goes: the one that exists, or else the stem with
// ".rmf" in small letters.
std::string editorFileFor(const std::string& mapFile);

}  // namespace vesk::platform
