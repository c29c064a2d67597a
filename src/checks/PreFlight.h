#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Session.h"

// The checks run before a compile and on demand: what the batch will need
// from this machine. They never change the batch; they only tell.
namespace vesk::checks {

// What the checks read from the window.
struct CheckSettings {
    std::string mapFile;
    std::string bspFolder;
    std::string toolsFolder;
    std::string halfLifeProgram;
    std::vector<std::string> wadList;
    bool wadListIncluded = false;  // the CSG line carries the WAD list
};

CheckSettings checkSettings(const core::Session& s);

// Checks made elsewhere, joined to ours. Unset: nothing from them.
struct CheckSources {
    // One short line for each problem with the tools.
    std::function<std::vector<std::string>()> toolProblems;
    // The tools' part of the full report.
    std::function<std::string()> toolReport;
};

struct CheckResult {
    std::vector<std::string> problems;  // short, one line each; empty: all well
    std::string report;                 // everything checked, for the Check window
};

// At most this many lines of one kind (missing WADs, missing textures) go
// into the problems; the rest are counted in one line.
inline constexpr std::size_t kProblemLinesPerKind = 10;

CheckResult runChecks(const CheckSettings& settings, const CheckSources& sources = {});

}  // namespace vesk::checks
