#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/RunLogPage.h"
#include "history/Recorder.h"

class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace vesk::app {

class RunProblemsPage;
class RunTableModel;
class ToolTimesChart;

// The compile history: every recorded run, newest first, a chart of the tool
// times of a map's last runs or of one of its limits, and the selected run's
// steps, problems (those new since the run before marked), log and changed
// options, with the actions that bring its options back. Everything it shows
// is read on the history's thread: the window never waits on the disk, on a
// long log, or on another program holding the history.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const history::Run&)> restore;       // "Restore these options"
        std::function<void(const history::Run&)> saveAs;        // "Save as settings…"
        std::function<void(const history::Run&)> compileAgain;  // "Compile again"
        std::function<std::string()> currentMap;                // the map the window names
        std::function<void(const std::string&)> openDocument;   // a log, in the editor
    };

    // How many runs of a map the chart shows.
    static constexpr std::size_t kChartRuns = 30;
    // How much of a log the window shows at first: its last part.
    static constexpr std::int64_t kLogTail = RunLogPage::kLogTail;

    HistoryWindow(history::Recorder& recorder, Actions actions, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads the runs again, keeping the selection when it is still there.
    void reload();
    // A line above the table: what went wrong with the history, if anything.
    void setNotice(const std::string& text);
    // Selects a run of the table; false when the table does not show it.
    bool selectRun(std::int64_t id);
    std::optional<std::int64_t> selectedRun() const;
    QChart* chart() const;
    // What the chart shows: "Tool times", or one limit by its name.
    QComboBox* chartChoice() const { return chartChoice_; }
    QTreeWidget* problems() const;
    // True while a read of the history is under way.
    bool reading() const { return reads_ > 0; }

private:
    struct RunDetails;
    // Runs read on the history's thread, then show with what it returned on
    // the window's thread, if the window is still there.
    template <class Result>
    void ask(std::function<Result(history::Repository&)> read, std::function<void(Result&)> show);
    void showRun(std::optional<std::int64_t> id);
    void showDetails(RunDetails& details);
    void loadLog(std::int64_t id, bool whole);
    void openLogInEditor();
    // Draws the chart of map, reading the history when the table does not
    // hold what it shows.
    void drawChart(const std::string& map);
    void act(const std::function<void(const history::Run&)>& action);

    history::Recorder& recorder_;
    Actions actions_;
    QLabel* notice_;
    QCheckBox* onlyThisMap_;
    QTableView* table_;
    RunTableModel* model_;
    ToolTimesChart* chart_;
    QComboBox* chartChoice_;
    std::string chartMap_;        // the map the chart is of
    std::uint64_t charting_ = 0;  // the last chart asked for
    QLabel* runTitle_;
    QTreeWidget* steps_;
    RunProblemsPage* problems_;
    RunLogPage* log_;
    QLabel* changesTitle_;
    QTableWidget* changes_;
    QPushButton* restore_;
    QPushButton* saveAs_;
    QPushButton* compileAgain_;
    std::optional<history::Run> shown_;
    // The run asked for last: what arrives for another is dropped.
    std::optional<std::int64_t> asked_;
    int reads_ = 0;
    std::uint64_t listing_ = 0;  // the last reload asked for
    // What the table was last filled with: every run, the runs of one map
    // (listedMap_), or nothing because the history could not be read.
    enum class Listed { Nothing, All, OneMap };
    Listed listed_ = Listed::Nothing;
    std::string listedMap_;
};

}  // namespace vesk::app
