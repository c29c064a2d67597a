#pragma once

#include <functional>
#include <memory>
#include <string>

namespace vesk::handlers {

// What a compile runs: the batch COMPILE wrote, or one of the smaller
// batches "Compile only what changed" writes beside it.
enum class RunPlan { Full, EntitiesOnly, CopyOnly };

// The plan the user took after the comparison with the last compile.
struct PlanChoice {
    RunPlan plan = RunPlan::Full;
    std::string note;  // what the console says of the plan; empty: nothing
    // The map as the comparison read it, handed on to the run's record as it
    // came; none when it was not read.
    std::shared_ptr<const void> reading;
};

// A run as the console starts it.
struct ConsoleStart {
    std::string batch;           // the batch file the runner runs
    std::string folder;          // its working folder
    std::string logPath;         // where the output is logged
    std::string mapName;         // the map's file name, for the title
    std::string mapFile;         // the map COMPILE wrote the batch for
    std::string mapAsCompiled;   // the version of it the run compiles; empty: none
    std::string halfLifeFolder;  // handed to the tools as WADROOT; empty: none
};

// A compile console as the compile sequence sees it: the window that runs a
// batch, shows its output and says what went wrong.
class RunConsole {
public:
    RunConsole() = default;
    virtual ~RunConsole() = default;
    RunConsole(const RunConsole&) = delete;
    RunConsole& operator=(const RunConsole&) = delete;
    RunConsole(RunConsole&&) = delete;
    RunConsole& operator=(RunConsole&&) = delete;

    // True from a run's start until its output is all in.
    virtual bool running() const = 0;
    // An error box over the console.
    virtual void showError(const std::string& text) = 0;
    // Starts a run; false, with the reason in the console, when it cannot.
    virtual bool start(const ConsoleStart& run) = 0;
    // A line under the run's summary, now and again once the run has ended
    // (the summary at the end takes the notes' place).
    virtual void addNote(const std::string& text) = 0;
    virtual void addNoteAtEnd(const std::string& text) = 0;
    // Shows the console in front of the other windows.
    virtual void bringToFront() = 0;
    // Compares the map (mapFile, the bytes of the batch COMPILE wrote and the
    // tools in toolsFolder) with the last compile off the window's thread,
    // asks the user when there is a choice, and calls then with the plan
    // taken; never when the console has gone meanwhile.
    virtual void choosePlan(const std::string& mapFile, const std::string& batch,
                            const std::string& toolsFolder,
                            std::function<void(const PlanChoice&)> then) = 0;
};

}  // namespace vesk::handlers
