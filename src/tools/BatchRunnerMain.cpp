// vesk-batch: runs a batch file the way the Windows command interpreter does.
// Usage: vesk-batch [-C folder] [--events fd] [--stop-at-first-failure]
//                   [--half-life folder] file
// --events (or VESK_EVENT_FD) names a descriptor the run reports its steps
// on, for a window that shows the run; --stop-at-first-failure (or
// VESK_STOP_AT_FIRST_FAILURE=1) skips every step after a failure or a leak;
// --half-life (or VESK_HALF_LIFE) names the Half-Life folder, which the
// tools then get as WADROOT unless WADROOT is set already.
#include <fcntl.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

#include "console/RunMarks.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"
#include "tools/BatchRunner.h"
#include "tools/ChildProcess.h"

namespace {

#ifndef VESK_VERSION
#define VESK_VERSION "unknown"
#endif

constexpr const char* kUsage =
    "Usage: vesk-batch [-C folder] [--events fd] [--stop-at-first-failure] [--half-life folder] "
    "file\n";

int usage() {
    std::cerr << kUsage << "Try 'vesk-batch --help' for more information.\n";
    return 2;
}

int help() {
    std::cout
        << kUsage
        << "Runs a batch file line by line, the way the Windows command interpreter does.\n"
           "\n"
           "  -C folder                run in folder instead of the current one\n"
           "  --events fd              report each step's start and end on descriptor fd\n"
           "  --stop-at-first-failure  skip every step after a failure or a leak\n"
           "  --half-life folder       set WADROOT to folder for the tools, unless it is set\n"
           "  -h, --help               print this help and exit\n"
           "      --version            print the version and exit\n";
    return 0;
}

// A descriptor number that is open; -1 otherwise.
int openDescriptor(const char* text) {
    if (text == nullptr || *text == '\0')
        return -1;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    if (*end != '\0' || fd < 0 || fd > INT_MAX || ::fcntl(static_cast<int>(fd), F_GETFD) < 0)
        return -1;
    return static_cast<int>(fd);
}

// Writes a mark to the output of a run that reports events, after what was
// written before it (see console/RunMarks.h).
void writeMark(std::string_view mark) {
    std::cout.flush();
    vesk::platform::fs::writeAll(STDOUT_FILENO, mark);
}

// Sends events to eventFd, each followed by its mark in the output.
vesk::tools::StepEvents::Emit markedEvents(int eventFd) {
    return [send = vesk::tools::eventsToDescriptor(eventFd)](std::string_view event) {
        std::cout.flush();
        send(event);
        writeMark(vesk::console::kEventMark);
    };
}

void markEnd(int eventFd) {
    std::cout.flush();
    if (eventFd >= 0)
        writeMark(vesk::console::kEndMark);
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = vesk::platform::fs;
    std::string folder = fs::currentDirectory();
    std::string file;
    const char* events = std::getenv("VESK_EVENT_FD");
    const char* stopEnv = std::getenv("VESK_STOP_AT_FIRST_FAILURE");
    bool stopAtFirstFailure = stopEnv != nullptr && std::string{stopEnv} == "1";
    const char* halfLifeEnv = std::getenv("VESK_HALF_LIFE");
    std::string halfLife = halfLifeEnv == nullptr ? "" : halfLifeEnv;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h")
            return help();
        if (arg == "--version") {
            std::cout << "vesk-batch " << VESK_VERSION << "\n";
            return 0;
        }
        if (arg == "-C" && i + 1 < argc) {
            folder = argv[++i];
        } else if (arg == "--events" && i + 1 < argc) {
            events = argv[++i];
        } else if (arg == "--half-life" && i + 1 < argc) {
            halfLife = argv[++i];
        } else if (arg == "--stop-at-first-failure") {
            stopAtFirstFailure = true;
        } else if (file.empty() && arg != "-C" && arg != "--events" && arg != "--half-life") {
            file = arg;
        } else {
            return usage();
        }
    }
    if (file.empty())
        return usage();
    const int eventFd = openDescriptor(events);
    if (events != nullptr && *events != '\0' && eventFd < 0) {
        std::cerr << "vesk-batch: no open descriptor " << events << " for the events\n";
        return 2;
    }
    if (eventFd >= 0)
        ::fcntl(eventFd, F_SETFD, FD_CLOEXEC);
    ::unsetenv("VESK_EVENT_FD");  // not for the tools
    ::unsetenv("VESK_HALF_LIFE");

    if (char* real = ::realpath(folder.c_str(), nullptr); real != nullptr) {
        folder = real;
        std::free(real);
    }
    const bool interactive = ::isatty(STDIN_FILENO) == 1;
    const auto text = fs::readFile(file);
    if (!text) {
        std::cout << "Cannot open batch file " << file << std::endl;
        if (eventFd >= 0) {
            vesk::console::RunEvent finish;
            finish.index = 1;
            markedEvents(eventFd)(vesk::console::formatEvent(finish));
            markEnd(eventFd);
        } else if (interactive) {
            std::cout << "Press Enter to close this window." << std::endl;
            std::string answer;
            std::getline(std::cin, answer);
        }
        return 1;
    }
    std::cout << "Running " << file << " in " << folder << std::endl;
    // Closing the terminal window (SIGHUP), SIGTERM or Ctrl+C ends the
    // running tool with everything it started, wherever it went, and then
    // this run.
    vesk::tools::adoptOrphans();
    vesk::tools::stopOnSignals();
    vesk::tools::BatchRunner::Options options;
    if (eventFd >= 0)
        options.events = markedEvents(eventFd);
    options.stopAtFirstFailure = stopAtFirstFailure;
    options.halfLifeFolder = halfLife;
    vesk::tools::BatchRunner runner(folder, vesk::platform::searchPathFromEnvironment(), std::cout,
                                    std::cin, interactive, std::move(options));
    const int code = runner.run(*text);
    markEnd(eventFd);
    vesk::tools::endByStopSignal();
    return code;
}
