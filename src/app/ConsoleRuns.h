#pragma once

#include <QObject>
#include <memory>
#include <string>

class QAction;
class QWidget;

namespace vesk::core {
struct Session;
}

namespace vesk::app {

class CompileConsole;

// Where COMPILE runs its batch: in the compile console, or in a terminal
// window as before. The choice and the console's check boxes are kept in the
// state file, in a section of their own ("vesk").
class ConsoleRuns : public QObject {
    Q_OBJECT

public:
    // runner: the batch runner. owner: the main window; its COMPILE button
    // gets a context-menu choice for the terminal.
    ConsoleRuns(core::Session& session, std::string runner, QWidget* owner, QWidget* compileButton);
    ~ConsoleRuns() override;

    // Runs the batch in the console; false when batches run in a terminal.
    bool run(const std::string& batch, const std::string& folder, const std::string& mapFile);

    // Whether the main window may close: yes when no compile runs; during
    // one, the user is asked, and the run is stopped when they agree.
    bool mayClose();

    bool terminalMode() const;
    void setTerminalMode(bool on);
    CompileConsole* console() const { return console_.get(); }

private:
    std::string stateFile() const;
    bool confirmStop(const std::string& question);

    core::Session& session_;
    std::string runner_;
    QWidget* owner_;
    QAction* terminal_;
    std::unique_ptr<CompileConsole> console_;
};

}  // namespace vesk::app
