#pragma once

#include <functional>
#include <string>

#include "core/Session.h"
#include "handlers/CompileSteps.h"
#include "handlers/RunConsole.h"

namespace vesk::handlers {

// The order of a compile once COMPILE has written its batch: the checks
// before compiling and the user's answer, the terminal or the compile
// console, "Compile only what changed" and its plan, the version taken
// before compiling, the run's record, then the run. The window's part of
// each step is behind CompileSteps and RunConsole; the batch COMPILE wrote
// is never changed.
class CompileSequence {
public:
    CompileSequence(core::Session& session, CompileSteps& steps);

    // Session::runBatch: runs the batch in the compile console; false when
    // batches run in a terminal, which the launcher then opens. True without
    // running it when the user cancels at the check.
    bool run(const std::string& batch, const std::string& folder, const std::string& mapFile);

    // The queue's COMPILE of one map, with the window's options, into
    // console: the map field is put back afterwards, and the run goes there
    // without the questions a click asks (the check, the terminal). True
    // when the run is going.
    bool compileQueued(const std::string& map, RunConsole& console);

    // "Compile again": calls press (which presses COMPILE) with the full
    // plan, whatever "Compile only what changed" says.
    void compileInFull(const std::function<void()>& press);

private:
    // The check before a run; false: the user cancelled.
    bool preFlight();
    // Starts the batch in console; with "Compile only what changed" on,
    // after the comparison and the choice.
    void startIn(RunConsole& console, const std::string& batch, const std::string& folder,
                 const std::string& mapFile);
    // Why the comparison stands aside for this compile; empty when it runs.
    std::string whyFullOnly() const;
    // Starts the plan taken: the batch COMPILE wrote, or a batch of its own
    // beside it (vesk-onlyents.bat, vesk-copy.bat).
    void launch(RunConsole& console, const std::string& fullBatch, const std::string& folder,
                const std::string& mapFile, const PlanChoice& choice);

    core::Session& session_;
    CompileSteps& steps_;
    RunConsole* queued_ = nullptr;  // where the batch being written goes
    // The batches of the other plans, built with vesk.bat from the window.
    std::string onlyentsBatch_;
    std::string copyBatch_;
    bool fullOnce_ = false;  // "Compile again": the full plan, whatever the box says
};

}  // namespace vesk::handlers
