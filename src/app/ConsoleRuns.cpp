#include "app/ConsoleRuns.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "app/Bytes.h"
#include "app/CheckRunner.h"
#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/CompileQueue.h"
#include "app/ConsoleDiagnosis.h"
#include "app/OnlyWhatChanged.h"
#include "app/PreFlightDialog.h"
#include "app/QtServices.h"
#include "compile/CompileBatch.h"
#include "compile/Launch.h"
#include "core/Session.h"
#include "diag/ProblemTable.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/StateFile.h"
#include "versions/VersionStore.h"

namespace vesk::app {

namespace {

constexpr const char* kSection = "vesk";

}  // namespace

ConsoleRuns::ConsoleRuns(core::Session& session, std::string runner, QWidget* owner,
                         QWidget* compileButton)
    : session_(session), runner_(std::move(runner)), owner_(owner) {
    checkRunner_ = new CheckRunner(this);
    auto* checkNow = new QAction("Check...", this);
    checkNow->setObjectName("checkAction");
    compileButton->addAction(checkNow);
    connect(checkNow, &QAction::triggered, this, &ConsoleRuns::showCheckReport);
    terminal_ = new QAction("Compile in a terminal window", this);
    terminal_->setCheckable(true);
    compileButton->addAction(terminal_);
    compileButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(terminal_, &QAction::triggered, this, [this](bool on) { setTerminalMode(on); });
    auto* several = new QAction("Compile several maps\u2026", this);
    compileButton->addAction(several);
    connect(several, &QAction::triggered, this, [this] { showQueue(); });
    history_ = std::make_unique<CompileHistory>(session_, [this, compileButton] {
        // "Compile again" runs the full plan.
        fullOnce_ = true;
        if (auto* button = qobject_cast<QAbstractButton*>(compileButton))
            button->click();
        fullOnce_ = false;
    });
    changed_ = new OnlyWhatChanged(
        [this] { return session_.programDir.empty() ? std::string{} : stateFile(); }, this);
}

ConsoleRuns::~ConsoleRuns() = default;

std::string ConsoleRuns::stateFile() const {
    return session_.programDir + "vesk.ini";
}

bool ConsoleRuns::terminalMode() const {
    if (session_.programDir.empty())
        return false;
    return platform::IniFile{stateFile()}.readBool(kSection, "Terminal", false);
}

void ConsoleRuns::setTerminalMode(bool on) {
    try {
        platform::IniFile{stateFile()}.writeBool(kSection, "Terminal", on);
    } catch (const std::exception& e) {
        showErrorBox(owner_, e.what());
    }
    terminal_->setChecked(on);
}

bool ConsoleRuns::checkBeforeCompile() const {
    if (session_.programDir.empty())
        return true;
    return platform::IniFile{stateFile()}.readBool(kSection, "CheckBeforeCompile", true);
}

void ConsoleRuns::setCheckBeforeCompile(bool on) {
    try {
        platform::IniFile{stateFile()}.writeBool(kSection, "CheckBeforeCompile", on);
    } catch (const std::exception& e) {
        showErrorBox(owner_, e.what());
    }
}

std::optional<checks::CheckResult> ConsoleRuns::check(QWidget* over) {
    return checkRunner_->run(checks::checkSettings(session_), sources_, over);
}

bool ConsoleRuns::preFlight() {
    if (!checkBeforeCompile())
        return true;
    const std::optional<checks::CheckResult> result = check(owner_);
    if (!result)
        return false;
    if (result->problems.empty())
        return true;
    PreFlightDialog dialog(
        checks::dialogLines(*result), [this, &result] { showReport(*result, true); }, owner_);
    const bool compile = dialog.exec() == QDialog::Accepted;
    if (dialog.dontCheck())
        setCheckBeforeCompile(false);
    if (report_ != nullptr && report_->isModal())
        report_->hide();
    return compile;
}

void ConsoleRuns::showReport(const checks::CheckResult& result, bool overDialog) {
    if (report_ == nullptr) {
        report_ = new CheckReportWindow(owner_);
        connect(report_, &CheckReportWindow::checkBeforeCompileChanged, this,
                &ConsoleRuns::setCheckBeforeCompile);
        connect(report_, &CheckReportWindow::useToolNames, this, &ConsoleRuns::useToolNames);
    }
    report_->showReport(result, checkBeforeCompile(), overDialog);
}

void ConsoleRuns::showCheckReport() {
    QWidget* over = console_ && console_->isVisible() ? console_.get() : owner_;
    if (const std::optional<checks::CheckResult> result = check(over))
        showReport(*result, false);
}

void ConsoleRuns::useToolNames(const core::ToolNames& names) {
    try {
        settings::storeToolNames(session_, names);
    } catch (const std::exception& e) {
        showErrorBox(owner_, e.what());
        return;
    }
    showCheckReport();
}

bool ConsoleRuns::confirmStop(const std::string& question) {
    return session_.dialogs.confirm(question, "VESK");
}

bool ConsoleRuns::mayClose(bool ask) {
    if (!console_ || !console_->running())
        return true;
    if (ask && !confirmStop("A compile is running. Stop it and close VESK?"))
        return false;
    console_->stopAndClose();
    return true;
}

void ConsoleRuns::afterRun(const std::function<void()>& then) {
    if (!console_ || !console_->running()) {
        then();
        return;
    }
    connect(console_.get(), &CompileConsole::finished, this, then, Qt::SingleShotConnection);
}

std::unique_ptr<CompileConsole> ConsoleRuns::makeConsole() {
    // The hooks speak through the console that asks, which is made after them.
    auto self = std::make_shared<CompileConsole*>(nullptr);
    CompileConsole::Hooks hooks;
    hooks.runGame = [this, self] {
        if (*self != nullptr && (*self)->model().leak() &&
            !session_.dialogs.confirm(
                "The compile found a leak, so the map was not compiled as it is now. Run "
                "the game anyway?",
                "VESK"))
            return;
        try {
            compile::btnHalfLifeClick(session_);
        } catch (const std::exception& e) {
            showErrorBox(*self, e.what());
        }
    };
    hooks.openDocument = [this, self](const std::string& path) {
        const auto result = session_.launcher.openDocument(path, "");
        if (!result.started)
            showErrorBox(*self, result.error);
    };
    hooks.confirmClose = [this] {
        return confirmStop("A compile is running. Stop it and close the console?");
    };
    auto console = std::make_unique<CompileConsole>(hooks);
    *self = console.get();
    platform::IniFile ini{stateFile()};
    console->setStopAtFirstFailure(ini.readBool(kSection, "StopAtFirstFailure", true));
    console->setStartGameAfterSuccess(ini.readBool(kSection, "StartGameAfterCompile", false));
    // No remembering while the stored choices are put back.
    console->setRememberHook([this, self](bool stop, bool startGame) {
        try {
            platform::IniFile state{stateFile()};
            state.writeBool(kSection, "StopAtFirstFailure", stop);
            state.writeBool(kSection, "StartGameAfterCompile", startGame);
        } catch (const std::exception& e) {
            showErrorBox(*self, e.what());
        }
    });
    history_->attach(*console);
    changed_->attach(*console);
    const std::string executable = platform::fs::executablePath();
    new ConsoleDiagnosis(
        *console, session_.programDir.empty() ? "" : stateFile(),
        diag::problemTablePaths(executable.substr(0, executable.find_last_of('/') + 1),
                                session_.programDir));
    auto* check = new QPushButton("Check");
    check->setToolTip("Check what the compile will need");
    connect(check, &QPushButton::clicked, this, &ConsoleRuns::showCheckReport);
    console->addButton(check);
    return console;
}

std::string ConsoleRuns::whyFullOnly() const {
    if (!session_.form.checked(controls::btnGenBAT))
        return "the batch is written by hand (\"Generate BAT File\" is off)";
    if (session_.form.checked(controls::btnOnlyents))
        return "CSG's -onlyents is on in the options";
    if (!session_.form.checked(controls::btnQCSG))
        return "CSG is not in the batch";
    return {};
}

void ConsoleRuns::startIn(CompileConsole& console, const std::string& batch,
                          const std::string& folder, const std::string& mapFile) {
    if (console.running()) {
        showErrorBox(&console, "A compile is still running. Stop it first.");
    } else if (!changed_->wanted() || fullOnce_ || queued_ != nullptr) {
        launch(console, batch, folder, mapFile, history::Plan::Full, nullptr, {});
    } else if (const std::string why = whyFullOnly(); !why.empty()) {
        launch(console, batch, folder, mapFile, history::Plan::Full, nullptr,
               "Full compile: " + why + ".");
    } else if (history::Recorder* recorder = history_->recorder()) {
        // The other plans' batches follow the window as COMPILE found it.
        try {
            onlyentsBatch_ = compile::onlyentsBatch(session_);
            copyBatch_ = compile::copyBatch(session_);
        } catch (const std::exception& e) {
            showErrorBox(&console, e.what());
            return;
        }
        const std::string bytes = platform::fs::readFile(batch).value_or(std::string{});
        changed_->plan(*recorder, console, mapFile, bytes, session_.form.text(controls::edTools),
                       [this, where = QPointer<CompileConsole>(&console), batch, folder,
                        mapFile](const OnlyWhatChanged::Choice& c) {
                           if (where)
                               launch(*where, batch, folder, mapFile, c.plan, c.snapshot, c.note);
                       });
    } else {
        launch(console, batch, folder, mapFile, history::Plan::Full, nullptr,
               "Full compile: the history needs the program's folder, and there is none.");
    }
    console.show();
    console.raise();
    console.activateWindow();
}

void ConsoleRuns::launch(CompileConsole& console, const std::string& fullBatch,
                         const std::string& folder, const std::string& mapFile, history::Plan plan,
                         const std::shared_ptr<const changes::MapSnapshot>& snapshot,
                         const std::string& note) {
    if (console.running()) {
        showErrorBox(&console, "A compile is still running. Stop it first.");
        return;
    }
    std::string started = fullBatch;
    if (plan != history::Plan::Full) {
        // A batch of its own beside vesk.bat, which stays as COMPILE wrote it.
        const std::string own =
            plan == history::Plan::EntitiesOnly ? "vesk-onlyents.bat" : "vesk-copy.bat";
        started = fullBatch.substr(0, fullBatch.find_last_of('/') + 1) + own;
        const std::string& text = plan == history::Plan::EntitiesOnly ? onlyentsBatch_ : copyBatch_;
        if (!platform::fs::writeFileAtomic(started, text)) {
            showErrorBox(&console, "Cannot create file " + started);
            return;
        }
    }
    const std::string name = mapFile.substr(mapFile.find_last_of("/\\") + 1);
    std::string log = folder;
    if (!log.empty() && log.back() != '/')
        log += '/';
    log += "vesk.log";
    history_->beforeRun(started, mapFile, log, plan, fullBatch, snapshot);
    // The copy of the map the run compiles, which the leak is drawn on.
    std::string copy;
    if (const auto version = history_->pendingVersion())
        copy = versions::VersionStore::ofMapFile(session_, mapFile).mapFile(*version);
    if (auto* diagnosis = console.findChild<ConsoleDiagnosis*>())
        diagnosis->setMapAsCompiled(mapFile, copy);
    console.setHalfLifeFolder(compile::halfLifeFolder(session_));
    if (console.start(runner_, started, folder, log, name) && !note.empty()) {
        console.addNote(note);
        // The summary at the end takes the place of the notes: it is said again.
        connect(
            &console, &CompileConsole::finished, this,
            [console = QPointer<CompileConsole>(&console), note] {
                if (console)
                    console->addNote(note);
            },
            Qt::SingleShotConnection);
    }
}

void ConsoleRuns::showQueue() {
    if (queue_ == nullptr) {
        CompileQueue::Hooks hooks;
        hooks.makeConsole = [this] { return makeConsole(); };
        hooks.compile = [this](const std::string& map, CompileConsole& console) {
            return compileQueued(map, console);
        };
        hooks.pickMaps = [this] {
            std::vector<std::string> maps;
            for (const QString& file : QFileDialog::getOpenFileNames(
                     queue_, "Add maps", QString(), "MAP Files (*.map);;All Files (*)"))
                maps.push_back(toBytes(file));
            return maps;
        };
        queue_ = new CompileQueue(std::move(hooks), owner_);
    }
    queue_->show();
    queue_->raise();
    queue_->activateWindow();
}

bool ConsoleRuns::compileQueued(const std::string& map, CompileConsole& console) {
    // COMPILE on the map, with the window's options; the map field is put
    // back afterwards, and the run goes to the queue's console without the
    // questions a click asks (the check, the terminal).
    const std::string previous = session_.form.text(controls::edMAP);
    queued_ = &console;
    session_.form.setText(controls::edMAP, map);
    bool started = true;
    try {
        compile::btnCompileClick(session_);
    } catch (const std::exception& e) {
        showErrorBox(queue_, e.what());
        started = false;
    }
    queued_ = nullptr;
    session_.form.setText(controls::edMAP, previous);
    return started && console.running();
}

bool ConsoleRuns::run(const std::string& batch, const std::string& folder,
                      const std::string& mapFile) {
    if (queued_ != nullptr) {
        startIn(*queued_, batch, folder, mapFile);
        return true;
    }
    const bool terminal = terminalMode();
    terminal_->setChecked(terminal);
    if (!preFlight())
        return true;
    if (terminal)
        return false;
    if (!console_)
        console_ = makeConsole();
    startIn(*console_, batch, folder, mapFile);
    return true;
}

}  // namespace vesk::app
