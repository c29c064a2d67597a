#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "console/Steps.h"

// What the batch runner reports about a run on a descriptor of its own, one
// event a line, so that the console never has to read the tools' output to
// learn where a step starts and how it ended:
//   step <n> <program|copy> <name>\t<batch line>   once per step, before any runs
//   start <n> <map stem>                         the stem may be empty
//   end <n> <state> <exit status>                 e.g. "end 2 failed exit 1"
//   finish <exit code>
namespace vesk::console {

struct RunEvent {
    enum class Type { Step, Start, End, Finish };
    Type type = Type::Finish;
    int index = 0;  // the step; the exit code for Finish
    StepKind kind = StepKind::Program;
    StepState state = StepState::Waiting;
    std::string name;    // Step: the program's file name, or "COPY"
    std::string line;    // Step: the batch line
    std::string stem;    // Start: the map the program works on, as a path without extension
    std::string status;  // End: "exit 0", "signal 15", "not found", ...
};

// One event as a line, its line feed included. Line breaks and tabs inside
// the texts become blanks, so that an event is always one line.
std::string formatEvent(const RunEvent& event);

// The event a line (without its line feed) holds; nullopt for any other
// line, which a reader skips.
std::optional<RunEvent> parseEvent(std::string_view line);

// Collects events from the chunks a descriptor delivers.
class EventReader {
public:
    // Adds bytes; calls handle for every event they complete.
    template <typename Handle>
    void feed(std::string_view bytes, Handle&& handle) {
        pending_.append(bytes);
        size_t start = 0;
        for (size_t end = pending_.find('\n'); end != std::string::npos;
             end = pending_.find('\n', start)) {
            if (auto event = parseEvent(std::string_view{pending_}.substr(start, end - start)))
                handle(*event);
            start = end + 1;
        }
        pending_.erase(0, start);
    }

private:
    std::string pending_;
};

}  // namespace vesk::console
