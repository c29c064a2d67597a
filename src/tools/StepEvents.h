#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/RunEvents.h"
#include "console/Steps.h"

namespace vesk::tools {

// Tells a watcher where each step of a run starts and how it ends, as the
// events of console/RunEvents.h, and keeps the rules a step ends by: a
// program that left a leak's files beside its map is a leak.
class StepEvents {
public:
    using Emit = std::function<void(std::string_view event)>;

    // emit: where the event lines go; empty sends them nowhere.
    // watchLeaks: look for the files a leak leaves after every program.
    StepEvents(Emit emit, bool watchLeaks);

    // Announces every step of the batch, in order. isStep tells the lines
    // that run a program or COPY.
    void plan(const std::vector<std::string>& lines,
              const std::function<bool(std::string_view)>& isStep);

    // The step a line of the planned batch is; -1 for other lines.
    int stepOf(size_t lineIndex) const;

    void start(int step, const std::string& folder);

    // The state a finished step ends in, reported with its exit status.
    console::StepState end(int step, console::StepState state, const std::string& status);

    // Reports a step that does not run.
    void skip(int step, console::StepState state);

    // Steps never started are reported as state; then the run's exit code.
    void finish(int code, console::StepState state);

private:
    void send(const console::RunEvent& event);

    Emit emit_;
    bool watchLeaks_;
    std::vector<int> stepOfLine_;
    std::vector<std::string> lines_;
    std::vector<bool> reported_;
    std::string stem_;
    console::LeakStamps before_;
};

// An Emit that writes each event whole to the descriptor fd. A reader that
// has gone away is no reason to end the run.
StepEvents::Emit eventsToDescriptor(int fd);

}  // namespace vesk::tools
