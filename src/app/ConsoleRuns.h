#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "checks/PreFlight.h"
#include "handlers/CompileSequence.h"
#include "handlers/CompileSteps.h"

class QAction;
class QWidget;

namespace vesk::core {
struct Session;
}

namespace vesk::app {

class CheckReportWindow;
class CheckRunner;
class CompileConsole;
class CompileHistory;
class CompileQueue;
class OnlyWhatChanged;

// Where COMPILE runs its batch: in the compile console, or in a terminal
// window when the user chooses it. The choice and the console's check boxes
// are kept in the state file, in a section of their own ("vesk"). The order
// of a compile is handlers::CompileSequence's; this is the window's part of
// each step: the check and its dialogs, the consoles, the queue and the
// history.
class ConsoleRuns : public QObject, private handlers::CompileSteps {
    Q_OBJECT

public:
    // runner: the batch runner. owner: the main window; its COMPILE button
    // gets a context-menu choice for the terminal.
    ConsoleRuns(core::Session& session, std::string runner, QWidget* owner, QWidget* compileButton);
    ~ConsoleRuns() override;

    // Runs the batch in the console; false when batches run in a terminal.
    // True without running it when the user cancels at the check.
    bool run(const std::string& batch, const std::string& folder, const std::string& mapFile);

    // Checks made elsewhere (the tools), joined to the map and folder checks.
    void setCheckSources(checks::CheckSources sources) { sources_ = std::move(sources); }
    bool checkBeforeCompile() const;
    void setCheckBeforeCompile(bool on);
    // The Check action: every check, in full, in a window of its own.
    void showCheckReport();
    // Whether the main window may close: yes when no compile runs; during
    // one, the user is asked (when ask is set), and the run is stopped when
    // they agree.
    bool mayClose(bool ask = true);
    // Calls then once no run is going on: at once, or when the run being
    // stopped has ended.
    void afterRun(const std::function<void()>& then);

    bool terminalMode() const;
    void setTerminalMode(bool on);
    CompileConsole* console() const { return console_.get(); }
    // The console's runs as recorded, and the History window.
    CompileHistory* history() const { return history_.get(); }
    // "Compile several maps": the queue's window, made on first use.
    void showQueue();
    CompileQueue* queue() const { return queue_; }
    // "Compile only what changed".
    OnlyWhatChanged* onlyWhatChanged() const { return changed_; }

private:
    std::string stateFile() const;
    // The steps of a compile, for the sequence.
    bool runsInTerminal() override;
    bool checksBeforeCompiling() override;
    void stopCheckingBeforeCompiling() override;
    handlers::CheckFound runChecks() override;
    handlers::ProblemsAnswer askAboutProblems() override;
    handlers::RunConsole& mainConsole() override;
    bool onlyWhatChangedTicked() override;
    bool historyReachable() override;
    bool takeVersionBeforeCompiling() override;
    void beginRecord(const handlers::RecordStart& record) override;
    std::optional<int> recordedVersion() override;
    void showError(const std::string& text) override;
    // Runs the checks off the window's thread; none when cancelled.
    std::optional<checks::CheckResult> check(QWidget* over);
    void showReport(const checks::CheckResult& result, bool overDialog);
    // "Use these names": the tool names go into the state file's keys.
    void useToolNames(const core::ToolNames& names);
    bool confirmStop(const std::string& question);
    // A console with the program's hooks, check boxes and buttons.
    std::unique_ptr<CompileConsole> makeConsole();
    // The sequence's view of a console makeConsole made.
    static handlers::RunConsole& portOf(CompileConsole& console);

    core::Session& session_;
    std::string runner_;
    QWidget* owner_;
    QAction* terminal_;
    std::unique_ptr<CompileHistory> history_;
    std::unique_ptr<CompileConsole> console_;
    checks::CheckSources sources_;
    // What the check before the run found, for the dialog that shows it.
    std::optional<checks::CheckResult> found_;
    CheckReportWindow* report_ = nullptr;
    CompileQueue* queue_ = nullptr;
    CheckRunner* checkRunner_;
    OnlyWhatChanged* changed_;
    handlers::CompileSequence sequence_;
};

}  // namespace vesk::app
