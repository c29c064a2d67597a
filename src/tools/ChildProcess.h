#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vesk::tools {

// How a command of a batch ended.
struct ExitStatus {
    // Crashed: a Windows program died of an exception; code is its exit
    // code, exception the exception's code.
    enum class Kind { Exited, Signalled, Crashed, NotFound, NotStarted };
    Kind kind = Kind::Exited;
    int code = 0;  // the exit code, or the signal number
    std::uint32_t exception = 0;

    bool succeeded() const { return kind == Kind::Exited && code == 0; }
    // "exit 0", "signal 9", "crashed 0xC0000005", "not found", "not started".
    std::string describe() const;
};

// How a program is started beyond its arguments and folder.
struct ChildOptions {
    // Its standard output and error are pipes whose bytes this process copies
    // to its own as they arrive, instead of our streams themselves. When our
    // output and error are the same file, one pipe serves both, keeping their
    // order.
    bool pipeOutput = false;
    // Its standard input is /dev/null when ours is a terminal (wine gives a
    // program reading a terminal the same slow console as one writing to it).
    bool noTerminalInput = false;
    // With pipeOutput: sees the bytes of the error output (of both when one
    // pipe serves both), in the pieces they arrive in.
    std::function<void(std::string_view bytes)> watchErrors;
    // "NAME=value" entries set in the program's environment.
    std::vector<std::string> environment;
};

// Runs argv[0] (a path) with its arguments in folder, sharing our standard
// streams (see ChildOptions), and waits for it to end. The program starts in
// a process group of its own, which is given the terminal while it runs when
// we hold it. It inherits none of our descriptors beyond the standard three.
// The wait ends when the program does, even while something it started
// still holds its output pipes; orphans handed to us (adoptOrphans()) are
// reaped as they end. A failure to start comes back as NotStarted with
// its reason in error.
ExitStatus runAndWait(const std::vector<std::string>& argv, const std::string& folder,
                      std::string& error, const ChildOptions& options = {});

// From now on what the programs start and leave behind (a child in a
// session of its own, one that forked twice) is handed to this process
// rather than to init, so that a stop finds it; runAndWait() reaps it when
// it ends. False when the system refuses.
bool adoptOrphans();

// From now on SIGHUP, SIGTERM and SIGINT stop the run: the running program's
// process group gets the signal at once, then every process the run started
// gets SIGTERM, a short grace, and SIGKILL; stopSignal() tells the caller to
// go no further. Wine's own processes are left alone.
void stopOnSignals();

// The signal that stopped the run; 0 while none has.
int stopSignal();

// Ends every process the run started and left behind, then this process the
// way the stop signal would have, so that whoever started it sees the
// signal. Returns only when no signal stopped the run.
void endByStopSignal();

}  // namespace vesk::tools
