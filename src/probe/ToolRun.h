#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

// One run of an outside program with bounds on everything it may take: no
// input, a time limit, a cap on the output kept.
namespace vesk::probe {

struct RunLimits {
    std::chrono::milliseconds time{5000};
    std::size_t outputBytes = 256 * 1024;       // output beyond this is read and dropped
    const std::atomic<bool>* cancel = nullptr;  // when set and true, the run ends at once
};

struct RunResult {
    enum class End { Exited, Signalled, TimedOut, Cancelled, NotStarted };
    End end = End::NotStarted;
    int code = 0;        // the exit code, or the signal number
    std::string output;  // standard output and error as they came, cut at the limit
    std::string error;   // why the program did not start
};

// Runs argv[0] (a path) with its arguments in folder, standard input from
// /dev/null, standard output and error into one pipe. Waits for the program
// itself, not for anything it left running that still holds the pipe. On
// timeout or cancel the program is killed; when the run is over, so is
// every process it started (platform/ProcessTree.h), wherever it went.
RunResult runBounded(const std::vector<std::string>& argv, const std::string& folder,
                     const RunLimits& limits);

}  // namespace vesk::probe
