#pragma once

#include <array>
#include <span>
#include <string>
#include <vector>

#include "compile/OptionRow.h"
#include "core/Session.h"
#include "platform/ProgramLookup.h"
#include "probe/ToolCache.h"
#include "probe/ToolProbe.h"

// The compile tools as the window would run them: which programs the batch
// would find, what they accept, and the problems that follow for a compile.
namespace vesk::probe {

inline constexpr size_t kToolCount = 4;

// "CSG", "BSP", "VIS", "RAD".
std::string_view toolTitle(size_t tool);
// The option rows of a tool, in the order CSG, BSP, VIS, RAD.
std::span<const compile::OptionRow> toolRows(size_t tool);
// The option a row gives: its text less blanks, "-threads".
std::string optionName(const compile::OptionRow& row);
// Every option the window offers for a tool, once each, with a sample value
// for those that take one.
std::vector<OfferedOption> offeredOptions(size_t tool);

// What the window holds that decides the tool runs.
struct ToolSetup {
    std::string toolsFolder;
    core::ToolNames names{};
    std::array<bool, kToolCount> enabled{};  // the tool's toggle is down
    // The options of each tool that its line would carry.
    std::array<std::vector<std::string>, kToolCount> optionsOn;
};

// The setup of the window of a session.
ToolSetup toolSetup(const core::Session& s);

// Where each tool's program is, as the batch runner will look for it from
// the tools folder.
std::array<platform::BatchProgramLookup, kToolCount> lookUpTools(const std::string& toolsFolder,
                                                                 const core::ToolNames& names,
                                                                 const std::string& searchPath);

// A program to probe: a found tool program whose key the cache does not hold.
struct ProbeJob {
    platform::FoundProgram program;
    ProgramKey key;
    std::vector<OfferedOption> offered;
};
// The probes still to make for the tools of names in toolsFolder, one per
// program; a program that two tools share offers the options of both.
std::vector<ProbeJob> probesToRun(const std::string& toolsFolder, const core::ToolNames& names,
                                  const std::string& searchPath, const CapabilityCache& known);

// The capabilities known for the program a tool finds; nullptr when it finds
// none, or the program has not been probed as it is now.
const Capabilities* knownCapabilities(const platform::BatchProgramLookup& lookup,
                                      const CapabilityCache& known);

// One line per problem of the enabled tools: a program that will not be
// found or cannot run, an option that is on and that the program rejects.
std::vector<std::string> preflightProblems(const ToolSetup& setup, const CapabilityCache& known,
                                           const std::string& searchPath);

// The full report on all four tools: the program found or not, whether it was
// probed and, when its usage could not be read, why; the options it rejects.
std::string toolReport(const ToolSetup& setup, const CapabilityCache& known,
                       const std::string& searchPath);

}  // namespace vesk::probe
