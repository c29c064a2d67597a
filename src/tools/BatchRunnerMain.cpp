// vesk-batch: runs a batch file the way the Windows command interpreter does.
// Usage: vesk-batch [-C folder] file
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <string>

#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"
#include "tools/BatchRunner.h"
#include "tools/ChildProcess.h"

namespace {

int usage() {
    std::cerr << "Usage: vesk-batch [-C folder] file\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = vesk::platform::fs;
    std::string folder = fs::currentDirectory();
    std::string file;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-C" && i + 1 < argc) {
            folder = argv[++i];
        } else if (file.empty() && arg != "-C") {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty())
        return usage();

    if (char* real = ::realpath(folder.c_str(), nullptr); real != nullptr) {
        folder = real;
        std::free(real);
    }
    const bool interactive = ::isatty(STDIN_FILENO) == 1;
    const auto text = fs::readFile(file);
    if (!text) {
        std::cout << "Cannot open batch file " << file << std::endl;
        if (interactive) {
            std::cout << "Press Enter to close this window." << std::endl;
            std::string answer;
            std::getline(std::cin, answer);
        }
        return 1;
    }
    std::cout << "Running " << file << " in " << folder << std::endl;
    // Closing the terminal window (SIGHUP), SIGTERM or Ctrl+C ends the
    // running tool with everything it started, and then this run.
    vesk::tools::stopOnSignals();
    vesk::tools::BatchRunner runner(folder, vesk::platform::searchPathFromEnvironment(), std::cout,
                                    std::cin, interactive);
    const int code = runner.run(*text);
    vesk::tools::endByStopSignal();
    return code;
}
