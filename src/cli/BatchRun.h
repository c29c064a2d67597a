#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "console/RunModel.h"

namespace vesk::cli {

// What one run starts: the batch runner on a batch, in the tools folder, its
// output logged to a file. The Half-Life folder, when not empty, becomes the
// tools' WADROOT unless the user set one, as in the window's runs.
struct BatchRunSetup {
    std::string runner;
    std::string batch;
    std::string folder;
    std::string log;
    bool stopAtFirstFailure = true;
    std::string halfLifeFolder;
};

// One batch run through the batch runner without a window: the runner's
// output goes to a pipe and its step events to another, and the console's
// rules (steps, leaks, "nothing to copy", the outcome) read them. The runner
// gets a session of its own and no terminal, so runs side by side never
// share one; a stop reaches it through stopAllRuns().
class BatchRun : private console::OutputSink {
public:
    // Called on the run's thread when a step has ended, and with the running
    // step's progress as output comes.
    struct Watch {
        std::function<void(const console::StepRow&)> stepEnded;
        std::function<void()> output;
    };

    BatchRun();
    BatchRun(const BatchRun&) = delete;
    BatchRun& operator=(const BatchRun&) = delete;
    ~BatchRun() override;

    // Runs to the end. False when the run could not start; error says why.
    bool run(const BatchRunSetup& setup, const Watch& watch, std::string& error);

    const console::RunModel& model() const { return model_; }
    // Milliseconds from the start to the end of the run (or to now).
    std::int64_t elapsedMs() const;
    // The summary the console shows at the end.
    std::string summary() const;
    // The last lines of output, oldest first.
    std::vector<std::string> lastLines() const;
    // Whether the runner ended before it reported the end of the batch.
    bool unfinished() const { return unfinished_; }

private:
    void lineEnded(std::string_view line, console::LineKind kind) override;
    void pump(int output, int events, std::FILE* log, pid_t pid, const Watch& watch);
    // Gives the model the output held back: all of it, or up to the next
    // echo of a command whose start has not been read yet.
    void feedOutput(bool all);
    void takeEvent(const console::RunEvent& e, const Watch& watch);

    console::RunModel model_;
    console::EventReader events_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point end_;
    bool ended_ = false;
    bool unfinished_ = false;
    bool stopped_ = false;
    std::vector<std::string> recent_;
    // The output and the events come on two pipes, so a read may find a
    // step's output beside the events that come before it. The runner shows
    // each command ("\n<folder>>line") before it starts it: output is held
    // back at such an echo until the start of its step is read.
    std::string pending_;
    std::string echoMark_;
    int echoesStarted_ = 0;  // echoes the output may pass
};

// From now on SIGINT, SIGTERM and SIGHUP stop every run: each runner gets
// SIGTERM (it ends its tool and everything that started) and no new run
// starts.
void stopRunsOnSignals();
// Whether a signal has stopped the runs.
bool runsStopped();

}  // namespace vesk::cli
