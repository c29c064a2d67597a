#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/RunModel.h"
#include "diag/BspReader.h"

// How close a compiled map is to the engine's limits: one row per limit, with
// the figures the compile tools enforce and, where an older engine stops
// lower, that figure too.
namespace vesk::diag {

struct LimitRow {
    std::string_view name;  // "clipnodes", "texture data"
    std::uint64_t used = 0;
    std::uint64_t limit = 0;
    std::uint64_t older = 0;  // the older engines' lower figure; 0: the same
};

// The rows of a map's counts, in the order the table shows them.
std::vector<LimitRow> limitRows(const BspCounts& counts);

// The names of the rows, in the same order (for a chart's choices).
std::vector<std::string_view> limitNames();

enum class LimitLevel { Fine, Near, Over };  // green, amber from 80 %, red from 95 %
LimitLevel levelOf(std::uint64_t used, std::uint64_t limit);

// The share of the limit in use, in percent (may pass 100).
double percentOf(std::uint64_t used, std::uint64_t limit);

// The table as text for a terminal: name, used, limit, percent, a bar of
// '#' over 20 places, and the older engines' figure when there is one,
// marked when the map passes it.
std::string limitsText(const std::vector<LimitRow>& rows);

// Whether a program (a path or a file name, any case, with or without .exe)
// is a BSP tool: hlbsp, sdHLBSP, hlbsp_x64 and the like.
bool isBspProgram(std::string_view program);

// The .bsp that the last BSP step that worked wrote: its map stem with
// ".bsp"; empty when no BSP step worked.
std::string compiledBsp(const std::vector<console::StepRow>& steps);

// The limits of a compiled map as text: a heading naming the file, then the
// table; or a line saying why the file cannot be read.
std::string limitsReport(const std::string& bspPath);

}  // namespace vesk::diag
