#pragma once

#include <string>
#include <vector>

#include "diag/Limits.h"
#include "diag/ProblemLog.h"
#include "history/Run.h"

// What the history keeps of a run's diagnosis: its problems summed up by
// kind and step, and the map's figures against the engine's limits.
namespace vesk::history {

// The problems of rows, one per kind and step, in the order their first
// line came, each with its count and its first message.
std::vector<RunProblem> problemsOf(const std::vector<diag::ProblemRow>& rows);

// The limits table's rows as the history keeps them.
std::vector<LimitUse> limitsOf(const std::vector<diag::LimitRow>& rows);

// Reads the .bsp at bspPath and gives run its limit figures; a file that
// cannot be read leaves the run without them.
void takeLimits(Run& run, const std::string& bspPath);

}  // namespace vesk::history
