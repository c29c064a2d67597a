#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/TextCase.h"

// How a batch text falls into lines and a command line into words.
namespace vesk::tools {

// The lines of a batch: each ends at a LF; carriage returns are dropped, as
// the Windows command interpreter drops them, so CR LF and LF endings read
// the same and a line holding only a CR is empty. Text after the last LF is
// one more line.
std::vector<std::string> splitBatchLines(std::string_view text);

// The words of a command line: blanks (spaces and tabs) separate, double
// quotes group and are dropped; "" alone gives an empty word.
std::vector<std::string> splitBatchWords(std::string_view line);

// The line without its leading and trailing blanks.
std::string_view trimBlanks(std::string_view line);

// Upper-case of the letters a to z only; other bytes kept.
using platform::upperCase;

}  // namespace vesk::tools
