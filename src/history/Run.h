#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What the compile history keeps of one run of the console.
namespace vesk::history {

// How a run ended.
enum class Outcome { Success, Failed, Leak, Cancelled };

// "success", "failed", "leak", "cancelled": the words the database holds.
std::string_view outcomeWord(Outcome outcome);
std::optional<Outcome> outcomeFromWord(std::string_view word);

// What a run compiled: the whole map, only the entities of the .bsp of an
// earlier compile (CSG -onlyents), or nothing, the .bsp of an earlier
// compile being copied again.
enum class Plan { Full, EntitiesOnly, CopyOnly };

// "full", "entities", "copy": the words the database holds.
std::string_view planWord(Plan plan);
std::optional<Plan> planFromWord(std::string_view word);
// "Full compile", "Entities only", "Copy only": as the History window shows it.
std::string_view planText(Plan plan);

// The four compile tools, in the order they run; a step that is none of
// them (a COPY, another program) has no tool.
inline constexpr int kToolCount = 4;
inline constexpr const char* kToolNames[kToolCount] = {"CSG", "BSP", "VIS", "RAD"};

struct Step {
    std::string name;   // the program, as the console lists it
    std::string line;   // the command line
    std::string state;  // the console's state text: "done", "failed", ...
    std::string exitStatus;
    std::int64_t startMs = -1;  // from the start of the run; -1: it never started
    std::int64_t durationMs = 0;
    int tool = -1;  // 0 to 3 for CSG, BSP, VIS, RAD; -1 for anything else
};

// One option row: its place in the schema, its name ("qrad bounce") and
// its value as a stored-settings file holds it.
struct Option {
    int row = 0;
    std::string name;
    std::string value;
};

// The problems of one kind that one step of a run reported: how many, and
// the first of them.
struct RunProblem {
    std::string kind;  // the problem table's kind, or the message with its numbers as '#'
    bool error = false;
    int step = -1;  // the 0-based step whose output held it; -1: none
    std::int64_t count = 0;
    std::string firstLine;        // the first such problem's message
    std::int64_t lineNumber = 0;  // its line in the run's output, from 0
};

// What the map used of one of the engine's limits after the run's BSP step.
struct LimitUse {
    std::string name;  // "clipnodes"
    std::int64_t used = 0;
    std::int64_t max = 0;
};

struct Run {
    std::int64_t id = 0;         // given by the database
    std::int64_t startedMs = 0;  // wall clock, milliseconds since the epoch
    std::string map;
    std::optional<int> version;  // the version-control copy of the map it compiled
    std::string batch;
    std::vector<Option> options;
    std::vector<Step> steps;
    Outcome outcome = Outcome::Success;
    int failedStep = -1;  // the 0-based step that failed or leaked; -1: none
    std::int64_t totalMs = 0;
    std::optional<std::int64_t> bspSize;
    std::optional<std::int64_t> bspStamp;  // nanoseconds since the epoch
    // Whether the run's problems were kept: false for the runs recorded
    // before they were, whose problems are unknown rather than none.
    bool diagnosed = false;
    std::vector<RunProblem> problems;
    std::vector<LimitUse> limits;  // none when no BSP step worked
    Plan plan = Plan::Full;
    // The batch COMPILE wrote (vesk.bat), whose tool lines the .bsp answers
    // to; batch is what ran, which differs for an entities-only run.
    std::string fullBatch;
    // The files the tools read besides the map, each with its size and
    // stamp (see changes::stampText).
    std::string inputs;
    // The map as the run read it, and its hash. A successful run keeps a
    // packed copy in the history; mapText is only filled on the way in.
    std::string mapText;
    std::string mapHash;
    bool keepsMap = false;  // read back: the history holds a copy of the map
};

// A run as the history's table lists it: no batch, options or log.
struct RunSummary {
    std::int64_t id = 0;
    std::int64_t startedMs = 0;
    std::string map;
    std::optional<int> version;
    Outcome outcome = Outcome::Success;
    int failedStep = -1;
    std::int64_t totalMs = 0;
    // Each tool's time, the sum of its steps; -1 when it did not run.
    std::int64_t toolMs[kToolCount] = {-1, -1, -1, -1};
    Plan plan = Plan::Full;
};

// "Succeeded", "Failed at step 3", "Leak at step 2", "Cancelled".
std::string outcomeText(Outcome outcome, int failedStep);

// An option whose value differs between two runs.
struct OptionChange {
    int row = 0;
    std::string name;
    std::string before;
    std::string after;
};

// The options of after that differ from before, in row order. A row only
// one of them holds counts as changed, with the other side empty.
std::vector<OptionChange> changedOptions(const std::vector<Option>& before,
                                         const std::vector<Option>& after);

// For each problem of now, whether it is new since before: no problem of
// its kind came from the same tool (or, for a step that is no tool, the same
// program) in before. All false when there is nothing to compare with: no
// run before, or one whose problems were not kept.
std::vector<bool> newProblems(const std::optional<Run>& before, const Run& now);

}  // namespace vesk::history
