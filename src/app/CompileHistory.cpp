/*
 * Follows the compile consoles and hands each prepared run to the history recorder once it ends.
 * beforeRun() fills pending_ and snapshot_, the console's started signal marks the run as begun,
 * and its finished signal moves it to the recorder along with the log's path. beforeRun() has to
 * come before the console starts, or both signals are ignored. The recorder's callbacks come back
 * to this object as queued calls, which then update the console's note and the history window.
 */
#include "app/CompileHistory.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QMessageBox>
#include <QPushButton>
#include <cstdio>

#include "app/CompileConsole.h"
#include "app/ConsoleDiagnosis.h"
#include "app/HistoryWindow.h"
#include "app/QtServices.h"
#include "core/Session.h"
#include "history/Capture.h"
#include "history/RunDiagnosis.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/StateFile.h"
#include "settings/StoredSettings.h"

namespace vesk::app {

namespace {

using settings::kProgramSection;
// The choice is stored under this name; with another name, a choice saved earlier would no longer
// be found.
constexpr const char* kTakeVersionKey = "TakeVersionBeforeCompile";

}  // namespace

CompileHistory::CompileHistory(core::Session& session, std::function<void()> compile,
                               QObject* parent)
    : QObject(parent), session_(session), compile_(std::move(compile)) {}

CompileHistory::~CompileHistory() {
    // The window reads through the recorder: it goes first. Then what is
    // queued is written, within a bounded wait; what is not is said on
    // stderr, the windows being gone.
    delete window_.data();
    // The recorder's callbacks test this flag. It is set before the recorder goes, so that those
    // that run during the reset queue nothing to an object being destroyed.
    closing_ = true;
    recorder_.reset();
}

// Waiting for the recorder is not enough: its callbacks have only queued their calls to this
// object. Delivering those here means that notes and window updates are done when this returns,
// without running the whole event loop.
void CompileHistory::waitForRecords() {
    if (recorder_)
        recorder_->wait();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

// Made on first use and kept until the destructor. Null while the session has no program folder,
// so callers have to test it.
history::Recorder* CompileHistory::recorder() {
    if (!recorder_ && !session_.programDir.empty()) {
        const auto notice = [this](const std::string& text) {
            if (closing_)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, text] {
                    // Kept as well as shown, so that a history window opened later can still show
                    // it.
                    notice_ = text;
                    warn(text);
                },
                Qt::QueuedConnection);
        };
        recorder_ = std::make_unique<history::Recorder>(session_.programDir, history::Limits{},
                                                        history::RecorderTiming{}, notice);
    }
    return recorder_.get();
}

HistoryWindow* CompileHistory::window() const {
    return window_;
}

std::string CompileHistory::stateFile() const {
    return settings::stateFilePath(session_);
}

void CompileHistory::attach(CompileConsole& console) {
    console_ = &console;
    auto* open = new QPushButton("History\u2026");
    open->setAccessibleName("History");
    connect(open, &QPushButton::clicked, this, [this] { showWindow(); });
    console.addButton(open);

    takeVersion_ = new QCheckBox("Take a version before compiling");
    if (!session_.programDir.empty())
        takeVersion_->setChecked(
            platform::IniFile{stateFile()}.readBool(kProgramSection, kTakeVersionKey, false));
    // Connected after the stored state is set, so that loading the choice does not write it
    // straight back.
    connect(takeVersion_, &QCheckBox::toggled, this, [this](bool on) { remember(on); });
    console.addCheckBox(takeVersion_);

    // Several consoles may run one after the other (a queue of maps): each
    // run is recorded from its own.
    connect(&console, &CompileConsole::started, this, [this, c = &console] {
        console_ = c;
        runStarted();
    });
    connect(&console, &CompileConsole::finished, this, [this, c = &console] {
        console_ = c;
        runFinished();
    });
}

void CompileHistory::remember(bool on) {
    if (session_.programDir.empty())
        return;
    // A failed write is shown here, since an exception must not leave a slot called by Qt. The box
    // keeps its new state for this session.
    try {
        platform::IniFile{stateFile()}.writeBool(kProgramSection, kTakeVersionKey, on);
    } catch (const std::exception& e) {
        showErrorBox(console_, e.what());
    }
}

// Prepares the record of the run about to start, replacing one that was prepared but never
// finished. A batch that cannot be read counts as empty text, so it does not stop the compile.
// With fullBatch empty or the same path as batch, the text already in pending_ is used instead of
// reading the file twice.
void CompileHistory::beforeRun(const std::string& batch, const std::string& mapFile,
                               const std::string& logPath, history::Plan plan,
                               const std::string& fullBatch,
                               const std::shared_ptr<const changes::MapSnapshot>& snapshot) {
    pending_ = history::beginRun(session_, platform::fs::readFile(batch).value_or(std::string{}),
                                 mapFile, QDateTime::currentMSecsSinceEpoch());
    pending_->plan = plan;
    pending_->fullBatch = fullBatch.empty() || fullBatch == batch
                              ? pending_->batch
                              : platform::fs::readFile(fullBatch).value_or(std::string{});
    if (snapshot) {
        // A snapshot already taken is wrapped in a future that is ready at once, so runFinished()
        // handles both cases alike.
        std::promise<changes::MapSnapshot> ready;
        ready.set_value(*snapshot);
        snapshot_ = ready.get_future().share();
    } else {
        // The map as the run starts, read while it goes on.
        const std::string tools = session_.form.text(controls::edTools);
        // The task works on copies, so later changes to the form or to pending_ do not reach it. A
        // future from std::async waits for its task when the last reference goes, so replacing
        // snapshot_ can block until an earlier reading ends.
        snapshot_ = std::async(std::launch::async, [mapFile, batch = pending_->fullBatch, tools] {
                        return changes::takeSnapshot(mapFile, batch, tools);
                    }).share();
    }
    logPath_ = logPath;
    // Only runStarted() sets this, so a finished signal without a start after this point records
    // nothing.
    running_ = false;
}

// False as well before a console is attached, when there is no check box yet.
bool CompileHistory::takeVersion() const {
    return takeVersion_ != nullptr && takeVersion_->isChecked();
}

std::optional<int> CompileHistory::pendingVersion() const {
    return pending_ ? pending_->version : std::nullopt;
}

void CompileHistory::runStarted() {
    if (!pending_)
        return;
    running_ = true;
    // Taken when the console reports the start, so that time spent between beforeRun() and the
    // start does not count.
    pending_->startedMs = QDateTime::currentMSecsSinceEpoch();
    clock_.start();
}

void CompileHistory::runFinished() {
    if (!pending_ || !running_ || !console_)
        return;
    // Moved out and cleared first: a second finished signal finds nothing pending and cannot
    // record the run twice.
    history::Run run = std::move(*pending_);
    pending_.reset();
    running_ = false;
    // The console's clock starts with the run, as this one does.
    history::finishRun(run, console_->model(), session_.toolNames, clock_.elapsed());
    // The console's diagnosis, when it has one, gives the run's problems;
    // the figures of the .bsp its BSP step wrote are read on the recorder's
    // thread.
    if (auto* diagnosis =
            console_->findChild<ConsoleDiagnosis*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Set even when the list of problems is empty, which tells a run without problems from one
        // that was never diagnosed.
        run.diagnosed = true;
        run.problems = history::problemsOf(diagnosis->settledRows());
    }
    const std::string bsp = diag::compiledBsp(console_->model().steps());
    history::Recorder* history = recorder();
    if (history == nullptr)
        return;
    // The recorder takes the log from its file first, before the next run
    // can overwrite it. The limit figures and the map's copy join the run on
    // the recorder's thread, which waits for the map's reading when it is
    // not done yet; a .bsp that cannot be read costs only the figures.
    const history::Recorder::Complete complete = [snapshot = snapshot_, bsp](history::Run& r) {
        try {
            history::takeLimits(r, bsp);
        } catch (const std::exception&) {
            // Drops figures taken before the failure, so that the run never keeps half a set.
            r.limits.clear();
        }
        if (!snapshot.valid())
            return;
        const changes::MapSnapshot& taken = snapshot.get();
        r.mapText = taken.mapText;
        r.mapHash = taken.mapHash;
        r.inputs = taken.inputs;
    };
    // The callback above has its own copy of the future. Letting go of this one keeps the map's
    // text from staying in memory until the next run.
    snapshot_ = {};
    history->record(
        std::move(run), logPath_,
        [this](std::int64_t, const std::string& error) {
            if (closing_) {
                // With no window left to show the failure, stderr is the only place for it.
                if (!error.empty())
                    std::fprintf(stderr, "VESK: This run was not recorded: %s\n", error.c_str());
                return;
            }
            // Widgets may be touched only on the window's thread, so the outcome is queued to it.
            QMetaObject::invokeMethod(
                this, [this, error] { recorded(error); }, Qt::QueuedConnection);
        },
        [this](const std::string& reason) {
            if (closing_)
                return;
            QMetaObject::invokeMethod(
                this,
                [this, reason] {
                    note("This run waits for the history (" + reason +
                         "); it is recorded once the history is free again.");
                },
                Qt::QueuedConnection);
        },
        complete);
}

// An empty error means the run was recorded; an open window then reloads to list it.
void CompileHistory::recorded(const std::string& error) {
    if (!error.empty()) {
        note("This run was not recorded: " + error);
        if (window_)
            window_->setNotice("A run was not recorded: " + error);
    } else if (window_) {
        window_->reload();
    }
}

void CompileHistory::note(const std::string& text) {
    if (console_)
        console_->addNote(text);
}

// The window is built once and only hidden when closed, so later calls reload it and bring it
// forward. It holds a reference to the recorder, which must outlive it.
void CompileHistory::showWindow() {
    history::Recorder* history = recorder();
    if (history == nullptr) {
        warn("The compile history needs the program's folder, and there is none.");
        return;
    }
    if (!window_) {
        HistoryWindow::Actions actions;
        actions.restore = [this](const history::Run& run) {
            history::restoreOptions(session_, run.options, session_.programDir);
        };
        actions.saveAs = [this](const history::Run& run) {
            // As "Store" does, with the run's options for the window's.
            const auto name = session_.dialogs.askSettingsName();
            if (!name || name->empty())
                return;
            const std::string file = settings::settingsFileName(*name);
            if (file.empty())
                return;
            // The two parts are joined as they are, with no separator added between them.
            history::writeOptions(session_.programDir + file, run.options);
            settings::RefreshSettingsList(session_);
        };
        actions.compileAgain = [this](const history::Run& run) {
            // The options go back into the session before compile_ is called, so that they are in
            // place when the compile begins.
            history::restoreOptions(session_, run.options, session_.programDir);
            if (compile_)
                compile_();
        };
        actions.currentMap = [this] { return session_.form.text(controls::edMAP); };
        actions.openDocument = [this](const std::string& path) {
            const auto result = session_.launcher.openDocument(path, "");
            if (!result.started)
                showErrorBox(window_, result.error);
        };
        window_ = new HistoryWindow(*history, std::move(actions));
        window_->setAttribute(Qt::WA_DeleteOnClose, false);
        if (!notice_.empty())
            window_->setNotice(notice_);
    } else {
        window_->reload();
    }
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void CompileHistory::warn(const std::string& text) {
    if (window_)
        window_->setNotice(text);
    // Not modal: a run's end never waits on it.
    auto* box = new QMessageBox(QMessageBox::Warning, "VESK", QString::fromStdString(text),
                                QMessageBox::Ok, console_);
    // Nothing keeps a pointer to the box; it frees itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->show();
}

}  // namespace vesk::app
