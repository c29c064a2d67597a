#pragma once

#include <sys/types.h>

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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

    void setStopAtFirstFailure(bool on);
    void setStartGameAfterSuccess(bool on);
    // The Half-Life folder the runner hands the tools as WADROOT (see
    // tools/BatchRunner.h); empty: none.
    void setHalfLifeFolder(std::string folder) { halfLifeFolder_ = std::move(folder); }

    bool running() const { return pid_ > 0; }
    // The runner's process id while it runs; its process group and session
    // have the same id.
    pid_t runnerPid() const { return pid_; }
    const console::RunModel& model() const { return *model_; }
    // Stops the run: SIGTERM to everything it started, SIGKILL after 3 s.
    void stop();
    // Stops the run and closes the window once it has ended.
    void stopAndClose();
    // Sends text to the run as if typed, followed by Enter when asked.
    void type(const std::string& text, bool enter);

signals:
    void started();
    void finished();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void lineEnded(std::string_view line, console::LineKind kind) override;
    void readOutput();
    void readEvents();
    void poll();
    void endRun();
    // Brings the view up to date; whole: with every line it can hold.
    void flushOutput(bool whole = false);
    void updateSteps();
    void showStep(QTreeWidgetItem* item);
    void killSession(int signal);
    void notifyEnd(const std::string& summary);
    std::int64_t nowMs() const { return clock_.elapsed(); }

    Hooks hooks_;
    QTreeWidget* steps_;
    QProgressBar* progress_;
    QPlainTextEdit* output_;
    QCheckBox* stopAtFailure_;
    QCheckBox* startGame_;
    QLabel* summary_;
    QFrame* leakPanel_;
    QLabel* leakText_;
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
    QElapsedTimer clock_;
    pid_t pid_ = -1;
    int master_ = -1;
    int eventFd_ = -1;
    int logFd_ = -1;
    int pidFd_ = -1;          // the runner, as a process descriptor
    pid_t lastSession_ = -1;  // the session of the run being stopped
    std::string logPath_;
    std::string halfLifeFolder_;
    bool stopping_ = false;
    bool closeAfterStop_ = false;
    // The last output lines (a ring indexed by line number), and the lines
    // the view holds: from viewFirst_ up to viewLast_.
    struct Recent {
        std::string text;
        console::LineKind kind = console::LineKind::Plain;
    };
    std::vector<Recent> recent_;
    bool currentShown_ = false;
    size_t viewLast_ = 0;
    size_t viewFirst_ = 0;  // the output line the view's first block shows
};

}  // namespace vesk::app
