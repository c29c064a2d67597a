#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/RunModel.h"
#include "core/Session.h"
#include "history/Run.h"

// Between the window and the history: what a run is recorded with, and
// putting a recorded run's options back.
namespace vesk::history {

// The tool options of the window (the rows a stored-settings file holds),
// each as that file would hold it.
std::vector<Option> captureOptions(const core::Session& s);

// Writes options into the INI file at path, keeping whatever else it holds,
// exactly as storing the settings would. Throws platform::Error when the
// file cannot be written.
void writeOptions(const std::string& path, const std::vector<Option>& options);

// Puts options back into the window the way loading a stored-settings file
// does, through a scratch file in folder that is removed afterwards.
void restoreOptions(core::Session& s, const std::vector<Option>& options,
                    const std::string& folder);

// The number of the newest copy of mapFile in the version store when it was
// taken at or after the map's last write; nullopt otherwise.
std::optional<int> mapVersion(const core::Session& s, const std::string& mapFile);

// Which of the four tools a step runs, by its program's name against the
// session's tool names; -1 for none of them.
int toolOf(const core::ToolNames& tools, const std::string& program);

// The steps, outcome and total time of a finished run. Times in model are
// on the clock whose reading was startMs when the run started, and endMs
// when it ended.
void takeResult(Run& run, const console::RunModel& model, const core::ToolNames& tools,
                std::int64_t startMs, std::int64_t endMs);

// The size and stamp of the .bsp beside mapFile, when there is one.
void takeBsp(Run& run, const std::string& mapFile);

// What a run is recorded with, noted before it starts: when it started
// (milliseconds since the epoch), the map and its version, the batch's bytes
// and the window's options.
Run beginRun(const core::Session& s, std::string batch, const std::string& mapFile,
             std::int64_t startedMs);
// Completes a run that has ended elapsedMs after it started, on the clock
// model's times are on (which read 0 at the start): its steps, outcome, total
// time and the .bsp it left.
void finishRun(Run& run, const console::RunModel& model, const core::ToolNames& tools,
               std::int64_t elapsedMs);

}  // namespace vesk::history
