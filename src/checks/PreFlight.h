#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checks/WadConfig.h"
#include "core/Session.h"
#include "platform/WindowsPrograms.h"

// The checks run before a compile and on demand: what the batch will need
// from this machine, judged by the tools' own rules. They never change the
// batch; they only tell.
namespace vesk::checks {

// What the checks read from the window and the environment.
struct CheckSettings {
    std::string mapFile;
    std::string bspFolder;
    std::string toolsFolder;
    std::string halfLifeProgram;
    std::vector<std::string> wadList;
    bool wadListIncluded = false;  // the CSG line carries the WAD list
    WadConfigChoice csgWadConfig;  // the CSG line's -wadconfig and -wadcfgfile
    core::ToolNames toolNames = core::defaultToolNames();
    std::string searchPath;              // PATH, for the tool programs
    std::optional<std::string> wadRoot;  // WADROOT in our environment, when set
    platform::WineDrives drives;         // the wine prefix's drives
};

CheckSettings checkSettings(const core::Session& s);

// Checks made elsewhere, joined to ours. Unset: nothing from them.
struct CheckSources {
    // One short line for each problem with the tools.
    std::function<std::vector<std::string>()> toolProblems;
    // The tools' part of the full report.
    std::function<std::string()> toolReport;
};

// One section of the full report: a table with a title.
struct ReportTable {
    std::string title;  // "Tools", "WADs", "Textures", "Folders"
    std::vector<std::string> columns;
    std::vector<std::vector<std::string>> rows;
};

struct CheckResult {
    // Every problem, one line each: first what stops the compile (the map,
    // the tools, the WADs), then textures in no WAD, most faces first.
    std::vector<std::string> problems;
    // How many of the problems are textures in no WAD (the last ones), and
    // their faces.
    std::size_t missingTextures = 0;
    std::uint64_t missingFaces = 0;
    std::vector<ReportTable> sections;
    std::string report;  // everything checked, as text
    // The names of the tools that the tools folder holds when it lacks those
    // the batch runs; "Use these names" stores them.
    std::optional<core::ToolNames> toolNamesHere;
};

// The WADROOT the tools will get: ours when set, else the Half-Life folder,
// which the batch runner then sets (see tools/BatchRunner.h). Empty: none.
std::string wadRootForTools(const CheckSettings& settings);

// The lines the dialog before a compile shows: every problem that stops the
// compile, then the textures with the most faces, then one line for the
// rest and the totals ("99 textures on 10,397 faces are in no WAD ...").
std::vector<std::string> dialogLines(const CheckResult& result, std::size_t textureLines = 10);

// 10397 -> "10,397".
std::string withThousands(std::uint64_t count);

CheckResult runChecks(const CheckSettings& settings, const CheckSources& sources = {});

}  // namespace vesk::checks
