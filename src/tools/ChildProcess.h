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
// streams, and waits for it to end. A failure to start comes back as
// NotStarted with its reason in error.
ExitStatus runAndWait(const std::vector<std::string>& argv, const std::string& folder,
                      std::string& error);

}  // namespace vesk::tools
