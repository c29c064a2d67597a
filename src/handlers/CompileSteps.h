#pragma once

#include <memory>
#include <optional>
#include <string>

#include "handlers/RunConsole.h"

namespace vesk::handlers {

// The run's record as it is begun, before the run starts.
struct RecordStart {
    std::string batch;    // the batch the run starts
    std::string mapFile;  // the map COMPILE wrote it for
    std::string logPath;  // where the run's output is logged
    RunPlan plan = RunPlan::Full;
    std::string fullBatch;  // the batch COMPILE wrote (vesk.bat)
    // What the comparison read of the map; none: the record reads it itself.
    std::shared_ptr<const void> reading;
};

// What the checks before a compile found.
enum class CheckFound {
    Cancelled,  // the user stopped the checks
    Nothing,    // nothing in the way
    Problems,   // problems, for askAboutProblems to show
};

// The user's answer to the problems the checks found.
struct ProblemsAnswer {
    bool compile = false;         // "Compile anyway"
    bool dontCheckAgain = false;  // "Don't check before compiling"
};

// The steps of a compile that the window does: its dialogs, its choices kept
// in the state file, the compile console and the history. The compile
// sequence decides which of them run, and in what order.
class CompileSteps {
public:
    CompileSteps() = default;
    virtual ~CompileSteps() = default;
    CompileSteps(const CompileSteps&) = delete;
    CompileSteps& operator=(const CompileSteps&) = delete;
    CompileSteps(CompileSteps&&) = delete;
    CompileSteps& operator=(CompileSteps&&) = delete;

    // "Compile in a terminal window", as the state file keeps it.
    virtual bool runsInTerminal() = 0;
    // "Check before compiling", as the state file keeps it, and turning it off.
    virtual bool checksBeforeCompiling() = 0;
    virtual void stopCheckingBeforeCompiling() = 0;
    // Runs the checks before a compile, with a way to cancel them.
    virtual CheckFound runChecks() = 0;
    // Shows what the last check found and asks whether to compile anyway.
    virtual ProblemsAnswer askAboutProblems() = 0;
    // The compile console, made on first use.
    virtual RunConsole& mainConsole() = 0;
    // "Compile only what changed" is ticked.
    virtual bool onlyWhatChangedTicked() = 0;
    // The history, which the comparison needs, can be reached.
    virtual bool historyReachable() = 0;
    // "Take a version before compiling" is ticked.
    virtual bool takeVersionBeforeCompiling() = 0;
    // Begins the run's record: its options and the version it compiles.
    virtual void beginRecord(const RecordStart& record) = 0;
    // The version of the map the record begun names; none without one.
    virtual std::optional<int> recordedVersion() = 0;
    // An error with no console of its own (a map of the queue).
    virtual void showError(const std::string& text) = 0;
};

}  // namespace vesk::handlers
