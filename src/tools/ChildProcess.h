#pragma once

#include <string>
#include <vector>

namespace vesk::tools {

// How a command of a batch ended.
struct ExitStatus {
    enum class Kind { Exited, Signalled, NotFound, NotStarted };
    Kind kind = Kind::Exited;
    int code = 0;  // the exit code, or the signal number

    bool succeeded() const { return kind == Kind::Exited && code == 0; }
    // "exit 0", "signal 9", "not found", "not started".
    std::string describe() const;
};

// Runs argv[0] (a path) with its arguments in folder, sharing our standard
// streams, and waits for it to end. The program starts in a process group of
// its own, which is given the terminal while it runs when we hold it. It
// inherits none of our descriptors beyond the standard three. A failure to
// start comes back as NotStarted with its reason in error.
ExitStatus runAndWait(const std::vector<std::string>& argv, const std::string& folder,
                      std::string& error);

// From now on SIGHUP, SIGTERM and SIGINT stop the run: the running program's
// whole process group gets the signal (and SIGKILL when it has not ended
// after a short grace), and stopSignal() tells the caller to go no further.
// Without a running program the signal ends this process at once, as it
// would by default.
void stopOnSignals();

// The signal that stopped the run; 0 while none has.
int stopSignal();

// Ends this process the way the stop signal would have, so that whoever
// started it sees the signal. Returns only when no signal stopped the run.
void endByStopSignal();

}  // namespace vesk::tools
