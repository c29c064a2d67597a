#pragma once

#include <sys/types.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "console/RunMarks.h"
#include "console/RunModel.h"

class QCheckBox;
class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSocketNotifier;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk::app {

// The compile console: runs a batch through the batch runner on a
// pseudo-terminal and shows its steps, progress and output as they come, the
// leak a map has, and the outcome. A new run replaces the previous one.
class CompileConsole : public QWidget,
                       private console::OutputSink,
                       private console::RunMarkFilter::Sink {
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
    bool running() const { return pid_ > 0 || draining_; }
    // The runner's process id while it runs; its process group and session
    // have the same id.
    pid_t runnerPid() const { return pid_; }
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
    // Output bytes, logged and handed to the model, and the runner's marks.
    void runOutput(std::string_view bytes) override;
    void runMark(console::RunMark mark) override;
    // Hands the model the events read whose place in the output has been
    // reached; all: every one read.
    void applyEvents(bool all);
    void readEvents();
    // Reads the events in their pipe; they wait there until their mark.
    void readEventPipe();
    void poll();
    void runnerExited();
    // Ends the run once its output is in, or the wait for it is over.
    void finishRun();
    // Brings the view up to date; whole: with every line it can hold.
    void flushOutput(bool whole = false);
    void updateSteps();
    void showStep(QTreeWidgetItem* item);
    void killSession(int signal);
    void notifyEnd(const std::string& summary);
    std::int64_t nowMs() const { return clock_.elapsed(); }

    Hooks hooks_;
    LineHook lineHook_;
    QTreeWidget* steps_;
    QProgressBar* progress_;
    QPlainTextEdit* output_;
    QCheckBox* stopAtFailure_;
    QCheckBox* startGame_;
    QLabel* summary_;
    QFrame* leakPanel_;
    QLabel* leakText_;
    QHBoxLayout* leakButtons_;
    QPushButton* stopButton_;
    QPushButton* runGame_;
    QPushButton* openLog_;
    QLineEdit* input_;
    QHBoxLayout* boxes_;
    QHBoxLayout* buttons_;

    std::unique_ptr<console::RunModel> model_;
    console::EventReader events_;
    QSocketNotifier* outputNotifier_ = nullptr;
    QSocketNotifier* eventNotifier_ = nullptr;
    QSocketNotifier* exitNotifier_ = nullptr;  // the runner has exited
    QTimer pollTimer_;
    QTimer flushTimer_;
    QTimer killTimer_;
    QTimer drainTimer_;  // bounds the wait for output after the runner's exit
    QElapsedTimer clock_;
    pid_t pid_ = -1;
    int master_ = -1;
    int eventFd_ = -1;
    int logFd_ = -1;
    int pidFd_ = -1;        // the runner, as a process descriptor
    std::string treeMark_;  // the mark every process of the run carries
    std::string logPath_;
    std::string halfLifeFolder_;
    bool stopping_ = false;
    bool closeAfterStop_ = false;
    bool draining_ = false;        // the runner has exited; its output is still coming
    bool terminalClosed_ = false;  // every holder of the terminal has closed it
    console::RunMarkFilter marks_;
    std::deque<console::RunEvent> pendingEvents_;  // read, but their output is not all in
    size_t eventMarks_ = 0;                        // the event marks read in the output
    size_t eventsApplied_ = 0;
    bool endSeen_ = false;  // the runner's end mark has been read
    // The last output lines (a ring indexed by line number), and the lines
    // the view holds: from viewFirst_ up to viewLast_.
    struct Recent {
        std::string text;
        console::LineKind kind = console::LineKind::Plain;
    };
    std::vector<Recent> recent_;
    bool currentShown_ = false;
    std::string shownCurrent_;  // the line being written, as the view shows it
    size_t viewLast_ = 0;
    size_t viewFirst_ = 0;  // the output line the view's first block shows
};

}  // namespace vesk::app
