#include "app/CompileConsole.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTextBlock>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#ifdef VESK_HAVE_DBUS
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#endif
#include <string>
#include <vector>

#include "app/LineColours.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTree.h"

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

// The lines the Output view holds: the last ones of the run. The log keeps
// them all; a flood of output scrolls by faster than anyone reads it.
constexpr size_t kViewLines = 2000;

// The lines the view shows while output comes faster than it can take it
// in: a screenful and more, the rest comes back when the output calms down.
constexpr size_t kLiveLines = 200;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// How a run that did not succeed ended, for the progress bar: "Leak",
// "Failed", "Cancelled".
std::string endStateText(const console::RunModel& model, bool unfinished) {
    if (unfinished)
        return "Failed";
    if (model.leak())
        return "Leak";
    std::string text = "Failed";
    for (const console::StepRow& row : model.steps()) {
        if (row.state == console::StepState::Cancelled) {
            text = "Cancelled";
        } else if (!console::succeeded(row.state) && row.state != console::StepState::Skipped &&
                   row.state != console::StepState::Waiting) {
            return "Failed";
        }
    }
    return model.cancelled() ? "Cancelled" : text;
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

    output_ = new QPlainTextEdit(this);
    output_->setAccessibleName("Output");
    output_->setReadOnly(true);
    output_->setUndoRedoEnabled(false);
    output_->setLineWrapMode(QPlainTextEdit::NoWrap);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    output_->setMaximumBlockCount(static_cast<int>(kViewLines) + 1);
    recent_.resize(kViewLines);

    input_ = new QLineEdit(this);
    input_->setAccessibleName("Input");
    input_->setPlaceholderText("Type here to answer the run, then press Enter");
    connect(input_, &QLineEdit::returnPressed, this, [this] {
        type(input_->text().toStdString(), true);
        input_->clear();
    });

    leakPanel_ = new QFrame(this);
    leakPanel_->setAccessibleName("Leak");
    leakPanel_->setFrameShape(QFrame::StyledPanel);
    leakText_ = new QLabel(leakPanel_);
    leakText_->setWordWrap(true);
    leakText_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* openFolder = new QPushButton("Open map folder", leakPanel_);
    auto* copyPath = new QPushButton("Copy point-file path", leakPanel_);
    leakButtons_ = new QHBoxLayout;
    leakButtons_->addWidget(openFolder);
    leakButtons_->addWidget(copyPath);
    leakButtons_->addStretch();
    auto* leakLayout = new QVBoxLayout(leakPanel_);
    leakLayout->addWidget(leakText_);
    leakLayout->addLayout(leakButtons_);
    leakPanel_->hide();
    connect(openFolder, &QPushButton::clicked, this, [this] {
        const auto& leak = model_->leak();
        if (leak && hooks_.openDocument) {
            const std::string& file = leak->pointFile;
            hooks_.openDocument(file.substr(0, file.rfind('/') + 1));
        }
    });
    connect(copyPath, &QPushButton::clicked, this, [this] {
        if (const auto& leak = model_->leak())
            QApplication::clipboard()->setText(qs(leak->pointFile));
    });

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

CompileConsole::~CompileConsole() {
    if (pid_ > 0) {
        killSession(SIGKILL);
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    for (const int fd : {master_, eventFd_, logFd_, pidFd_}) {
        if (fd >= 0)
            ::close(fd);
    }
}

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
    button->setParent(leakPanel_);
    leakButtons_->insertWidget(leakButtons_->count() - 1, button);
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
    output_->clear();
    leakPanel_->hide();
    summary_->clear();
    currentShown_ = false;
    viewFirst_ = 0;
    viewLast_ = 0;
    events_ = {};
    model_ = std::make_unique<console::RunModel>(static_cast<console::OutputSink&>(*this));
    stopping_ = false;
    draining_ = false;
    terminalClosed_ = false;
    marks_ = {};
    pendingEvents_.clear();
    eventMarks_ = 0;
    eventsApplied_ = 0;
    endSeen_ = false;
    logPath_ = logPath;

    // A new file, not the old one cut short: the history may still be
    // reading the last run's log.
    ::unlink(logPath.c_str());
    logFd_ = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (logFd_ < 0) {
        summary_->setText(qs("Cannot create file " + logPath));
        return false;
    }
    int events[2];
    if (::pipe2(events, O_CLOEXEC) != 0) {
        summary_->setText("Cannot start the run: no pipe");
        return false;
    }
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) {
        ::close(events[0]);
        ::close(events[1]);
        summary_->setText("Cannot start the run: no pseudo-terminal");
        return false;
    }
    // Output passes untouched: lines end with a bare line feed, as in a log
    // written without a terminal, and no byte costs the terminal any work on
    // its way. Input keeps its line editing, for a batch that asks.
    termios mode{};
    if (::tcgetattr(slave, &mode) == 0) {
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    ::fcntl(master_, F_SETFD, FD_CLOEXEC);

    std::vector<std::string> args{runner, "--events", std::to_string(kEventDescriptor), "-C",
                                  folder};
    if (stopAtFailure_->isChecked())
        args.emplace_back("--stop-at-first-failure");
    if (!halfLifeFolder_.empty()) {
        args.emplace_back("--half-life");
        args.push_back(halfLifeFolder_);
    }
    args.push_back(batch);
    // The runner gets a session of its own on the pseudo-terminal, and the
    // run's mark, which every process it starts carries wherever it goes:
    // a stop reaches them all.
    platform::ChildPlan plan;
    plan.argv = std::move(args);
    plan.group = platform::ChildPlan::Group::Session;
    plan.terminal = slave;
    plan.descriptors = {{kEventDescriptor, events[1]}};
    const platform::StartedChild child = platform::startChild(plan);
    ::close(slave);
    ::close(events[1]);
    if (!child.started()) {
        for (int* fd : {&events[0], &master_, &logFd_}) {
            ::close(*fd);
            *fd = -1;
        }
        summary_->setText(
            qs("Cannot start the batch runner " + runner + ": " + std::strerror(child.error)));
        return false;
    }
    const pid_t pid = child.pid;
    treeMark_ = child.mark;
    pid_ = pid;
    eventFd_ = events[0];
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
    ::fcntl(eventFd_, F_SETFL, ::fcntl(eventFd_, F_GETFL) | O_NONBLOCK);
    clock_.start();

    outputNotifier_ = new QSocketNotifier(master_, QSocketNotifier::Read, this);
    connect(outputNotifier_, &QSocketNotifier::activated, this, [this] { readOutput(); });
    eventNotifier_ = new QSocketNotifier(eventFd_, QSocketNotifier::Read, this);
    connect(eventNotifier_, &QSocketNotifier::activated, this, [this] { readEvents(); });
    // The run ends when the runner exits, not when the terminal closes: a
    // tool may leave a process behind that holds it open (wine does, for a
    // second or so). A process descriptor tells of the exit at once; the
    // timer is there for the running step's time, and for kernels without
    // one.
    pidFd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (pidFd_ >= 0) {
        ::fcntl(pidFd_, F_SETFD, FD_CLOEXEC);
        exitNotifier_ = new QSocketNotifier(pidFd_, QSocketNotifier::Read, this);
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
    if (master_ < 0)
        return;
    char buffer[65536];
    size_t taken = 0;
    while (taken < kReadPerTurn) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // EIO: every holder of the terminal has closed it; EAGAIN: no more
            // for now.
            if (n == 0 || errno != EAGAIN) {
                terminalClosed_ = true;
                if (outputNotifier_ != nullptr)
                    outputNotifier_->setEnabled(false);
            }
            break;
        }
        marks_.feed(std::string_view(buffer, static_cast<size_t>(n)), *this);
        taken += static_cast<size_t>(n);
    }
    if (!flushTimer_.isActive())
        flushTimer_.start();
    if (draining_ && (endSeen_ || terminalClosed_))
        QTimer::singleShot(0, this, [this] { finishRun(); });
}

void CompileConsole::runOutput(std::string_view bytes) {
    if (bytes.empty())
        return;
    platform::fs::writeAll(logFd_, bytes);
    model_->onOutput(bytes);
}

void CompileConsole::runMark(console::RunMark mark) {
    if (mark == console::RunMark::End) {
        endSeen_ = true;
        return;
    }
    // The runner sends an event before it writes the event's mark, so an
    // event whose mark is here is in its pipe, if not read yet; the output
    // after the mark must wait for it.
    ++eventMarks_;
    if (pendingEvents_.size() < eventMarks_ - eventsApplied_)
        readEventPipe();
    applyEvents(false);
}

void CompileConsole::applyEvents(bool all) {
    while (!pendingEvents_.empty() && (all || eventsApplied_ < eventMarks_)) {
        model_->onEvent(pendingEvents_.front(), nowMs());
        pendingEvents_.pop_front();
        ++eventsApplied_;
    }
}

void CompileConsole::readEvents() {
    if (eventFd_ < 0)
        return;
    // An event takes effect once the output before it is in: the runner
    // marks its place in the output.
    readOutput();
    readEventPipe();
    applyEvents(false);
    flushOutput();
    updateSteps();
}

void CompileConsole::readEventPipe() {
    char buffer[4096];
    while (eventFd_ >= 0) {
        const ssize_t n = ::read(eventFd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0 && eventNotifier_ != nullptr)
                eventNotifier_->setEnabled(false);
            break;
        }
        events_.feed(std::string_view(buffer, static_cast<size_t>(n)),
                     [this](const console::RunEvent& e) { pendingEvents_.push_back(e); });
    }
}

void CompileConsole::poll() {
    if (pid_ <= 0)
        return;
    int status = 0;
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == 0) {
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
    pid_ = -1;
    pollTimer_.stop();
    if (stopping_)
        killSession(SIGKILL);  // anything of the run that is still there
    killTimer_.stop();
    readEvents();
    if (endSeen_ || terminalClosed_ || master_ < 0) {
        finishRun();
        return;
    }
    draining_ = true;
    drainTimer_.start();
}

void CompileConsole::finishRun() {
    if (!draining_ && pid_ > 0)
        return;
    if (master_ < 0 && eventFd_ < 0 && logFd_ < 0)
        return;  // finished already
    draining_ = false;
    drainTimer_.stop();
    readOutput();
    marks_.release(*this);
    readEvents();
    applyEvents(true);  // those whose mark never came
    for (QSocketNotifier** notifier : {&outputNotifier_, &eventNotifier_, &exitNotifier_}) {
        // Possibly the one whose signal runs this: it goes once that is over.
        if (*notifier != nullptr) {
            (*notifier)->setEnabled(false);
            (*notifier)->deleteLater();
        }
        *notifier = nullptr;
    }
    for (int* fd : {&master_, &eventFd_, &logFd_, &pidFd_}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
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
    if (const auto& leak = model_->leak()) {
        std::string text = "The map has a hole to the void: the compile found a leak";
        if (leak->place)
            text +=
                ", reached from the entity " + leak->place->entity + " at " + leak->place->position;
        text += ".";
        if (!leak->pointFile.empty())
            text += "\nPoint file: " + leak->pointFile;
        leakText_->setText(qs(text));
        leakPanel_->show();
    }
    progress_->setRange(0, 100);
    progress_->setValue(model_->succeeded() ? 100 : progress_->value());
    // A run that did not succeed shows how it ended, not a percentage.
    if (!model_->succeeded())
        progress_->setFormat(qs(endStateText(*model_, unfinished)));
    notifyEnd(summary);
    if (model_->succeeded() && startGame_->isChecked() && hooks_.runGame)
        hooks_.runGame();
    emit finished();
    if (closeAfterStop_) {
        closeAfterStop_ = false;
        close();
    }
}

void CompileConsole::lineEnded(std::string_view line, console::LineKind kind) {
    // Lines stay bytes until the view takes them: in a flood most of them
    // scroll by unseen, and only the last ones are ever turned into text.
    Recent& slot = recent_[static_cast<size_t>(model_->lineCount() - 1) % kViewLines];
    slot.text.assign(line);
    slot.kind = kind;
    if (lineHook_)
        lineHook_(model_->lineCount() - 1, line);
}

void CompileConsole::flushOutput(bool whole) {
    QScrollBar* bar = output_->verticalScrollBar();
    const bool atEnd = bar->value() >= bar->maximum() - 2;
    const size_t ended = model_->lineCount();
    const size_t kept = std::min(ended, kViewLines);  // the lines recent_ holds
    size_t from = viewLast_;
    bool rebuild = false;
    if (ended - viewLast_ > kLiveLines && !whole) {
        // A flood: the view shows only its newest lines until it calms down.
        from = ended - kLiveLines;
        rebuild = true;
    } else if (whole || ended == viewLast_) {
        // Fewer lines in the view than are kept (a flood cut it short): once
        // no new line comes, or the run is over, all the kept ones go back in.
        rebuild = viewFirst_ > ended - kept || viewLast_ < ended - kept;
        if (rebuild)
            from = ended - kept;
    }
    if (rebuild) {
        output_->clear();
        currentShown_ = false;
        viewFirst_ = from;
    }
    // Nothing new to show: a line written on past what the view keeps of it
    // looks the same, and drawing it again would cost as much as the line.
    if (!rebuild && from == ended && currentShown_ && model_->currentLine() == shownCurrent_)
        return;
    QTextCursor cursor(output_->document());
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    // The line being written is the last block; it is drawn anew.
    if (currentShown_) {
        cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    // Runs of lines of one kind go in at once.
    QByteArray run;
    console::LineKind runKind = console::LineKind::Plain;
    const auto insertRun = [&] {
        if (run.isEmpty())
            return;
        QTextCharFormat format;
        if (runKind != console::LineKind::Plain)
            format.setForeground(lineColour(runKind));
        cursor.insertText(QString::fromUtf8(run), format);
        run.clear();
    };
    for (size_t n = from; n < ended; ++n) {
        const Recent& line = recent_[n % kViewLines];
        if (line.kind != runKind) {
            insertRun();
            runKind = line.kind;
        }
        run.append(line.text.data(), static_cast<qsizetype>(line.text.size()));
        run.append('\n');
    }
    insertRun();
    cursor.insertText(qs(model_->currentLine()), QTextCharFormat());
    shownCurrent_ = model_->currentLine();
    currentShown_ = true;
    cursor.endEditBlock();
    viewLast_ = ended;
    // The view holds the last lines; the last block is the line being written.
    const size_t held = static_cast<size_t>(output_->document()->blockCount()) - 1;
    viewFirst_ = ended > held ? ended - held : 0;
    if (atEnd)
        bar->setValue(bar->maximum());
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
    const bool held = line >= viewFirst_;
    const QTextBlock block = output_->document()->findBlockByNumber(
        line > viewFirst_ ? static_cast<int>(line - viewFirst_) : 0);
    if (!block.isValid())
        return false;
    QTextCursor cursor(block);
    output_->setTextCursor(cursor);
    // The line goes to the top of the view.
    output_->verticalScrollBar()->setValue(output_->verticalScrollBar()->maximum());
    output_->ensureCursorVisible();
    return held;
}

void CompileConsole::stop() {
    if (pid_ <= 0 || stopping_)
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
    if ((pid_ <= 0 && !stopping_) || treeMark_.empty())
        return;
    // Once the runner is reaped its pid may be another's: the mark alone tells.
    platform::signalTree(pid_ > 0 ? pid_ : -1, treeMark_, signal);
}

void CompileConsole::type(const std::string& text, bool enter) const {
    if (master_ < 0 || pid_ <= 0)
        return;
    std::string bytes = text;
    if (enter)
        bytes += '\r';
    platform::fs::writeAll(master_, bytes);
}

void CompileConsole::notifyEnd(const std::string& summary) {
    if (isActiveWindow() || summary.empty())
        return;
#ifdef VESK_HAVE_DBUS
    const char* service = "org.freedesktop.Notifications";
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected() && bus.interface() != nullptr &&
        bus.interface()->isServiceRegistered(service)) {
        QDBusMessage notify = QDBusMessage::createMethodCall(
            service, "/org/freedesktop/Notifications", service, "Notify");
        notify << QString("VESK") << 0u << QString() << windowTitle() << qs(summary)
               << QStringList() << QVariantMap() << -1;
        bus.asyncCall(notify);
        return;
    }
#endif
    QApplication::alert(this);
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
