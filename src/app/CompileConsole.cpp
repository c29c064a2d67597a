#include "app/CompileConsole.h"

#include <fcntl.h>
#include <unistd.h>

#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSocketNotifier>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <csignal>
#include <string>
#include <vector>

#include "app/DesktopNotice.h"
#include "app/LeakPanel.h"
#include "app/OutputView.h"
#include "console/RunEndText.h"
#include "platform/UniqueFd.h"

namespace vesk::app {

namespace {

// The descriptor the runner reports its steps on.
constexpr int kEventDescriptor = 3;

// How long the end of a run waits for the output still on its way through
// the terminal when no end mark comes.
constexpr int kDrainMs = 2000;

// How much output one turn of the event loop takes in, so that a flood of
// output never holds the window still.
constexpr size_t kReadPerTurn = size_t{64} * 1024;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

CompileConsole::CompileConsole(Hooks hooks, QWidget* parent)
    : QWidget(parent, Qt::Window), hooks_(std::move(hooks)) {
    setWindowTitle("Compile");
    resize(900, 640);

    steps_ = new QTreeWidget(this);
    steps_->setAccessibleName("Steps");
    steps_->setColumnCount(5);
    steps_->setHeaderLabels({"Program", "State", "Time", "Exit", "Problems"});
    steps_->setRootIsDecorated(false);
    steps_->setMaximumHeight(170);
    steps_->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    connect(steps_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { showStep(item); });

    progress_ = new QProgressBar(this);
    progress_->setAccessibleName("Progress");
    progress_->setRange(0, 100);
    progress_->setValue(0);

    output_ = new OutputView(this);

    input_ = new QLineEdit(this);
    input_->setAccessibleName("Input");
    input_->setPlaceholderText("Type here to answer the run, then press Enter");
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        type(input_->text().toStdString(), true);
        input_->clear();
    });

    leakPanel_ = new LeakPanel(
        [this](const std::string& folder) {
            if (hooks_.openDocument)
                hooks_.openDocument(folder);
        },
        this);
    leakPanel_->hide();

    summary_ = new QLabel(this);
    summary_->setAccessibleName("Summary");
    stopAtFailure_ = new QCheckBox("Stop at the first failure", this);
    stopAtFailure_->setChecked(true);
    startGame_ = new QCheckBox("Start the game after a successful compile", this);
    const auto remember = [this] {
        if (hooks_.remember)
            hooks_.remember(stopAtFailure_->isChecked(), startGame_->isChecked());
    };
    connect(stopAtFailure_, &QCheckBox::toggled, this, remember);
    connect(startGame_, &QCheckBox::toggled, this, remember);

    stopButton_ = new QPushButton("Stop", this);
    stopButton_->setEnabled(false);
    connect(stopButton_, &QPushButton::clicked, this, [this] { stop(); });
    runGame_ = new QPushButton("Run the game", this);
    connect(runGame_, &QPushButton::clicked, this, [this] {
        if (hooks_.runGame)
            hooks_.runGame();
    });
    openLog_ = new QPushButton("Open log", this);
    openLog_->setEnabled(false);
    connect(openLog_, &QPushButton::clicked, this, [this] {
        if (hooks_.openDocument && !logPath_.empty())
            hooks_.openDocument(logPath_);
    });

    boxes_ = new QHBoxLayout;
    boxes_->addWidget(stopAtFailure_);
    boxes_->addWidget(startGame_);
    boxes_->addStretch();
    buttons_ = new QHBoxLayout;
    buttons_->addWidget(summary_, 1);
    buttons_->addWidget(stopButton_);
    buttons_->addWidget(runGame_);
    buttons_->addWidget(openLog_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(steps_);
    layout->addWidget(progress_);
    layout->addWidget(output_, 1);
    layout->addWidget(input_);
    layout->addWidget(leakPanel_);
    layout->addLayout(boxes_);
    layout->addLayout(buttons_);

    model_ = std::make_unique<console::RunModel>(static_cast<console::OutputSink&>(*this));
    pollTimer_.setInterval(50);
    connect(&pollTimer_, &QTimer::timeout, this, [this] { poll(); });
    flushTimer_.setInterval(40);
    flushTimer_.setSingleShot(true);
    connect(&flushTimer_, &QTimer::timeout, this, [this] {
        flushOutput();
        updateSteps();
    });
    killTimer_.setInterval(3000);
    killTimer_.setSingleShot(true);
    connect(&killTimer_, &QTimer::timeout, this, [this] { killSession(SIGKILL); });
    drainTimer_.setInterval(kDrainMs);
    drainTimer_.setSingleShot(true);
    connect(&drainTimer_, &QTimer::timeout, this, [this] { finishRun(); });
}

CompileConsole::~CompileConsole() = default;

void CompileConsole::addButton(QWidget* button) {
    button->setParent(this);
    buttons_->addWidget(button);
}

void CompileConsole::addCheckBox(QCheckBox* box) {
    box->setParent(this);
    boxes_->insertWidget(boxes_->count() - 1, box);
}

void CompileConsole::addNote(const std::string& text) {
    const QString shown = summary_->text();
    summary_->setText(shown.isEmpty() ? qs(text) : shown + "\n" + qs(text));
}

void CompileConsole::addBelowOutput(QWidget* panel) {
    auto* box = static_cast<QVBoxLayout*>(layout());
    box->insertWidget(box->indexOf(output_) + 1, panel);
}

void CompileConsole::addLeakButton(QWidget* button) {
    leakPanel_->addButton(button);
}

void CompileConsole::setStepNote(int step, const QString& note) {
    updateSteps();
    if (QTreeWidgetItem* item = steps_->topLevelItem(step))
        item->setText(4, note);
}

void CompileConsole::setStopAtFirstFailure(bool on) {
    stopAtFailure_->setChecked(on);
}

void CompileConsole::setStartGameAfterSuccess(bool on) {
    startGame_->setChecked(on);
}

bool CompileConsole::start(const std::string& runner, const std::string& batch,
                           const std::string& folder, const std::string& logPath,
                           const std::string& mapName) {
    if (running())
        return false;
    // Line breaks in a map's name show as the symbols for them, never as a
    // broken title.
    QString shownName = qs(mapName);
    shownName.replace('\r', QChar(0x240D)).replace('\n', QChar(0x240A));
    setWindowTitle(QString::fromUtf8("Compile \u2013 ") + shownName);
    steps_->clear();
    output_->reset();
    leakPanel_->hide();
    summary_->clear();
    model_ = std::make_unique<console::RunModel>(static_cast<console::OutputSink&>(*this));
    stopping_ = false;
    draining_ = false;
    terminalClosed_ = false;
    logPath_ = logPath;

    // A new file, not the old one cut short: the history may still be
    // reading the last run's log.
    ::unlink(logPath.c_str());
    platform::UniqueFd log(::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!log.ok()) {
        summary_->setText(qs("Cannot create file " + logPath));
        return false;
    }
    std::vector<std::string> args{runner, "--events", std::to_string(kEventDescriptor), "-C",
                                  folder};
    if (stopAtFailure_->isChecked())
        args.emplace_back("--stop-at-first-failure");
    if (!halfLifeFolder_.empty()) {
        args.emplace_back("--half-life");
        args.push_back(halfLifeFolder_);
    }
    args.push_back(batch);
    // The runner gets a session of its own on a pseudo-terminal, and the
    // run's mark, which every process it starts carries wherever it goes:
    // a stop reaches them all.
    if (const std::string failure = process_.start(std::move(args), kEventDescriptor);
        !failure.empty()) {
        summary_->setText(qs(failure));
        return false;
    }
    clock_.start();
    feed_ = std::make_unique<console::RunFeed>(process_, *model_, std::move(log),
                                               [this] { return nowMs(); });

    outputNotifier_ = new QSocketNotifier(process_.outputDescriptor(), QSocketNotifier::Read, this);
    connect(outputNotifier_, &QSocketNotifier::activated, this, [this] { readOutput(); });
    eventNotifier_ = new QSocketNotifier(process_.eventDescriptor(), QSocketNotifier::Read, this);
    connect(eventNotifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // The run ends when the runner exits, not when the terminal closes: a
    // tool may leave a process behind that holds it open (wine does, for a
    // second or so). A process descriptor tells of the exit at once; the
    // timer is there for the running step's time, and for kernels without
    // one.
    if (process_.exitDescriptor() >= 0) {
        exitNotifier_ = new QSocketNotifier(process_.exitDescriptor(), QSocketNotifier::Read, this);
        connect(exitNotifier_, &QSocketNotifier::activated, this, [this] { poll(); });
    }
    pollTimer_.start();
    stopButton_->setEnabled(true);
    openLog_->setEnabled(true);
    progress_->setRange(0, 100);
    progress_->setValue(0);
    progress_->resetFormat();
    emit started();
    return true;
}

void CompileConsole::readOutput() {
    if (!feed_)
        return;
    if (!feed_->readOutput(kReadPerTurn)) {
        terminalClosed_ = true;
        if (outputNotifier_ != nullptr)
            outputNotifier_->setEnabled(false);
    }
    if (!flushTimer_.isActive())
        flushTimer_.start();
    if (draining_ && (feed_->endSeen() || terminalClosed_))
        QTimer::singleShot(0, this, [this] { finishRun(); });
}

void CompileConsole::readEvents() {
    if (!feed_)
        return;
    // An event takes effect once the output before it is in: the runner
    // marks its place in the output.
    readOutput();
    if (!feed_->readEvents() && eventNotifier_ != nullptr)
        eventNotifier_->setEnabled(false);
    flushOutput();
    updateSteps();
}

void CompileConsole::poll() {
    if (process_.pid() <= 0)
        return;
    if (!process_.reapIfExited()) {
        updateSteps();  // the running step's time
        return;
    }
    runnerExited();
}

void CompileConsole::runnerExited() {
    // The runner has ended (and is reaped). Its events are all in their
    // pipe; its output and the tools' may still be on their way through the
    // terminal, up to the end mark it wrote last. A runner killed before it
    // could write the mark, or a process the run left behind that keeps the
    // terminal open (wine's), must not hold the run open: the wait for the
    // rest is bounded.
    pollTimer_.stop();
    if (stopping_)
        killSession(SIGKILL);  // anything of the run that is still there
    killTimer_.stop();
    readEvents();
    if (!feed_ || feed_->endSeen() || terminalClosed_) {
        finishRun();
        return;
    }
    draining_ = true;
    drainTimer_.start();
}

void CompileConsole::finishRun() {
    if (!draining_ && process_.pid() > 0)
        return;
    if (!feed_)
        return;  // finished already
    draining_ = false;
    drainTimer_.stop();
    readOutput();
    feed_->end();
    for (QSocketNotifier** notifier : {&outputNotifier_, &eventNotifier_, &exitNotifier_}) {
        // Possibly the one whose signal runs this: it goes once that is over.
        if (*notifier != nullptr) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
        }
        *notifier = nullptr;
    }
    feed_.reset();
    process_.close();
    model_->endOutput();
    const bool unfinished = !model_->finished() && !stopping_;
    model_->cancel(nowMs(), stopping_);
    flushOutput(true);
    updateSteps();
    stopButton_->setEnabled(false);

    const std::string summary = unfinished
                                    ? "Failed: the batch runner ended before the batch did (" +
                                          console::elapsedText(nowMs()) + ")"
                                    : model_->summary(0, nowMs());
    summary_->setText(qs(summary));
    if (const auto& leak = model_->leak())
        leakPanel_->showLeak(*leak);
    progress_->setRange(0, 100);
    progress_->setValue(model_->succeeded() ? 100 : progress_->value());
    // A run that did not succeed shows how it ended, not a percentage.
    if (!model_->succeeded())
        progress_->setFormat(qs(console::endStateText(*model_, unfinished)));
    showDesktopNotice(*this, summary);
    if (model_->succeeded() && startGame_->isChecked() && hooks_.runGame)
        hooks_.runGame();
    emit finished();
    if (closeAfterStop_) {
        closeAfterStop_ = false;
        close();
    }
}

void CompileConsole::lineEnded(std::string_view line, console::LineKind kind) {
    const size_t number = model_->lineCount() - 1;
    output_->keep(number, line, kind);
    if (lineHook_)
        lineHook_(number, line);
}

void CompileConsole::flushOutput(bool whole) {
    output_->update(model_->lineCount(), model_->currentLine(), whole);
}

void CompileConsole::updateSteps() {
    const auto& rows = model_->steps();
    for (auto i = static_cast<size_t>(steps_->topLevelItemCount()); i < rows.size(); ++i)
        steps_->addTopLevelItem(new QTreeWidgetItem(steps_));
    for (size_t i = 0; i < rows.size(); ++i) {
        const console::StepRow& r = rows[i];
        QTreeWidgetItem* item = steps_->topLevelItem(static_cast<int>(i));
        item->setText(0, qs(r.name));
        item->setToolTip(0, qs(r.line));
        item->setText(1, qs(std::string{console::stateText(r.state)}));
        const std::int64_t end = r.endedMs >= 0 ? r.endedMs : nowMs();
        item->setText(2, r.startedMs >= 0 ? qs(console::elapsedText(end - r.startedMs)) : "");
        item->setText(3, qs(r.status));
    }
    if (model_->runningStep() >= 0) {
        if (const auto p = model_->progress()) {
            progress_->setRange(0, 100);
            progress_->setValue(*p);
        } else {
            progress_->setRange(0, 0);  // busy, without a measure
        }
    }
}

void CompileConsole::showStep(QTreeWidgetItem* item) {
    const int index = steps_->indexOfTopLevelItem(item);
    if (index < 0 || static_cast<size_t>(index) >= model_->steps().size())
        return;
    showLine(model_->steps()[static_cast<size_t>(index)].firstLine);
}

bool CompileConsole::showLine(size_t line) {
    flushOutput();
    return output_->showLine(line);
}

void CompileConsole::stop() {
    if (process_.pid() <= 0 || stopping_)
        return;
    stopping_ = true;
    // The runner passes the signal on to the running tool's group, waits a
    // little and kills it; whatever is left of the run is killed after 3 s.
    killSession(SIGTERM);
    killTimer_.start();
}

void CompileConsole::stopAndClose() {
    if (!running())
        return;
    closeAfterStop_ = true;
    stop();
}

// Sends signal to every process of the run: the runner, the tools, and
// whatever they started, in the run's session or not (platform/ProcessTree.h);
// never wine's own processes.
void CompileConsole::killSession(int signal) {
    if (process_.pid() <= 0 && !stopping_)
        return;
    process_.signal(signal);
}

void CompileConsole::type(const std::string& text, bool enter) const {
    std::string bytes = text;
    if (enter)
        bytes += '\r';
    process_.type(bytes);
}

void CompileConsole::closeEvent(QCloseEvent* event) {
    if (!running()) {
        event->accept();
        return;
    }
    const bool stopIt = hooks_.confirmClose ? hooks_.confirmClose() : false;
    if (stopIt)
        stopAndClose();
    event->ignore();
}

}  // namespace vesk::app
