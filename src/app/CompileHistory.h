#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>

#include "changes/PlanDecision.h"
#include "history/Recorder.h"

class QCheckBox;
class QWidget;

namespace vesk::core {
struct Session;
}

namespace vesk::app {

class CompileConsole;
class HistoryWindow;

// Records every run of the compile console in the history beside the state
// file, and opens the History window. The console gets a "History…" button
// and the check box "Take a version before compiling", kept in the state
// file's own section. The history is opened, written and read on the
// recorder's thread only; the console says when a run waits for the history
// or could not be recorded.
class CompileHistory : public QObject {
    Q_OBJECT

public:
    // compile presses COMPILE on the main window.
    CompileHistory(core::Session& session, std::function<void()> compile,
                   QObject* parent = nullptr);
    ~CompileHistory() override;

    // Puts the button and check box on the console and follows its runs.
    void attach(CompileConsole& console);
    // "Take a version before compiling" is ticked on the console.
    bool takeVersion() const;
    // Called when a batch is about to start in the console, after the
    // version was taken when asked for: notes what the run is recorded with:
    // the plan it runs, the batch COMPILE wrote (fullBatch, the path of
    // vesk.bat) and the map as the comparison read it. Without a snapshot,
    // the map is read on a thread of its own as the run starts.
    void beforeRun(const std::string& batch, const std::string& mapFile, const std::string& logPath,
                   history::Plan plan = history::Plan::Full, const std::string& fullBatch = {},
                   const std::shared_ptr<const changes::MapSnapshot>& snapshot = nullptr);

    // The version of the map the run about to start compiles, as beforeRun
    // found it; none without one.
    std::optional<int> pendingVersion() const;

    // Opens the History window (or brings it to the front).
    void showWindow();
    HistoryWindow* window() const;
    // The history's thread, started on first use; nullptr when there is no
    // program folder.
    history::Recorder* recorder();
    // Returns once the runs that have ended are in the history (or will not
    // be), and what the recorder said of them has been shown.
    void waitForRecords();

private:
    void runStarted();
    void runFinished();
    void recorded(const std::string& error);
    void note(const std::string& text);
    void warn(const std::string& text);
    void remember(bool on);
    std::string stateFile() const;

    core::Session& session_;
    std::function<void()> compile_;
    // Writes the runs on a thread of its own: the end of a run never waits
    // on the disk.
    std::unique_ptr<history::Recorder> recorder_;
    // Set while this goes: what the recorder says then goes to stderr.
    std::atomic<bool> closing_{false};
    // What opening the history said (a damaged file set aside).
    std::string notice_;
    QPointer<CompileConsole> console_;
    QPointer<HistoryWindow> window_;
    QCheckBox* takeVersion_ = nullptr;
    // The run being recorded: noted before it starts, completed at its end.
    std::optional<history::Run> pending_;
    // The map and tools as the run started, read off the window's thread.
    std::shared_future<changes::MapSnapshot> snapshot_;
    std::string logPath_;
    bool running_ = false;
    QElapsedTimer clock_;
};

}  // namespace vesk::app
