/*
 * Provides the window's side of a compile: the consoles, the checks before a run, the stored
 * choices and the queue. run() hands the batch to the compile sequence, which calls back into the
 * private step methods here in the order it decides. runChecks leaves its result in found_ for
 * askAboutProblems, which uses it up. The main console is made on first use and kept, while the
 * queue gets consoles of its own from the same makeConsole. Choices such as the terminal mode are
 * read from the state file at each use, so no copy here can grow stale.
 */
#include "app/ConsoleRuns.h"

#include <QAbstractButton>
#include <QAction>
#include <QFileDialog>
#include <QPushButton>
#include <QWidget>

#include "app/Bytes.h"
#include "app/CheckRunner.h"
#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/CompileQueue.h"
#include "app/ConsoleDiagnosis.h"
#include "app/ConsolePort.h"
#include "app/OnlyWhatChanged.h"
#include "app/PreFlightDialog.h"
#include "app/QtServices.h"
#include "compile/Launch.h"
#include "core/Session.h"
#include "diag/ProblemTable.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/StateFile.h"

namespace vesk::app {

namespace {

using settings::kProgramSection;

}  // namespace

ConsoleRuns::ConsoleRuns(core::Session& session, std::string runner, QWidget* owner,
                         QWidget* compileButton)
    : session_(session), runner_(std::move(runner)), owner_(owner), sequence_(session, *this) {
    checkRunner_ = new CheckRunner(this);
    auto* checkNow = new QAction("Check...", this);
    checkNow->setObjectName("checkAction");
    compileButton->addAction(checkNow);
    connect(checkNow, &QAction::triggered, this, &ConsoleRuns::showCheckReport);
    terminal_ = new QAction("Compile in a terminal window", this);
    terminal_->setCheckable(true);
    compileButton->addAction(terminal_);
    // With this policy a right click on the button opens a menu of the actions added to it.
    compileButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    // triggered comes from the user's click alone. With toggled, the setChecked calls in
    // setTerminalMode and runsInTerminal would write the state file again.
    connect(terminal_, &QAction::triggered, this, [this](bool on) { setTerminalMode(on); });
    auto* several = new QAction("Compile several maps\u2026", this);
    compileButton->addAction(several);
    connect(several, &QAction::triggered, this, [this] { showQueue(); });
    // The history's way to compile again: the sequence is told to compile in full and gets a
    // function that clicks COMPILE, so the run takes the same path as one the user starts. A
    // compileButton that is not a button is left alone.
    history_ = std::make_unique<CompileHistory>(session_, [this, compileButton] {
        sequence_.compileInFull([compileButton] {
            if (auto* button = qobject_cast<QAbstractButton*>(compileButton))
                button->click();
        });
    });
    // The path is asked for at each use, not stored, because the program folder is looked up in
    // the session at that moment. An empty path stands for no state file.
    changed_ = new OnlyWhatChanged(
        [this] { return session_.programDir.empty() ? std::string{} : stateFile(); }, this);
}

ConsoleRuns::~ConsoleRuns() = default;

std::string ConsoleRuns::stateFile() const {
    return settings::stateFilePath(session_);
}

bool ConsoleRuns::terminalMode() const {
    // Without a program folder there is no state file to read, and the answer is the same default
    // as for a missing key.
    if (session_.programDir.empty())
        return false;
    return platform::IniFile{stateFile()}.readBool(kProgramSection, "Terminal", false);
}

void ConsoleRuns::setTerminalMode(bool on) {
    try {
        platform::IniFile{stateFile()}.writeBool(kProgramSection, "Terminal", on);
    } catch (const std::exception& e) {
        showErrorBox(owner_, e.what());
    }
    // The tick follows the choice even when it could not be written. runsInTerminal sets it back
    // to the stored value at the next compile.
    terminal_->setChecked(on);
}

bool ConsoleRuns::checkBeforeCompile() const {
    // The check is on unless the user has turned it off, so a missing folder or key means yes.
    if (session_.programDir.empty())
        return true;
    return platform::IniFile{stateFile()}.readBool(kProgramSection, "CheckBeforeCompile", true);
}

void ConsoleRuns::setCheckBeforeCompile(bool on) {
    try {
        platform::IniFile{stateFile()}.writeBool(kProgramSection, "CheckBeforeCompile", on);
    } catch (const std::exception& e) {
        showErrorBox(owner_, e.what());
    }
}

std::optional<checks::CheckResult> ConsoleRuns::check(QWidget* over) {
    return checkRunner_->run(checks::checkSettings(session_), sources_, over);
}

// Reads the stored choice and brings the menu's tick in line with it, so that the menu shows what
// this compile really does.
bool ConsoleRuns::runsInTerminal() {
    const bool terminal = terminalMode();
    terminal_->setChecked(terminal);
    return terminal;
}

bool ConsoleRuns::checksBeforeCompiling() {
    return checkBeforeCompile();
}

void ConsoleRuns::stopCheckingBeforeCompiling() {
    setCheckBeforeCompile(false);
}

// Keeps the whole result in found_, since the sequence is told only which of three cases it is. An
// empty found_ means the user cancelled, which differs from a result without problems.
handlers::CheckFound ConsoleRuns::runChecks() {
    found_ = check(owner_);
    if (!found_)
        return handlers::CheckFound::Cancelled;
    return found_->problems.empty() ? handlers::CheckFound::Nothing
                                    : handlers::CheckFound::Problems;
}

// Must follow a runChecks that found something. Without a result it gives the default answer and
// shows no dialog.
handlers::ProblemsAnswer ConsoleRuns::askAboutProblems() {
    handlers::ProblemsAnswer answer;
    if (!found_)
        return answer;
    // Taken out of found_, so one check is asked about once. The local copy has to outlive the
    // dialog, whose report callback refers to it; exec() returns only when the dialog is closed,
    // so it does.
    const checks::CheckResult result = std::move(*found_);
    found_.reset();
    PreFlightDialog dialog(
        checks::dialogLines(result), [this, &result] { showReport(result, true); }, owner_);
    answer.compile = dialog.exec() == QDialog::Accepted;
    answer.dontCheckAgain = dialog.dontCheck();
    // A report opened from the dialog is modal and goes away with it. One opened by the Check
    // action is not modal and stays.
    if (report_ != nullptr && report_->isModal())
        report_->hide();
    return answer;
}

void ConsoleRuns::showReport(const checks::CheckResult& result, bool overDialog) {
    // One window serves all reports. Its signals are connected only when it is made, as a second
    // connect would store each change twice.
    if (report_ == nullptr) {
        report_ = new CheckReportWindow(owner_);
        connect(report_, &CheckReportWindow::checkBeforeCompileChanged, this,
                &ConsoleRuns::setCheckBeforeCompile);
        connect(report_, &CheckReportWindow::useToolNames, this, &ConsoleRuns::useToolNames);
    }
    report_->showReport(result, checkBeforeCompile(), overDialog);
}

void ConsoleRuns::showCheckReport() {
    // The check's window belongs over the console when the user can see it, and over the main
    // window otherwise.
    QWidget* over = console_ && console_->isVisible() ? console_.get() : owner_;
    if (const std::optional<checks::CheckResult> result = check(over))
        showReport(*result, false);
}

// Stores the names and checks again, so the report shows what is still wrong with the new names.
// If storing fails, the old report stays, since a new check would find the same.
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

// With ask off, a running compile is stopped without a question. A true answer does not mean that
// the run has ended already; afterRun is there to wait for that.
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
    // Only for the end of the run now going on; a lasting connection would call then after each
    // later run too.
    connect(console_.get(), &CompileConsole::finished, this, then, Qt::SingleShotConnection);
}

std::unique_ptr<CompileConsole> ConsoleRuns::makeConsole() {
    // The hooks speak through the console that asks, which is made after them.
    auto self = std::make_shared<CompileConsole*>(nullptr);
    CompileConsole::Hooks hooks;
    // A leak found by this console's last compile calls for a question first, and a No leaves the
    // game alone. self is filled in below, once the console exists, so the hooks look through it
    // when called and not when made.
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
    // The defaults for a state file without these keys: stop at the first failure, and do not
    // start the game.
    platform::IniFile ini{stateFile()};
    console->setStopAtFirstFailure(ini.readBool(kProgramSection, "StopAtFirstFailure", true));
    console->setStartGameAfterSuccess(
        ini.readBool(kProgramSection, "StartGameAfterCompile", false));
    // No remembering while the stored choices are put back.
    console->setRememberHook([this, self](bool stop, bool startGame) {
        try {
            platform::IniFile state{stateFile()};
            state.writeBool(kProgramSection, "StopAtFirstFailure", stop);
            state.writeBool(kProgramSection, "StartGameAfterCompile", startGame);
        } catch (const std::exception& e) {
            showErrorBox(*self, e.what());
        }
    });
    // The helpers from here on find the console by reference and must be set up before it is
    // handed out: the sequence reaches it through its port, and ConsolePort::start looks for the
    // diagnosis among its children.
    history_->attach(*console);
    changed_->attach(*console);
    new ConsolePort(*console, runner_, *history_, *changed_);
    // The problem tables are looked for next to the program and in its folder. The cut keeps the
    // last slash: "/opt/vesk/bin" gives "/opt/vesk/". With no slash, find_last_of gives npos, npos
    // + 1 wraps to 0, and the folder is empty.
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

handlers::RunConsole& ConsoleRuns::portOf(CompileConsole& console) {
    // Only for consoles from makeConsole, which gives each one a port. The result is used without
    // a test, so another console would have no port to return.
    return *console.findChild<ConsolePort*>(QString(), Qt::FindDirectChildrenOnly);
}

handlers::RunConsole& ConsoleRuns::mainConsole() {
    // Later compiles get the same console, so its window and check boxes carry over from run to
    // run.
    if (!console_)
        console_ = makeConsole();
    return portOf(*console_);
}

bool ConsoleRuns::onlyWhatChangedTicked() {
    return changed_->wanted();
}

bool ConsoleRuns::historyReachable() {
    return history_->recorder() != nullptr;
}

bool ConsoleRuns::takeVersionBeforeCompiling() {
    return history_->takeVersion();
}

void ConsoleRuns::beginRecord(const handlers::RecordStart& record) {
    // The way back from runPlanOf in the port: a plan that is neither of the two shorter ones is
    // recorded as Full.
    history::Plan plan = history::Plan::Full;
    if (record.plan == handlers::RunPlan::EntitiesOnly)
        plan = history::Plan::EntitiesOnly;
    else if (record.plan == handlers::RunPlan::CopyOnly)
        plan = history::Plan::CopyOnly;
    // reading comes without its type, and the cast does not test it: whoever fills it in must put
    // a MapSnapshot there or leave it null.
    history_->beforeRun(record.batch, record.mapFile, record.logPath, plan, record.fullBatch,
                        std::static_pointer_cast<const changes::MapSnapshot>(record.reading));
}

std::optional<int> ConsoleRuns::recordedVersion() {
    return history_->pendingVersion();
}

void ConsoleRuns::showError(const std::string& text) {
    // Until showQueue has made the window, queue_ is null and the box has no parent.
    showErrorBox(queue_, text);
}

void ConsoleRuns::showQueue() {
    // The hooks are set once, when the window is made. Each console that makeConsole returns
    // belongs to the queue, and compile passes the sequence the port of the very console the queue
    // chose.
    if (queue_ == nullptr) {
        CompileQueue::Hooks hooks;
        hooks.makeConsole = [this] { return makeConsole(); };
        hooks.compile = [this](const std::string& map, CompileConsole& console) {
            return sequence_.compileQueued(map, portOf(console));
        };
        hooks.pickMaps = [this] {
            std::vector<std::string> maps;
            // A cancelled file dialog gives no names, so the queue gets an empty list.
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

bool ConsoleRuns::run(const std::string& batch, const std::string& folder,
                      const std::string& mapFile) {
    return sequence_.run(batch, folder, mapFile);
}

}  // namespace vesk::app
