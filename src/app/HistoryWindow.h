#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "history/Repository.h"

class QChart;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableView;
class QTableWidget;
class QTreeWidget;

namespace vesk::app {

class RunTableModel;

// The compile history: every recorded run, newest first, a chart of the tool
// times of a map's last runs, and the selected run's steps, log and changed
// options, with the actions that bring its options back.
class HistoryWindow : public QWidget {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(const history::Run&)> restore;       // "Restore these options"
        std::function<void(const history::Run&)> saveAs;        // "Save as settings…"
        std::function<void(const history::Run&)> compileAgain;  // "Compile again"
        std::function<std::string()> currentMap;                // the map the window names
    };

    // How many runs of a map the chart shows.
    static constexpr std::size_t kChartRuns = 30;

    HistoryWindow(history::Repository& repository, Actions actions, QWidget* parent = nullptr);
    ~HistoryWindow() override;

    // Reads the runs again, keeping the selection when it is still there.
    void reload();
    // A line above the table: what went wrong with the history, if anything.
    void setNotice(const std::string& text);
    // Selects a run of the table; false when the table does not show it.
    bool selectRun(std::int64_t id);
    std::optional<std::int64_t> selectedRun() const;
    QChart* chart() const { return chart_; }

private:
    void showRun(std::optional<std::int64_t> id);
    void drawChart(const std::string& map);
    void act(const std::function<void(const history::Run&)>& action);

    history::Repository& repository_;
    Actions actions_;
    QLabel* notice_;
    QCheckBox* onlyThisMap_;
    QTableView* table_;
    RunTableModel* model_;
    QChart* chart_;
    QLabel* runTitle_;
    QTreeWidget* steps_;
    QPlainTextEdit* log_;
    QLabel* changesTitle_;
    QTableWidget* changes_;
    QPushButton* restore_;
    QPushButton* saveAs_;
    QPushButton* compileAgain_;
    std::optional<history::Run> shown_;
    // What the table was last filled with: every run, the runs of one map
    // (listedMap_), or nothing because the history could not be read.
    enum class Listed { Nothing, All, OneMap };
    Listed listed_ = Listed::Nothing;
    std::string listedMap_;
};

}  // namespace vesk::app
