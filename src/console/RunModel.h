#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Output.h"
#include "console/RunEvents.h"
#include "console/Steps.h"

namespace vesk::console {

// One step as the console lists it.
struct StepRow {
    std::string name;
    std::string line;
    StepKind kind = StepKind::Program;
    StepState state = StepState::Waiting;
    std::string status;  // the exit status once it has ended
    std::string stem;    // the map it works on, when it is a program
    std::int64_t startedMs = -1;
    std::int64_t endedMs = -1;
    size_t firstLine = 0;   // the output line its output starts at: the runner's echo of it
    bool leakLine = false;  // its output reported a leak
};

// Where a run found a leak.
struct LeakReport {
    int step = -1;
    std::string pointFile;
    std::optional<LeakPlace> place;
};

// Receives the output lines of a run as a terminal would show them.
class OutputSink {
public:
    virtual ~OutputSink() = default;
    virtual void lineEnded(std::string_view line, LineKind kind) = 0;
};

// A run as the console shows it, built from the runner's events and the
// tools' output; times are milliseconds on any clock the caller keeps.
class RunModel : private LineAssembler::Sink {
public:
    explicit RunModel(OutputSink& sink) : sink_(sink), lines_(*this) {}

    void onEvent(const RunEvent& event, std::int64_t nowMs);
    void onOutput(std::string_view bytes);

    // The run has ended without a finish event (the runner died), or was
    // stopped (stopped: even when the runner reported its end): the running
    // and waiting steps are cancelled.
    void cancel(std::int64_t nowMs, bool stopped = false);

    // The output is over: its last, unfinished line is ended too.
    void endOutput() { lines_.flush(); }

    const std::vector<StepRow>& steps() const { return steps_; }
    int runningStep() const { return running_; }
    // The running step's progress; nullopt when it prints none.
    std::optional<int> progress() const { return progress_; }
    const std::string& currentLine() const { return lines_.current(); }
    size_t lineCount() const { return lineCount_; }
    const std::optional<LeakReport>& leak() const { return leak_; }
    bool finished() const { return finished_; }
    bool cancelled() const { return cancelled_; }
    int exitCode() const { return exitCode_; }
    bool succeeded() const;

    // "Succeeded in 12.3 s", "Failed at hlvis (1.2 s)", "Leak found by hlbsp
    // (4.0 s)", "Cancelled after 3.1 s"; empty while the run goes on.
    std::string summary(std::int64_t startMs, std::int64_t nowMs) const;

private:
    void lineEnded(std::string_view line) override;
    StepRow* row(int index);
    void noteLeak(int index);

    OutputSink& sink_;
    LineAssembler lines_;
    std::vector<StepRow> steps_;
    int running_ = -1;
    std::optional<int> progress_;
    size_t lineCount_ = 0;
    std::optional<LeakReport> leak_;
    // The last lines that ended, as a ring whose strings are reused, so
    // that a flood of output costs no allocation a line.
    std::vector<std::string> recent_;
    size_t recentNext_ = 0;
    bool awaitingEcho_ = false;  // the running step's echo has not come yet
    bool finished_ = false;
    bool cancelled_ = false;
    int exitCode_ = 0;
};

// "12.3 s" below a minute, "2 min 05 s" from there.
std::string elapsedText(std::int64_t ms);

}  // namespace vesk::console
