#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace vesk::app {

class CompileConsole;

// "Compile several maps": a list of maps compiled in turn with the main
// window's options, each in a compile console of its own. A row shows its
// map, its state (waiting, running, then the result) and its time;
// selecting a row shows that map's run. Stop ends the running map and
// leaves the rest waiting; a failed map stops the queue only when asked to.
class CompileQueue : public QWidget {
    Q_OBJECT

public:
    struct Hooks {
        // A console for one map's run.
        std::function<std::unique_ptr<CompileConsole>()> makeConsole;
        // Starts the compile of a map in console; false when it did not start.
        std::function<bool(const std::string& map, CompileConsole& console)> compile;
        // The maps to add, chosen by the user; empty when cancelled.
        std::function<std::vector<std::string>()> pickMaps;
    };

    explicit CompileQueue(Hooks hooks, QWidget* parent = nullptr);
    ~CompileQueue() override;

    void addMaps(const std::vector<std::string>& maps);
    void setMapPicker(std::function<std::vector<std::string>()> pick) {
        hooks_.pickMaps = std::move(pick);
    }
    // Compiles every waiting map in turn; when none waits, every map again.
    void compileAll();
    // Ends the running map; the rest stay waiting.
    void stop();
    bool running() const { return running_; }
    // The console of a map's run; nullptr before it has run.
    CompileConsole* consoleOf(int row) const;

private:
    enum class State { Waiting, Running, Ended };
    struct Entry {
        std::string map;
        State state = State::Waiting;
        std::unique_ptr<CompileConsole> console;
    };

    void startNext();
    void ended(CompileConsole* console);
    void move(int by);
    void removeSelected();
    void showRow(QTreeWidgetItem* item);
    void updateRow(int row);
    void updateButtons();

    Hooks hooks_;
    QTreeWidget* list_;
    QPushButton* add_;
    QPushButton* remove_;
    QPushButton* up_;
    QPushButton* down_;
    QPushButton* compile_;
    QPushButton* stop_;
    QCheckBox* stopAtFailed_;
    std::vector<Entry> entries_;
    bool running_ = false;
    bool stopping_ = false;
};

}  // namespace vesk::app
