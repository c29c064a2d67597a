/*
 * Shows the recorded runs in a table, a chart of one map, and tabs about the selected run. Reads
 * of the history go through ask, which brings the answer back to the window's thread later, so the
 * user may have moved on by then. Answers are therefore matched before use: asked_ is the run
 * wanted now, and listing_ and charting_ number the newest table and chart. reload fills the
 * table, selecting a row leads to showRun, and its answer goes to showDetails, which sets shown_,
 * the run the buttons act on.
 */
#include "app/HistoryWindow.h"

#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/Bytes.h"
#include "app/HistoryTexts.h"
#include "app/QtServices.h"
#include "app/RunLogPage.h"
#include "app/RunProblemsPage.h"
#include "app/RunTableModel.h"
#include "app/ToolTimesChart.h"
#include "diag/Limits.h"
#include "history/OptionLabel.h"

namespace vesk::app {

// A run as the window shows it, and the run before it on the same map.
struct HistoryWindow::RunDetails {
    // Empty when the run is no longer in the history.
    std::optional<history::Run> run;
    // Empty when no earlier run of the map was found, or when the run itself is gone.
    std::optional<history::Run> previous;
};

// Makes the widgets, connects them, puts them into layouts, and loads the table last, as reload
// and the showRun it leads to use nearly all of them.
HistoryWindow::HistoryWindow(history::Recorder& recorder, Actions actions, QWidget* parent)
    : QWidget(parent, Qt::Window), recorder_(recorder), actions_(std::move(actions)) {
    setWindowTitle("History");
    resize(1000, 720);

    notice_ = new QLabel(this);
    notice_->setAccessibleName("Notice");
    notice_->setWordWrap(true);
    notice_->hide();
    onlyThisMap_ = new QCheckBox("Only the current map", this);
    connect(onlyThisMap_, &QCheckBox::toggled, this, [this] { reload(); });

    model_ = new RunTableModel(this);
    table_ = new QTableView(this);
    table_->setAccessibleName("Runs");
    table_->setModel(model_);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->verticalHeader()->hide();
    // Rows are one line high: a cell too narrow for its text ends it with an
    // ellipsis, and no cell lays its text out for wrapping when drawn.
    table_->setWordWrap(false);
    table_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    QHeaderView* header = table_->horizontalHeader();
    header->setSectionResizeMode(RunTableModel::Map, QHeaderView::Stretch);
    // Widths are counted in digits of the window's font, so they grow with it. A date has 19
    // characters and gets room for 21.
    const int digit = fontMetrics().horizontalAdvance('0');
    header->resizeSection(RunTableModel::Date, digit * 21);
    header->resizeSection(RunTableModel::Version, digit * 8);
    header->resizeSection(RunTableModel::Result, digit * 16);
    header->resizeSection(RunTableModel::Plan, digit * 14);
    // Covers the columns from Total to the end, so a column added there gets its width without a
    // change here.
    for (int column = RunTableModel::Total; column < RunTableModel::kColumnCount; ++column)
        header->resizeSection(column, digit * 11);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const auto& runs = model_->runs();
                // Stays empty when there is no current row, as after the table was emptied.
                std::optional<std::int64_t> id;
                if (current.isValid() && current.row() < static_cast<int>(runs.size()))
                    id = runs[static_cast<size_t>(current.row())].id;
                // After a reload, selectRun makes the row of the shown run current again; reading
                // it anew would only clear the tabs and fill them with the same. With no run at
                // all, showRun still has to clear them.
                if (id != asked_ || !id)
                    showRun(id);
            });

    chart_ = new ToolTimesChart(this);
    chartChoice_ = new QComboBox(this);
    chartChoice_->setAccessibleName("Chart of");
    // Must stay the first entry: drawChart takes index 0 as the tool times and any later one as
    // the name of a limit.
    chartChoice_->addItem("Tool times");
    for (const std::string_view name : diag::limitNames())
        chartChoice_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    auto* chartLabel = new QLabel("C&hart of:", this);
    chartLabel->setBuddy(chartChoice_);
    // Draws the same map again with the new choice; chartMap_ remembers which one that is, even
    // with no run selected.
    connect(chartChoice_, &QComboBox::currentIndexChanged, this, [this] { drawChart(chartMap_); });

    runTitle_ = new QLabel(this);
    runTitle_->setAccessibleName("Run");
    runTitle_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    steps_ = new QTreeWidget(this);
    steps_->setAccessibleName("Steps");
    steps_->setColumnCount(5);
    steps_->setHeaderLabels({"Program", "State", "Start", "Time", "Exit"});
    steps_->setRootIsDecorated(false);
    steps_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    log_ = new RunLogPage(
        [this] {
            // The page asks for the whole log here; selecting a run loads it with whole off.
            if (asked_)
                loadLog(*asked_, true);
        },
        [this] { openLogInEditor(); }, this);
    problems_ = new RunProblemsPage(this);
    changesTitle_ = new QLabel(this);
    changes_ = new QTableWidget(0, 3, this);
    changes_->setAccessibleName("Changed options");
    changes_->setHorizontalHeaderLabels({"Option", "Before", "Now"});
    changes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    changes_->verticalHeader()->hide();
    changes_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    auto* changesPage = new QWidget(this);
    auto* changesLayout = new QVBoxLayout(changesPage);
    changesLayout->setContentsMargins(0, 0, 0, 0);
    changesLayout->addWidget(changesTitle_);
    changesLayout->addWidget(changes_, 1);

    auto* details = new QTabWidget(this);
    details->addTab(steps_, "Steps");
    details->addTab(problems_, "Problems");
    details->addTab(log_, "Log");
    details->addTab(changesPage, "Changed options");

    restore_ = new QPushButton("Restore these options", this);
    saveAs_ = new QPushButton("Save as settings\u2026", this);
    compileAgain_ = new QPushButton("Compile again", this);
    // The three buttons share act, which hands over the run shown at the time of the click.
    connect(restore_, &QPushButton::clicked, this, [this] { act(actions_.restore); });
    connect(saveAs_, &QPushButton::clicked, this, [this] { act(actions_.saveAs); });
    connect(compileAgain_, &QPushButton::clicked, this, [this] { act(actions_.compileAgain); });
    auto* close = new QPushButton("Close", this);
    connect(close, &QPushButton::clicked, this, &QWidget::close);

    auto* top = new QWidget(this);
    auto* topLayout = new QHBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->addWidget(table_, 3);
    auto* chartPanel = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* chartRow = new QHBoxLayout;
    chartRow->addWidget(chartLabel);
    chartRow->addWidget(chartChoice_, 1);
    chartLayout->addLayout(chartRow);
    chartLayout->addWidget(chart_, 1);
    topLayout->addWidget(chartPanel, 2);
    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(runTitle_);
    bottomLayout->addWidget(details, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(bottom);
    // When the window grows, the table and chart take three fifths of the added height and the
    // tabs two.
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(onlyThisMap_);
    buttons->addStretch();
    buttons->addWidget(restore_);
    buttons->addWidget(saveAs_);
    buttons->addWidget(compileAgain_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(notice_);
    layout->addWidget(split, 1);
    layout->addLayout(buttons);

    reload();
}

HistoryWindow::~HistoryWindow() = default;

QChart* HistoryWindow::chart() const {
    return chart_->chart();
}

QTreeWidget* HistoryWindow::problems() const {
    return problems_->list();
}

void HistoryWindow::setNotice(const std::string& text) {
    notice_->setText(fromBytes(text));
    // An empty text takes the notice away, along with the space it filled.
    notice_->setVisible(!text.empty());
}

// Runs read on the history and passes its result to show. read runs away from the window's thread
// and must not touch the window or its members, so callers copy what they need into it; show runs
// on the window's thread and may. If the read fails, show is not called and the error appears as
// the notice.
template <class Result>
void HistoryWindow::ask(std::function<Result(history::Repository&)> read,
                        std::function<void(Result&)> show) {
    // Counts the reads still open. It goes down again for a result and for an error alike.
    ++reads_;
    const QPointer<HistoryWindow> self(this);
    // Back on the window's thread; nothing when the window is gone.
    const auto answer = [self, show](std::shared_ptr<Result> result, const std::string& error) {
        // Posted to the application object, not to the window, which may be destroyed by the time
        // the answer comes. Whether it still exists is tested only in the posted call, on the
        // thread that destroys it.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, show, result, error] {
                if (!self)
                    return;
                // Lowered before show, which may start further reads; showDetails does so for the
                // chart.
                --self->reads_;
                if (result)
                    show(*result);
                else
                    self->setNotice(error);
            },
            Qt::QueuedConnection);
    };
    recorder_.read(
        [read, answer](history::Repository& repository) {
            // The shared pointer lets the result pass through the copyable callbacks without being
            // copied itself; a null one marks an error.
            answer(std::make_shared<Result>(read(repository)), {});
        },
        [answer](const std::string& error) { answer(nullptr, error); });
}

// Reads the list again and keeps the selected run if the new list has it. An empty map asks for
// the runs of every map, which is also what happens when no current map can be asked for.
void HistoryWindow::reload() {
    const std::optional<std::int64_t> selected = selectedRun();
    std::optional<std::string> map;
    if (onlyThisMap_->isChecked() && actions_.currentMap)
        map = actions_.currentMap();
    // If the check box is toggled twice quickly, two reads are open, numbered say 4 and 5. When
    // the answer to 4 arrives, listing_ is 5 and it is dropped.
    const std::uint64_t listing = ++listing_;
    ask<std::vector<history::RunSummary>>(
        [map](history::Repository& repository) { return repository.list(map); },
        [this, map, listing, selected](std::vector<history::RunSummary>& runs) {
            if (listing != listing_)
                return;  // a newer reload is on its way
            {
                // The run shown stays shown, without reading it again.
                const QSignalBlocker quiet(table_->selectionModel());
                model_->setRuns(std::move(runs));
            }
            // Set together with the rows and not when the read is asked for: drawChart relies on
            // it to tell which runs the table really holds.
            listed_ = map ? Listed::OneMap : Listed::All;
            listedMap_ = map.value_or(std::string{});
            // The selected run may be missing from the new list, for instance when only another
            // map is listed; the tabs are then cleared. If it is there but its details are still
            // being read, the chart waits for showDetails.
            if (!selected || !selectRun(*selected))
                showRun(std::nullopt);
            else if (shown_)
                drawChart(shown_->map);
        });
}

// Returns false, and changes nothing, when the run is not in the table.
bool HistoryWindow::selectRun(std::int64_t id) {
    const auto& runs = model_->runs();
    const auto it = std::find_if(runs.begin(), runs.end(),
                                 [id](const history::RunSummary& r) { return r.id == id; });
    if (it == runs.end())
        return false;
    const QModelIndex index = model_->index(static_cast<int>(it - runs.begin()), 0);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    // Changing the current row has usually called showRun through the selection already, and
    // asked_ then equals id. If the row was current before, no signal came and the call is made
    // here.
    if (asked_ != id)
        showRun(id);
    return true;
}

std::optional<std::int64_t> HistoryWindow::selectedRun() const {
    // The run asked for, not the one shown, so a reload during a read still keeps the user's
    // choice.
    return asked_;
}

// Clears the details of the run before and starts reading the new one, so that nothing on screen
// belongs to another run in the meantime.
void HistoryWindow::showRun(std::optional<std::int64_t> id) {
    shown_.reset();
    // Has to be set before the reads start, as their answers are compared with it.
    asked_ = id;
    steps_->clear();
    problems_->clear();
    log_->clear();
    changes_->setRowCount(0);
    changesTitle_->clear();
    runTitle_->clear();
    // There is no run in shown_ to act on until the details arrive; showDetails enables the
    // buttons again.
    for (QPushButton* button : {restore_, saveAs_, compileAgain_})
        button->setEnabled(false);
    if (!id) {
        // With no run selected, the chart shows the map that is open now. An empty name draws an
        // empty chart.
        drawChart(actions_.currentMap ? actions_.currentMap() : std::string{});
        return;
    }
    runTitle_->setText("Reading the run\u2026");
    log_->showReading();
    // The details and the log are two separate reads, so the title and the steps need not wait for
    // a long log.
    ask<RunDetails>(
        [id = *id](history::Repository& repository) {
            RunDetails details;
            details.run = repository.get(id);
            if (details.run) {
                // Both runs are fetched in the same read, so they arrive together and showDetails
                // can compare them at once.
                if (const auto before = repository.previousOnSameMap(id))
                    details.previous = repository.get(*before);
            }
            return details;
        },
        [this, id = *id](RunDetails& details) {
            // The user may have selected another run during the read; its own answer will fill the
            // tabs.
            if (asked_ == id)
                showDetails(details);
        });
    loadLog(*id, false);
}

void HistoryWindow::showDetails(RunDetails& details) {
    runTitle_->clear();
    // shown_ owns the run from here on, and the reference taken from it below holds until showRun
    // resets it.
    shown_ = std::move(details.run);
    for (QPushButton* button : {restore_, saveAs_, compileAgain_})
        button->setEnabled(shown_.has_value());
    if (!shown_) {
        // The run was listed but has since left the history, so the buttons stay off and the chart
        // goes back to the current map.
        runTitle_->setText("This run is no longer in the history.");
        drawChart(actions_.currentMap ? actions_.currentMap() : std::string{});
        return;
    }
    const history::Run& run = *shown_;

    QString title = dateText(run.startedMs) + "   " + fromBytes(run.map);
    if (run.version)
        title += QString("   version %1").arg(*run.version);
    title += "   " + QString::fromStdString(history::outcomeText(run.outcome, run.failedStep)) +
             " (" + timeText(run.totalMs) + ")   " +
             QString::fromStdString(std::string(history::planText(run.plan)));
    if (run.bspSize) {
        title += QString("   .bsp %1 bytes").arg(*run.bspSize);
        // The stamp is divided down to the milliseconds dateText takes, so it counts nanoseconds:
        // 5,000,000,000 becomes 5,000 ms.
        if (run.bspStamp)
            title += ", " + dateText(*run.bspStamp / 1'000'000);
    }
    runTitle_->setText(title);

    for (const history::Step& s : run.steps) {
        auto* item = new QTreeWidgetItem(steps_);
        item->setText(0, fromBytes(s.name));
        item->setToolTip(0, fromBytes(s.line));
        item->setText(1, fromBytes(s.state));
        // A start below zero means the step has no times. The duration is then left blank as well,
        // whatever it holds, so that such a step does not look like one that took 0 s.
        item->setText(2, s.startMs >= 0 ? timeText(s.startMs) : QString());
        item->setText(3, s.startMs >= 0 ? timeText(s.durationMs) : QString());
        item->setText(4, fromBytes(s.exitStatus));
    }

    const std::optional<history::Run>& previous = details.previous;
    if (!previous) {
        changesTitle_->setText("The first run of this map in the history: nothing to compare.");
    } else {
        // The order matters: the earlier options come first, so that before and after end up under
        // the right headings.
        const auto changes = history::changedOptions(previous->options, run.options);
        const auto cell = [](const std::string& text) {
            return new QTableWidgetItem(fromBytes(text));
        };
        changesTitle_->setText(changes.empty() ? "The same options as the run before, of " +
                                                     dateText(previous->startedMs) + "."
                                               : "Options changed since the run before, of " +
                                                     dateText(previous->startedMs) + ":");
        // The rows must exist first, since setItem does nothing for a row outside the table.
        changes_->setRowCount(static_cast<int>(changes.size()));
        for (size_t i = 0; i < changes.size(); ++i) {
            const int row = static_cast<int>(i);
            const history::OptionChange& change = changes[i];
            changes_->setItem(row, 0, cell(history::optionLabel(change.row, change.name)));
            changes_->setItem(row, 1, cell(history::optionValueText(change.row, change.before)));
            changes_->setItem(row, 2, cell(history::optionValueText(change.row, change.after)));
        }
    }
    problems_->showRun(run, details.previous);
    // The chart follows the map of the run, which need not be the current one when all maps are
    // listed.
    drawChart(run.map);
}

// Reads a part of the log, or all of it when whole is set. Only the whole read shows the waiting
// text here, because showRun has already put it up for the first one.
void HistoryWindow::loadLog(std::int64_t id, bool whole) {
    if (whole)
        log_->showReading();
    ask<RunLogPage::Part>(
        [id, whole](history::Repository& repository) {
            return RunLogPage::read(repository, id, whole);
        },
        [this, id](RunLogPage::Part& part) {
            // The page is also told whether the window has a way to open documents.
            if (asked_ == id)
                log_->showPart(part, static_cast<bool>(actions_.openDocument));
        });
}

// Unpacks the log into the temporary folder and opens the resulting file. The answer is not
// compared with asked_: the user asked for this log, and it opens even if another run has been
// selected since.
void HistoryWindow::openLogInEditor() {
    if (!asked_ || !actions_.openDocument)
        return;
    const std::int64_t id = *asked_;
    const std::string folder = QDir::tempPath().toStdString() + "/";
    ask<std::string>(
        [id, folder](history::Repository& repository) {
            return RunLogPage::unpack(repository, id, folder);
        },
        [this](std::string& target) { actions_.openDocument(target); });
}

// Draws the chosen chart for a map from one of three sources: a read of one limit's history, the
// rows already in the table, or a read of the map's runs.
void HistoryWindow::drawChart(const std::string& map) {
    chartMap_ = map;
    // Raised on every call, also when no read follows. Otherwise a slow answer for the map before
    // could replace a chart just drawn from the table.
    const std::uint64_t charting = ++charting_;
    // The values of a limit are always read. Without a map there is nothing to ask for, and the
    // code goes on to draw an empty chart.
    if (chartChoice_->currentIndex() > 0 && !map.empty()) {
        const std::string name = chartChoice_->currentText().toStdString();
        ask<std::vector<history::LimitPoint>>(
            [map, name](history::Repository& repository) {
                return repository.limitHistory(map, name, kChartRuns);
            },
            [this, map, name, charting](std::vector<history::LimitPoint>& points) {
                if (charting == charting_)
                    chart_->drawLimit(map, name, std::move(points));
            });
        return;
    }
    std::vector<history::RunSummary> runs;
    if (map.empty()) {
        // nothing to draw
    } else if (listed_ == Listed::All || (listed_ == Listed::OneMap && listedMap_ == map)) {
        // The table holds every run of the map, newest first, as the query
        // would give them: the chart takes its rows rather than reading again.
        for (const history::RunSummary& r : model_->runs()) {
            if (r.map != map)
                continue;
            runs.push_back(r);
            // The same limit as in the query below, so the chart looks alike whichever way it got
            // its runs.
            if (runs.size() == kChartRuns)
                break;
        }
    } else {
        // The table holds another map's runs, or no list has arrived yet.
        ask<std::vector<history::RunSummary>>(
            [map](history::Repository& repository) { return repository.list(map, kChartRuns); },
            [this, map, charting](std::vector<history::RunSummary>& read) {
                if (charting == charting_)
                    chart_->drawRuns(map, std::move(read));
            });
        return;
    }
    chart_->drawRuns(map, std::move(runs));
}

// Does nothing when no run is shown or the action was not supplied. The action gets a reference to
// shown_, which holds only until showRun resets it.
void HistoryWindow::act(const std::function<void(const history::Run&)>& action) {
    if (!shown_ || !action)
        return;
    // Errors become a message here, because an exception must not pass out of a slot into Qt's
    // event loop.
    try {
        action(*shown_);
    } catch (const std::exception& e) {
        showErrorBox(this, e.what());
    }
}

}  // namespace vesk::app
