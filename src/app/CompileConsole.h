#pragma once

#include <sys/types.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "console/PtyProcess.h"
#include "console/RunFeed.h"
#include "console/RunModel.h"

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk::app {

class LeakPanel;
class OutputView;

// The compile console: runs a batch through the batch runner on a
// pseudo-terminal and shows its steps, progress and output as they come, the
// leak a map has, and the outcome. A new run replaces the previous one.
class CompileConsole : public QWidget, private console::OutputSink {
    Q_OBJECT

public:
    // What the console asks of the rest of the program.
    struct Hooks {
        std::function<void()> runGame;                            // the HALF-LIFE action
        std::function<void(const std::string&)> openDocument;     // a file or folder
        std::function<bool()> confirmClose;                       // during a run; true: stop it
        std::function<void(bool stop, bool startGame)> remember;  // the check boxes changed
    };

    explicit CompileConsole(Hooks hooks, QWidget* parent = nullptr);
    ~CompileConsole() override;

    // Starts runner on batch in folder; the output is logged to logPath.
    // mapName is shown in the title. False, with the reason in the summary,
    // when the run cannot start.
    bool start(const std::string& runner, const std::string& batch, const std::string& folder,
               const std::string& logPath, const std::string& mapName);

    void setRememberHook(std::function<void(bool stop, bool startGame)> remember) {
        hooks_.remember = std::move(remember);
    }
    // Room for the features that build on the console: a button goes to the
    // row of buttons at the bottom, a check box to the row of check boxes.
    void addButton(QWidget* button);
    void addCheckBox(QCheckBox* box);

    // A line under the run's summary from a feature that follows the run,
    // such as the history saying the run was not recorded.
    void addNote(const std::string& text);
    // What the diagnosis adds to the console: a hook for every output line
    // that ends (its number from 0), a panel
    // below the output, a note in a step's "Problems" column, and scrolling
    // the output to a line.
    using LineHook = std::function<void(size_t line, std::string_view text)>;
    void setLineHook(LineHook hook) { lineHook_ = std::move(hook); }
    void addBelowOutput(QWidget* panel);
    void addLeakButton(QWidget* button);
    void setStepNote(int step, const QString& note);
    // False when the line has scrolled out of what the view holds.
    bool showLine(size_t line);

    void setStopAtFirstFailure(bool on);
    void setStartGameAfterSuccess(bool on);
    // The Half-Life folder the runner hands the tools as WADROOT (see
    // tools/BatchRunner.h); empty: none.
    void setHalfLifeFolder(std::string folder) { halfLifeFolder_ = std::move(folder); }

    // True from the start until the run has ended and its output is all in.
    bool running() const { return process_.pid() > 0 || draining_; }
    // The runner's process id while it runs; its process group and session
    // have the same id.
    pid_t runnerPid() const { return process_.pid(); }
    const console::RunModel& model() const { return *model_; }
    // Stops the run: SIGTERM to everything it started, wherever it went
    // (never wine's own processes), SIGKILL after 3 s.
    void stop();
    // Stops the run and closes the window once it has ended.
    void stopAndClose();
    // Sends text to the run as if typed, followed by Enter when asked.
    void type(const std::string& text, bool enter) const;

signals:
    void started();
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void lineEnded(std::string_view line, console::LineKind kind) override;
    void readOutput();
    // Reads the output, then the events whose place in it has been reached.
    void readEvents();
    void poll();
    void runnerExited();
    // Ends the run once its output is in, or the wait for it is over.
    void finishRun();
    // Brings the view up to date; whole: with every line it can hold.
    void flushOutput(bool whole = false);
    void updateSteps();
    void showStep(QTreeWidgetItem* item);
    void killSession(int signal);
    std::int64_t nowMs() const { return clock_.elapsed(); }

    Hooks hooks_;
    LineHook lineHook_;
    QTreeWidget* steps_;
    QProgressBar* progress_;
    OutputView* output_;
    QCheckBox* stopAtFailure_;
    QCheckBox* startGame_;
    QLabel* summary_;
    LeakPanel* leakPanel_;
    QPushButton* stopButton_;
    QPushButton* runGame_;
    QPushButton* openLog_;
    QLineEdit* input_;
    QHBoxLayout* boxes_;
    QHBoxLayout* buttons_;

    std::unique_ptr<console::RunModel> model_;
    QSocketNotifier* outputNotifier_ = nullptr;
    QSocketNotifier* eventNotifier_ = nullptr;
    QSocketNotifier* exitNotifier_ = nullptr;  // the runner has exited
    QTimer pollTimer_;
    QTimer flushTimer_;
    QTimer killTimer_;
    QTimer drainTimer_;  // bounds the wait for output after the runner's exit
    QElapsedTimer clock_;
    console::PtyProcess process_;             // the runner
    std::unique_ptr<console::RunFeed> feed_;  // while the run's output comes
    std::string logPath_;
    std::string halfLifeFolder_;
    bool stopping_ = false;
    bool closeAfterStop_ = false;
    bool draining_ = false;        // the runner has exited; its output is still coming
    bool terminalClosed_ = false;  // every holder of the terminal has closed it
};

}  // namespace vesk::app
