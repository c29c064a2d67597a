/*
 * Compiles a list of maps one after another, each in its own console, and shows their progress in
 * a table. Entry n of entries_ belongs to row n of list_, so adding, swapping and removing must
 * change both. compileAll() starts a pass and startNext() takes the first waiting entry; ended(),
 * or a start that failed, returns to startNext() through the event loop. Setting stopping_ only
 * asks for the end of the pass: startNext() acts on it and clears running_. An entry owns its
 * console and keeps it after the run, so that selecting the row can show it.
 */
#include "app/CompileQueue.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "app/CompileConsole.h"

namespace vesk::app {

namespace {

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// The result of an ended run, in the words of the console's steps.
std::string resultOf(const console::RunModel& model) {
    // The order decides the word: a cancelled run reads as cancelled even if it also leaked, and a
    // leak is named whether or not the run succeeded.
    if (model.cancelled())
        return "cancelled";
    if (model.leak())
        return "leak";
    return model.succeeded() ? "done" : "failed";
}

}  // namespace

CompileQueue::CompileQueue(Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), hooks_(std::move(hooks)) {
    setWindowTitle("Compile several maps");
    resize(640, 360);

    list_ = new QTreeWidget(this);
    list_->setAccessibleName("Maps");
    list_->setColumnCount(4);
    list_->setHeaderLabels({"Map", "State", "Time", "Result"});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(list_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        updateButtons();
        showRow(item);
    });

    add_ = new QPushButton("Add maps\u2026", this);
    add_->setAccessibleName("Add maps");
    remove_ = new QPushButton("Remove", this);
    up_ = new QPushButton("Move up", this);
    down_ = new QPushButton("Move down", this);
    compile_ = new QPushButton("Compile", this);
    stop_ = new QPushButton("Stop", this);
    stopAtFailed_ = new QCheckBox("Stop the queue at a failed map", this);
    connect(add_, &QPushButton::clicked, this, [this] {
        if (hooks_.pickMaps)
            addMaps(hooks_.pickMaps());
    });
    connect(remove_, &QPushButton::clicked, this, [this] { removeSelected(); });
    connect(up_, &QPushButton::clicked, this, [this] { move(-1); });
    connect(down_, &QPushButton::clicked, this, [this] { move(1); });
    connect(compile_, &QPushButton::clicked, this, [this] { compileAll(); });
    connect(stop_, &QPushButton::clicked, this, [this] { stop(); });

    auto* side = new QVBoxLayout;
    for (QPushButton* button : {add_, remove_, up_, down_})
        side->addWidget(button);
    side->addStretch();
    auto* top = new QHBoxLayout;
    top->addWidget(list_, 1);
    top->addLayout(side);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(stopAtFailed_);
    bottom->addStretch();
    bottom->addWidget(compile_);
    bottom->addWidget(stop_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(bottom);
    // Needs the list and the buttons to exist, so it comes last. With no maps yet, Add is the only
    // button left enabled.
    updateButtons();
}

// Defined here, where CompileConsole is a complete type: destroying the entries deletes their
// consoles, and the header only declares the class.
CompileQueue::~CompileQueue() = default;

// Callers may pass -1 for no selected row; that gives nullptr, as does an entry that has no
// console yet.
CompileConsole* CompileQueue::consoleOf(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= entries_.size())
        return nullptr;
    return entries_[static_cast<size_t>(row)].console.get();
}

void CompileQueue::addMaps(const std::vector<std::string>& maps) {
    for (const std::string& map : maps) {
        entries_.push_back({map, State::Waiting, nullptr});
        list_->addTopLevelItem(new QTreeWidgetItem(list_));
        updateRow(static_cast<int>(entries_.size()) - 1);
    }
    updateButtons();
}

void CompileQueue::updateRow(int row) {
    const Entry& e = entries_[static_cast<size_t>(row)];
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // Without a separator find_last_of gives npos, and npos + 1 wraps to 0, so "box.map" is shown
    // whole; for "maps/box.map" the name starts at 5.
    item->setText(0, qs(e.map.substr(e.map.find_last_of("/\\") + 1)));
    item->setToolTip(0, qs(e.map));
    const console::RunModel* model = e.console ? &e.console->model() : nullptr;
    switch (e.state) {
        case State::Waiting:
            item->setText(1, "waiting");
            item->setText(2, "");
            item->setText(3, "");
            break;
        case State::Running:
            item->setText(1, "running");
            item->setText(2, "");
            item->setText(3, "");
            break;
        case State::Ended: {
            item->setText(1, model != nullptr ? qs(resultOf(*model)) : "failed");
            // The time shown is the latest end among the steps, not a sum: steps ending at 1200
            // and 5400 give 5400.
            std::int64_t ms = 0;
            if (model != nullptr) {
                for (const console::StepRow& step : model->steps())
                    ms = std::max(ms, step.endedMs);
            }
            item->setText(2, qs(console::elapsedText(ms)));
            item->setText(3, qs(model != nullptr ? model->summary(0, ms) : "Did not start"));
            break;
        }
    }
}

void CompileQueue::updateButtons() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    const bool movable = row >= 0 && entries_[static_cast<size_t>(row)].state != State::Running;
    remove_->setEnabled(movable);
    up_->setEnabled(movable && row > 0);
    down_->setEnabled(movable && static_cast<size_t>(row) + 1 < entries_.size());
    compile_->setEnabled(!running_ && !entries_.empty());
    stop_->setEnabled(running_);
}

void CompileQueue::move(int by) {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    const int to = row + by;
    if (row < 0 || to < 0 || static_cast<size_t>(to) >= entries_.size())
        return;
    // The consoles move with their entries. The tree items stay where they are and get their texts
    // rewritten, and selecting the new row then refreshes the buttons through currentItemChanged.
    std::swap(entries_[static_cast<size_t>(row)], entries_[static_cast<size_t>(to)]);
    updateRow(row);
    updateRow(to);
    list_->setCurrentItem(list_->topLevelItem(to));
}

void CompileQueue::removeSelected() {
    const int row = list_->indexOfTopLevelItem(list_->currentItem());
    // Erasing an entry destroys its console, so a running one is refused here as well as by the
    // disabled button.
    if (row < 0 || entries_[static_cast<size_t>(row)].state == State::Running)
        return;
    entries_.erase(entries_.begin() + row);
    delete list_->takeTopLevelItem(row);
    updateButtons();
}

void CompileQueue::showRow(QTreeWidgetItem* item) {
    CompileConsole* console = consoleOf(list_->indexOfTopLevelItem(item));
    if (console == nullptr)
        return;
    console->show();
    console->raise();
}

void CompileQueue::compileAll() {
    if (running_ || entries_.empty())
        return;
    const bool anyWaiting = std::any_of(entries_.begin(), entries_.end(),
                                        [](const Entry& e) { return e.state == State::Waiting; });
    // Ended maps are compiled again only when nothing waits: with two ended and one waiting, just
    // that one runs.
    if (!anyWaiting) {
        for (size_t row = 0; row < entries_.size(); ++row) {
            entries_[row].state = State::Waiting;
            updateRow(static_cast<int>(row));
        }
    }
    running_ = true;
    stopping_ = false;
    startNext();
}

void CompileQueue::startNext() {
    const auto next = std::find_if(entries_.begin(), entries_.end(),
                                   [](const Entry& e) { return e.state == State::Waiting; });
    if (stopping_ || next == entries_.end()) {
        running_ = false;
        updateButtons();
        return;
    }
    const int row = static_cast<int>(next - entries_.begin());
    Entry& e = *next;
    // The console of an earlier run of the map goes; its run is over.
    e.console = hooks_.makeConsole ? hooks_.makeConsole() : nullptr;
    e.state = State::Running;
    updateRow(row);
    updateButtons();
    if (e.console == nullptr || !hooks_.compile || !hooks_.compile(e.map, *e.console)) {
        e.state = State::Ended;
        updateRow(row);
        if (stopAtFailed_->isChecked())
            stopping_ = true;
        // Going through the event loop keeps a row of failed starts from nesting one startNext()
        // call inside another.
        QTimer::singleShot(0, this, [this] { startNext(); });
        return;
    }
    // Connected once the compile has started, so a failed start is handled above alone. The
    // handler gets the console and not the row number, because rows can be moved or removed during
    // the run.
    connect(e.console.get(), &CompileConsole::finished, this,
            [this, console = e.console.get()] { ended(console); });
}

void CompileQueue::ended(CompileConsole* console) {
    const auto it = std::find_if(entries_.begin(), entries_.end(),
                                 [console](const Entry& e) { return e.console.get() == console; });
    if (it == entries_.end())
        return;
    it->state = State::Ended;
    updateRow(static_cast<int>(it - entries_.begin()));
    if (!console->model().succeeded() && stopAtFailed_->isChecked())
        stopping_ = true;
    // The console finishes its own end first.
    QTimer::singleShot(0, this, [this] { startNext(); });
}

void CompileQueue::stop() {
    if (!running_)
        return;
    // Set before the console is told to stop, so the startNext() that follows its end starts no
    // further map. Between two maps no console is running, and the startNext() already queued sees
    // the flag.
    stopping_ = true;
    for (Entry& e : entries_) {
        if (e.state == State::Running && e.console)
            e.console->stop();
    }
    updateButtons();
}

}  // namespace vesk::app
