#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "platform/InstallLayout.h"

// `vesk compile` and `vesk check`: the window's compile and checks, from the
// command line, on the program's own state.
namespace vesk::cli {

// Where the command line finds the program's files and its batch runner.
struct Environment {
    platform::DataFolders folders;  // decided as at the window's start-up
    std::string runner;             // the batch runner
    std::string searchPath;         // PATH, for the tools' lookup
    bool terminal = false;          // the output is a terminal: progress is drawn
    std::string hostname;
};

// The environment of the executable at executablePath in this process.
Environment currentEnvironment(const std::string& executablePath);

// Runs the command line (the arguments after the program's name); its exit
// code, or nullopt when it asks for the window. Exit codes: 0 when every
// map passed, 1 when one failed or had problems, 2 for bad usage, which
// writes nothing.
std::optional<int> runCommandLine(const std::vector<std::string>& args, const Environment& env,
                                  std::ostream& out, std::ostream& err);

}  // namespace vesk::cli
