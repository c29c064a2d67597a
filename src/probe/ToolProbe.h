#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ProgramLookup.h"
#include "probe/ToolRun.h"

// Finding out which options a tool program accepts. The usage text it
// prints when run without arguments proposes: an option it lists is taken as
// accepted. A run decides the rest: the tool run with one option alone
// rejects it only when it answers that it does not know it and exits with a
// failure. The text alone never rejects an option.
namespace vesk::probe {

// What identifies one build of a program: its path, size, last-write stamp,
// and the file itself (its inode and change time), so that another file put
// in its place with the same size and stamp is not taken for it.
struct ProgramKey {
    std::string path;
    std::int64_t size = 0;
    std::int64_t stamp = 0;   // nanoseconds since the epoch
    std::int64_t inode = 0;   // 0: not known (an entry of an older cache file)
    std::int64_t change = 0;  // the inode's change time, nanoseconds since the epoch

    bool operator==(const ProgramKey&) const = default;
};

// The key of the file at path; none when it is missing or not a file.
std::optional<ProgramKey> programKey(const std::string& path);

// How the run without arguments went.
enum class Usage {
    Read,        // it ended and listed options
    Missing,     // it ended and listed none
    TimedOut,    // it did not end within the time limit
    Crashed,     // a signal ended it
    NotStarted,  // it could not be started
};

// What became of one option.
enum class Verdict {
    Listed,     // the usage text lists it; no run
    Accepted,   // its own run did not reject it
    Rejected,   // its own run answered that the option is unknown
    Undecided,  // its run timed out, crashed or was not made
};

struct Capabilities {
    ProgramKey key;
    Usage usage = Usage::NotStarted;
    // For a usage not read: how the run ended ("exit 1", "signal 11", the
    // reason it did not start).
    std::string detail;
    std::map<std::string, Verdict> options;  // by option name, "-chart"

    bool rejects(std::string_view option) const;
    // The rejected options in name order.
    std::vector<std::string> rejected() const;
};

// An option as the window offers it: its name and the arguments that follow
// it in a run of its own (a sample value for an option that takes one).
struct OfferedOption {
    std::string name;
    std::vector<std::string> sample;
};

// The options a usage text names: each word that begins with '-' and a
// letter, standing after a blank, the start of a line or an opening bracket.
std::set<std::string> listedOptions(std::string_view usage);

// True when a line of the output says that option is unknown
// ("Unknown option "-x"", any letter case around the option's name).
bool saysUnknown(std::string_view output, std::string_view option);

struct ProbeLimits {
    RunLimits run;
    // Options whose runs would begin after this much time has passed stay
    // undecided, so that a slow tool cannot hold the probe for long.
    std::chrono::milliseconds total{60000};
};

// Probes the program as the batch would start it, in a temporary folder of
// its own that is removed afterwards. None when limits.run.cancel stopped it.
std::optional<Capabilities> probeProgram(const platform::FoundProgram& program,
                                         const ProgramKey& key,
                                         const std::vector<OfferedOption>& offered,
                                         const ProbeLimits& limits);

// "exit 1", "signal 11", "timed out", "cancelled", or the reason it did not start.
std::string describe(const RunResult& result);

}  // namespace vesk::probe
