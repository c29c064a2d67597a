#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/BatchWords.h"
#include "platform/TextCase.h"

// How a batch text falls into lines and a command line into words.
namespace vesk::tools {

using platform::splitBatchLines;
using platform::splitBatchWords;

// The line without its leading and trailing blanks.
std::string_view trimBlanks(std::string_view line);

// Upper-case of the letters a to z only; other bytes kept.
using platform::upperCase;

}  // namespace vesk::tools
