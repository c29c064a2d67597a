#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/Session.h"

// The tool command lines and the map names they are built from.
namespace vesk::compile {

// One batch line per compile tool: the tool's name, each option that applies,
// a blank and the map stem. Empty when edTools or edMAP is empty. Always one
// line: values pass through oneLine(), and the paths that make one argument
// each (the map stem, a WAD, the lights file) through batchArgument().
std::string CsgCommandLine(const core::Session& s);
std::string BspCommandLine(const core::Session& s);
std::string VisCommandLine(const core::Session& s);
// The CSG line with -onlyents, whatever its check box says: the entities of
// the existing .bsp updated from the map, with the same CSG options.
std::string CsgOnlyentsCommandLine(const core::Session& s);
std::string RadCommandLine(const core::Session& s);

// The values that the lines of the tools whose toggle is down hand over as
// one argument each: the map stem, paths such as a WAD or the lights file.
std::vector<std::string> toolLinePaths(const core::Session& s);

// A value as it may stand in a batch line: every CR and LF becomes a blank,
// so that a value can never end its line and start a command of its own.
std::string oneLine(std::string_view value);
// A value that the batch must hand over as one argument: oneLine(), then
// inside double quotes when it holds a blank; otherwise unchanged.
std::string batchArgument(std::string_view value);

// The map's file name less its last four characters, whatever they are;
// empty when edMAP is empty or the name has four characters or fewer.
std::string MapBaseName(const core::Session& s);
// The map folder followed by MapBaseName: how the tools are told the map.
std::string mapStem(const core::Session& s);

}  // namespace vesk::compile
