#pragma once

#include <string>
#include <string_view>
#include <vector>

// How a batch text falls into lines and a command line into words, as the
// batch runner reads them; the checks read the CSG line the same way.
namespace vesk::platform {

// The lines of a batch: each ends at a LF; carriage returns are dropped, as
// the Windows command interpreter drops them, so CR LF and LF endings read
// the same and a line holding only a CR is empty. Text after the last LF is
// one more line.
std::vector<std::string> splitBatchLines(std::string_view text);

// The words of a command line: blanks (spaces and tabs) separate, double
// quotes group and are dropped; "" alone gives an empty word.
std::vector<std::string> splitBatchWords(std::string_view line);

}  // namespace vesk::platform
