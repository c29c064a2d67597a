#include "app/HistoryWindow.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineSeries>
#include <QLocale>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScatterSeries>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/Bytes.h"
#include "app/LineColours.h"
#include "app/QtServices.h"
#include "console/Output.h"
#include "console/RunModel.h"
#include "diag/Limits.h"
#include "diag/ProblemLog.h"
#include "history/LogFile.h"
#include "history/OptionLabel.h"
#include "platform/Error.h"

namespace vesk::app {

namespace {

enum Column { Date, Map, Version, Result, Plan, Total, FirstTool };
constexpr int kColumnCount = FirstTool + history::kToolCount;

QString timeText(std::int64_t ms) {
    return ms < 0 ? QString() : QString::fromStdString(console::elapsedText(ms));
}

QString dateText(std::int64_t ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).toString("yyyy-MM-dd HH:mm:ss");
}

QString fileName(const std::string& path) {
    const QString text = fromBytes(path);
    return text.mid(std::max(text.lastIndexOf('/'), text.lastIndexOf('\\')) + 1);
}

// The log's lines as a terminal shows them, the way the console reads
// output, each with its kind.
struct LogLines : console::LineAssembler::Sink {
    void lineEnded(std::string_view line) override {
        lines.emplace_back(std::string{line}, console::lineKind(line));
    }
    std::vector<std::pair<std::string, console::LineKind>> lines;
};

QString sizeText(std::int64_t bytes) {
    return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat);
}

// The chart's axis of runs, 1 to count, oldest first.
QValueAxis* runAxis(std::size_t count) {
    auto* x = new QValueAxis;
    x->setTitleText("Run");
    x->setLabelFormat("%d");
    x->setRange(1, std::max<double>(static_cast<double>(count), 2));
    x->setTickCount(std::min<int>(std::max<int>(static_cast<int>(count), 2), 11));
    return x;
}

}  // namespace

// A run as the window shows it, and the run before it on the same map.
struct HistoryWindow::RunDetails {
    std::optional<history::Run> run;
    std::optional<history::Run> previous;
};

// What the window shows of a log.
struct HistoryWindow::LogPart {
    bool gone = false;  // the run or its log file is gone
    std::vector<std::pair<std::string, console::LineKind>> lines;
    history::LogText read;   // what reading found (its text is in lines)
    std::int64_t bytes = 0;  // the whole log's length
};

// The runs as the table shows them; cells are made when they are drawn, so
// that a long history opens at once.
class RunTableModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRuns(std::vector<history::RunSummary> runs) {
        beginResetModel();
        runs_ = std::move(runs);
        endResetModel();
    }
    const std::vector<history::RunSummary>& runs() const { return runs_; }

    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(runs_.size());
    }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : kColumnCount;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= static_cast<int>(runs_.size()))
            return {};
        const history::RunSummary& r = runs_[static_cast<size_t>(index.row())];
        const int column = index.column();
        if (role == Qt::ToolTipRole && column == Map)
            return fromBytes(r.map);
        if (role == Qt::ForegroundRole && column == Result &&
            r.outcome != history::Outcome::Success)
            return errorColour();
        if (role == Qt::TextAlignmentRole && column >= Version && column != Plan)
            return {Qt::AlignRight | Qt::AlignVCenter};
        if (role != Qt::DisplayRole)
            return {};
        switch (column) {
            case Date:
                return dateText(r.startedMs);
            case Map:
                return fileName(r.map);
            case Version:
                return r.version ? QString::number(*r.version) : QString();
            case Result:
                return QString::fromStdString(history::outcomeText(r.outcome, r.failedStep));
            case Plan:
                return QString::fromStdString(std::string(history::planText(r.plan)));
            case Total:
                return timeText(r.totalMs);
            default:
                return timeText(r.toolMs[column - FirstTool]);
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        static const char* const names[FirstTool] = {"Date",   "Map",  "Version",
                                                     "Result", "Plan", "Total"};
        return section < FirstTool ? QString(names[section])
                                   : QString(history::kToolNames[section - FirstTool]);
    }

private:
    std::vector<history::RunSummary> runs_;
};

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
    header->setSectionResizeMode(Map, QHeaderView::Stretch);
    const int digit = fontMetrics().horizontalAdvance('0');
    header->resizeSection(Date, digit * 21);
    header->resizeSection(Version, digit * 8);
    header->resizeSection(Result, digit * 16);
    header->resizeSection(Plan, digit * 14);
    for (int column = Total; column < kColumnCount; ++column)
        header->resizeSection(column, digit * 11);
    connect(table_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                const auto& runs = model_->runs();
                std::optional<std::int64_t> id;
                if (current.isValid() && current.row() < static_cast<int>(runs.size()))
                    id = runs[static_cast<size_t>(current.row())].id;
                if (id != asked_ || !id)
                    showRun(id);
            });

    chart_ = new QChart;
    chart_->legend()->setAlignment(Qt::AlignBottom);
    auto* chartView = new QChartView(chart_, this);
    chartView->setAccessibleName("Chart");
    chartView->setRenderHint(QPainter::Antialiasing);
    chartView->setMinimumHeight(220);
    chartChoice_ = new QComboBox(this);
    chartChoice_->setAccessibleName("Chart of");
    chartChoice_->addItem("Tool times");
    for (const std::string_view name : diag::limitNames())
        chartChoice_->addItem(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    auto* chartLabel = new QLabel("C&hart of:", this);
    chartLabel->setBuddy(chartChoice_);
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
    log_ = new QPlainTextEdit(this);
    log_->setAccessibleName("Log");
    log_->setReadOnly(true);
    log_->setUndoRedoEnabled(false);
    log_->setLineWrapMode(QPlainTextEdit::NoWrap);
    log_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    logStatus_ = new QLabel(this);
    logStatus_->setAccessibleName("Log status");
    logStatus_->setWordWrap(true);
    showWhole_ = new QPushButton("Show the whole log", this);
    openLog_ = new QPushButton("Open in editor", this);
    openLog_->setAccessibleName("Open the log in the editor");
    connect(showWhole_, &QPushButton::clicked, this, [this] {
        if (asked_)
            loadLog(*asked_, true);
    });
    connect(openLog_, &QPushButton::clicked, this, [this] { openLogInEditor(); });
    auto* logPage = new QWidget(this);
    auto* logLayout = new QVBoxLayout(logPage);
    logLayout->setContentsMargins(0, 0, 0, 0);
    logLayout->addWidget(log_, 1);
    auto* logRow = new QHBoxLayout;
    logRow->addWidget(logStatus_, 1);
    logRow->addWidget(showWhole_);
    logRow->addWidget(openLog_);
    logLayout->addLayout(logRow);
    problemsTitle_ = new QLabel(this);
    problemsTitle_->setWordWrap(true);
    problems_ = new QTreeWidget(this);
    problems_->setAccessibleName("Problems");
    problems_->setColumnCount(5);
    problems_->setHeaderLabels({"New", "Severity", "Step", "Count", "Message"});
    problems_->setRootIsDecorated(false);
    problems_->header()->setSectionResizeMode(4, QHeaderView::Stretch);
    problems_->header()->setStretchLastSection(false);
    for (const auto& [column, digits] : {std::pair{0, 6}, {1, 10}, {2, 16}, {3, 7}})
        problems_->header()->resizeSection(column, digit * digits);
    auto* problemsPage = new QWidget(this);
    auto* problemsLayout = new QVBoxLayout(problemsPage);
    problemsLayout->setContentsMargins(0, 0, 0, 0);
    problemsLayout->addWidget(problemsTitle_);
    problemsLayout->addWidget(problems_, 1);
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
    details->addTab(problemsPage, "Problems");
    details->addTab(logPage, "Log");
    details->addTab(changesPage, "Changed options");

    restore_ = new QPushButton("Restore these options", this);
    saveAs_ = new QPushButton("Save as settings\u2026", this);
    compileAgain_ = new QPushButton("Compile again", this);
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
    chartLayout->addWidget(chartView, 1);
    topLayout->addWidget(chartPanel, 2);
    chartView->setMinimumWidth(360);
    auto* bottom = new QWidget(this);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->addWidget(runTitle_);
    bottomLayout->addWidget(details, 1);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(top);
    split->addWidget(bottom);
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

void HistoryWindow::setNotice(const std::string& text) {
    notice_->setText(fromBytes(text));
    notice_->setVisible(!text.empty());
}

template <class Result>
void HistoryWindow::ask(std::function<Result(history::Repository&)> read,
                        std::function<void(Result&)> show) {
    ++reads_;
    const QPointer<HistoryWindow> self(this);
    // Back on the window's thread; nothing when the window is gone.
    const auto answer = [self, show](std::shared_ptr<Result> result, const std::string& error) {
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, show, result, error] {
                if (!self)
                    return;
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
            answer(std::make_shared<Result>(read(repository)), {});
        },
        [answer](const std::string& error) { answer(nullptr, error); });
}

void HistoryWindow::reload() {
    const std::optional<std::int64_t> selected = selectedRun();
    std::optional<std::string> map;
    if (onlyThisMap_->isChecked() && actions_.currentMap)
        map = actions_.currentMap();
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
            listed_ = map ? Listed::OneMap : Listed::All;
            listedMap_ = map.value_or(std::string{});
            if (!selected || !selectRun(*selected))
                showRun(std::nullopt);
            else if (shown_)
                drawChart(shown_->map);
        });
}

bool HistoryWindow::selectRun(std::int64_t id) {
    const auto& runs = model_->runs();
    const auto it = std::find_if(runs.begin(), runs.end(),
                                 [id](const history::RunSummary& r) { return r.id == id; });
    if (it == runs.end())
        return false;
    const QModelIndex index = model_->index(static_cast<int>(it - runs.begin()), 0);
    table_->setCurrentIndex(index);
    table_->scrollTo(index);
    if (asked_ != id)
        showRun(id);
    return true;
}

std::optional<std::int64_t> HistoryWindow::selectedRun() const {
    return asked_;
}

void HistoryWindow::showRun(std::optional<std::int64_t> id) {
    shown_.reset();
    asked_ = id;
    steps_->clear();
    problems_->clear();
    problemsTitle_->clear();
    log_->clear();
    logStatus_->clear();
    changes_->setRowCount(0);
    changesTitle_->clear();
    runTitle_->clear();
    for (QPushButton* button : {restore_, saveAs_, compileAgain_, showWhole_, openLog_})
        button->setEnabled(false);
    if (!id) {
        drawChart(actions_.currentMap ? actions_.currentMap() : std::string{});
        return;
    }
    runTitle_->setText("Reading the run\u2026");
    log_->setPlainText("Reading the log\u2026");
    ask<RunDetails>(
        [id = *id](history::Repository& repository) {
            RunDetails details;
            details.run = repository.get(id);
            if (details.run) {
                if (const auto before = repository.previousOnSameMap(id))
                    details.previous = repository.get(*before);
            }
            return details;
        },
        [this, id = *id](RunDetails& details) {
            if (asked_ == id)
                showDetails(details);
        });
    loadLog(*id, false);
}

void HistoryWindow::showDetails(RunDetails& details) {
    runTitle_->clear();
    shown_ = std::move(details.run);
    for (QPushButton* button : {restore_, saveAs_, compileAgain_})
        button->setEnabled(shown_.has_value());
    if (!shown_) {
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
        if (run.bspStamp)
            title += ", " + dateText(*run.bspStamp / 1'000'000);
    }
    runTitle_->setText(title);

    for (const history::Step& s : run.steps) {
        auto* item = new QTreeWidgetItem(steps_);
        item->setText(0, fromBytes(s.name));
        item->setToolTip(0, fromBytes(s.line));
        item->setText(1, fromBytes(s.state));
        item->setText(2, s.startMs >= 0 ? timeText(s.startMs) : QString());
        item->setText(3, s.startMs >= 0 ? timeText(s.durationMs) : QString());
        item->setText(4, fromBytes(s.exitStatus));
    }

    const std::optional<history::Run>& previous = details.previous;
    if (!previous) {
        changesTitle_->setText("The first run of this map in the history: nothing to compare.");
    } else {
        const auto changes = history::changedOptions(previous->options, run.options);
        const auto cell = [](const std::string& text) {
            return new QTableWidgetItem(fromBytes(text));
        };
        changesTitle_->setText(changes.empty() ? "The same options as the run before, of " +
                                                     dateText(previous->startedMs) + "."
                                               : "Options changed since the run before, of " +
                                                     dateText(previous->startedMs) + ":");
        changes_->setRowCount(static_cast<int>(changes.size()));
        for (size_t i = 0; i < changes.size(); ++i) {
            const int row = static_cast<int>(i);
            const history::OptionChange& change = changes[i];
            changes_->setItem(row, 0, cell(history::optionLabel(change.row, change.name)));
            changes_->setItem(row, 1, cell(history::optionValueText(change.row, change.before)));
            changes_->setItem(row, 2, cell(history::optionValueText(change.row, change.after)));
        }
    }
    showProblems(details);
    drawChart(run.map);
}

void HistoryWindow::showProblems(const RunDetails& details) {
    const history::Run& run = *shown_;
    if (!run.diagnosed) {
        problemsTitle_->setText(
            "The history holds no problems for this run: it was recorded "
            "before they were kept, or from the command line.");
        return;
    }
    const std::vector<bool> fresh = history::newProblems(details.previous, run);
    diag::ProblemCounts counts;
    std::size_t newOnes = 0;
    QFont bold = problems_->font();
    bold.setBold(true);
    for (std::size_t i = 0; i < run.problems.size(); ++i) {
        const history::RunProblem& p = run.problems[i];
        (p.error ? counts.errors : counts.warnings) += static_cast<std::size_t>(p.count);
        auto* item = new QTreeWidgetItem(problems_);
        if (fresh[i]) {
            ++newOnes;
            item->setText(0, "new");
            for (int column = 0; column < problems_->columnCount(); ++column)
                item->setFont(column, bold);
        }
        item->setText(1, p.error ? "error" : "warning");
        item->setForeground(
            1, lineColour(p.error ? console::LineKind::Error : console::LineKind::Warning));
        if (p.step >= 0 && static_cast<std::size_t>(p.step) < run.steps.size())
            item->setText(2, fileName(run.steps[static_cast<std::size_t>(p.step)].name));
        item->setText(3, QString::number(p.count));
        item->setTextAlignment(3, Qt::AlignRight | Qt::AlignVCenter);
        item->setText(4, fromBytes(p.firstLine));
        item->setToolTip(4, QString("First on output line %1").arg(p.lineNumber + 1));
    }
    QString title = run.problems.empty() ? QString("No warnings or errors.")
                                         : QString::fromStdString(diag::countsText(counts)) + ".";
    if (!details.previous) {
        title += " The first run of this map in the history: nothing to compare.";
    } else if (!details.previous->diagnosed) {
        title += " The history holds no problems for the run before: nothing to compare.";
    } else if (!run.problems.empty()) {
        title += QString(" %1 new since the run before, of %2.")
                     .arg(newOnes == 0 ? QString("None") : QString::number(newOnes),
                          dateText(details.previous->startedMs));
    }
    problemsTitle_->setText(title);
}

void HistoryWindow::loadLog(std::int64_t id, bool whole) {
    const std::int64_t keep = whole ? kWholeLogCap : kLogTail;
    if (whole)
        log_->setPlainText("Reading the log\u2026");
    ask<LogPart>(
        [id, keep](history::Repository& repository) {
            LogPart part;
            const auto where = repository.logOf(id);
            // A log that unpacks to more than the run wrote is read no further.
            auto read = where ? history::readLog(where->file, keep,
                                                 where->bytes.value_or(history::kOldLogCap))
                              : std::nullopt;
            if (!read) {
                part.gone = true;
                return part;
            }
            part.bytes = where->bytes.value_or(read->bytes);
            LogLines lines;
            console::LineAssembler assembler(lines);
            assembler.feed(read->text);
            assembler.flush();
            part.lines = std::move(lines.lines);
            read->text.clear();
            part.read = std::move(*read);
            return part;
        },
        [this, id](LogPart& part) {
            if (asked_ == id)
                showLog(part);
        });
}

// The log as the console showed it: lines drawn as a terminal draws them,
// warnings and errors in their colours, runs of one kind at once.
void HistoryWindow::showLog(const LogPart& part) {
    log_->clear();
    logStatus_->clear();
    if (part.gone) {
        log_->setPlainText("The log of this run is gone.");
        showWhole_->setEnabled(false);
        openLog_->setEnabled(false);
        return;
    }
    QTextCursor cursor(log_->document());
    cursor.beginEditBlock();
    QString chunk;
    auto chunkKind = console::LineKind::Plain;
    const auto insert = [&] {
        QTextCharFormat format;
        if (chunkKind != console::LineKind::Plain)
            format.setForeground(lineColour(chunkKind));
        cursor.insertText(chunk, format);
        chunk.clear();
    };
    for (size_t i = 0; i < part.lines.size(); ++i) {
        const auto kind = part.lines[i].second;
        if (kind != chunkKind && !chunk.isEmpty())
            insert();
        chunkKind = kind;
        chunk += fromBytes(part.lines[i].first);
        if (i + 1 < part.lines.size())
            chunk += QChar('\n');
    }
    insert();
    if (part.read.damaged || part.read.overCap) {
        chunkKind = console::LineKind::Error;
        chunk = QString(part.lines.empty() ? "" : "\n") +
                (part.read.damaged ? "The rest of this log is damaged."
                                   : "This log file unpacks to more than the run wrote: it is "
                                     "damaged, and the rest is not shown.");
        insert();
    }
    cursor.endEditBlock();
    log_->moveCursor(part.read.cut ? QTextCursor::End : QTextCursor::Start);

    const bool tooLong = part.bytes > kWholeLogCap;
    if (part.read.cut) {
        logStatus_->setText("The log's last part; the whole log is " + sizeText(part.bytes) +
                            (tooLong ? ", too long to show here: open it in the editor." : "."));
    }
    showWhole_->setEnabled(part.read.cut && !tooLong);
    openLog_->setEnabled(static_cast<bool>(actions_.openDocument));
}

void HistoryWindow::openLogInEditor() {
    if (!asked_ || !actions_.openDocument)
        return;
    const std::int64_t id = *asked_;
    const std::string folder = QDir::tempPath().toStdString() + "/";
    ask<std::string>(
        [id, folder](history::Repository& repository) -> std::string {
            const auto where = repository.logOf(id);
            if (!where)
                throw platform::Error("The log of this run is gone.");
            // "<name>.log.gz" unpacks to "vesk-<name>.log".
            std::string name = where->file.substr(where->file.find_last_of('/') + 1);
            name = "vesk-" + name.substr(0, name.size() - 3);
            std::string target = folder + name;
            if (!history::unpackLog(where->file, target,
                                    where->bytes.value_or(history::kOldLogCap)))
                throw platform::Error("Cannot create file " + target);
            return target;
        },
        [this](std::string& target) { actions_.openDocument(target); });
}

void HistoryWindow::drawChart(const std::string& map) {
    chartMap_ = map;
    const std::uint64_t charting = ++charting_;
    if (chartChoice_->currentIndex() > 0 && !map.empty()) {
        const std::string name = chartChoice_->currentText().toStdString();
        ask<std::vector<history::LimitPoint>>(
            [map, name](history::Repository& repository) {
                return repository.limitHistory(map, name, kChartRuns);
            },
            [this, map, name, charting](std::vector<history::LimitPoint>& points) {
                if (charting == charting_)
                    drawLimit(map, name, std::move(points));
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
            if (runs.size() == kChartRuns)
                break;
        }
    } else {
        ask<std::vector<history::RunSummary>>(
            [map](history::Repository& repository) { return repository.list(map, kChartRuns); },
            [this, map, charting](std::vector<history::RunSummary>& read) {
                if (charting == charting_)
                    drawRuns(map, std::move(read));
            });
        return;
    }
    drawRuns(map, std::move(runs));
}

void HistoryWindow::clearChart() {
    chart_->removeAllSeries();
    // Removing an axis gives it back to us; the series go with the chart's own delete.
    for (QAbstractAxis* axis : chart_->axes()) {
        chart_->removeAxis(axis);
        delete axis;
    }
}

// Draws one limit's figures over the runs of map, newest first: what the map
// used, and the limit itself once the map comes near it.
void HistoryWindow::drawLimit(const std::string& map, const std::string& name,
                              std::vector<history::LimitPoint> points) {
    clearChart();
    std::reverse(points.begin(), points.end());  // oldest first, left to right
    const QString limitName = QString::fromStdString(name);
    chart_->setTitle(points.empty() ? "No " + limitName + " figures for this map yet"
                                    : fileName(map) + ": " + limitName +
                                          QString(" over the last %1 runs").arg(points.size()));
    auto* x = runAxis(points.size());
    auto* y = new QValueAxis;
    y->setLabelFormat("%.0f");
    y->setTitleText(points.empty() ? limitName
                                   : limitName + QString(" (limit %1)").arg(points.back().max));
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);

    auto* used = new QLineSeries;
    used->setName("Used");
    used->setPointsVisible(true);
    auto* limit = new QLineSeries;
    limit->setName("Limit");
    QPen dashed(errorColour());
    dashed.setStyle(Qt::DashLine);
    limit->setPen(dashed);
    QList<QPointF> usedPoints;
    QList<QPointF> limitPoints;
    double top = 1;
    bool near = false;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto& p = points[i];
        usedPoints.append({static_cast<double>(i + 1), static_cast<double>(p.used)});
        limitPoints.append({static_cast<double>(i + 1), static_cast<double>(p.max)});
        top = std::max(top, static_cast<double>(p.used));
        near = near || diag::levelOf(static_cast<std::uint64_t>(p.used),
                                     static_cast<std::uint64_t>(p.max)) != diag::LimitLevel::Fine;
    }
    used->replace(usedPoints);
    limit->replace(limitPoints);
    for (QLineSeries* series : {used, limit}) {
        chart_->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // Far below the limit, its line would flatten the map's own: it shows
    // from the amber level on.
    if (near) {
        for (const QPointF& p : limitPoints)
            top = std::max(top, p.y());
    }
    limit->setVisible(near);
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
}

// Draws the runs of map, newest first.
void HistoryWindow::drawRuns(const std::string& map, std::vector<history::RunSummary> runs) {
    clearChart();
    std::reverse(runs.begin(), runs.end());  // oldest first, left to right
    chart_->setTitle(runs.empty() ? QString("No runs of this map yet")
                                  : fileName(map) + QString(": the last %1 runs").arg(runs.size()));

    auto* x = runAxis(runs.size());
    auto* y = new QValueAxis;
    y->setTitleText("Seconds");
    chart_->addAxis(x, Qt::AlignBottom);
    chart_->addAxis(y, Qt::AlignLeft);

    double top = 1;
    auto* failures = new QScatterSeries;
    failures->setName("Failed");
    failures->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
    failures->setMarkerSize(9);
    failures->setColor(errorColour());
    // Each series gets its points at once, before it joins the chart, so the
    // chart lays itself out once per series rather than once per point.
    QList<QPointF> points;
    points.reserve(static_cast<qsizetype>(runs.size()));
    for (int t = 0; t < history::kToolCount; ++t) {
        auto* series = new QLineSeries;
        series->setName(history::kToolNames[t]);
        series->setPointsVisible(true);
        points.clear();
        for (size_t i = 0; i < runs.size(); ++i) {
            // A tool that did not run took no time.
            const double seconds =
                static_cast<double>(std::max<std::int64_t>(runs[i].toolMs[t], 0)) / 1000.0;
            points.append({static_cast<double>(i + 1), seconds});
            top = std::max(top, seconds);
        }
        series->replace(points);
        chart_->addSeries(series);
        series->attachAxis(x);
        series->attachAxis(y);
    }
    // A failed run is marked above its slowest tool.
    points.clear();
    for (size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].outcome == history::Outcome::Success)
            continue;
        std::int64_t slowest = 0;
        for (const std::int64_t ms : runs[i].toolMs)
            slowest = std::max(slowest, ms);
        points.append({static_cast<double>(i + 1), static_cast<double>(slowest) / 1000.0});
    }
    failures->replace(points);
    chart_->addSeries(failures);
    failures->attachAxis(x);
    failures->attachAxis(y);
    y->setRange(0, top * 1.1);
    y->applyNiceNumbers();
}

void HistoryWindow::act(const std::function<void(const history::Run&)>& action) {
    if (!shown_ || !action)
        return;
    try {
        action(*shown_);
    } catch (const std::exception& e) {
        showErrorBox(this, e.what());
    }
}

}  // namespace vesk::app
