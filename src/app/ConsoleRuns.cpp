#include "app/ConsoleRuns.h"

#include <QAbstractButton>
#include <QAction>
#include <QPushButton>
#include <QWidget>

#include "app/CheckRunner.h"
#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/PreFlightDialog.h"
#include "app/QtServices.h"
#include "compile/Launch.h"
#include "core/Session.h"
#include "platform/IniFile.h"
#include "settings/StateFile.h"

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
    history_ = std::make_unique<CompileHistory>(session_, [compileButton] {
        if (auto* button = qobject_cast<QAbstractButton*>(compileButton))
            button->click();
    });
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

std::string ConsoleRuns::halfLifeFolder() const {
    const std::string program = session_.form.text(controls::edHalfLife);
    const auto cut = program.find_last_of('/');
    if (program.empty() || cut == std::string::npos)
        return {};
    return cut == 0 ? "/" : program.substr(0, cut);
}

bool ConsoleRuns::confirmStop(const std::string& question) {
    return session_.dialogs.confirm(question, "VESK");
}

bool ConsoleRuns::mayClose() {
    if (!console_ || !console_->running())
        return true;
    if (!confirmStop("A compile is running. Stop it and close VESK?"))
        return false;
    console_->stopAndClose();
    return true;
}

bool ConsoleRuns::run(const std::string& batch, const std::string& folder,
                      const std::string& mapFile) {
    const bool terminal = terminalMode();
    terminal_->setChecked(terminal);
    if (!preFlight())
        return true;
    if (terminal)
        return false;
    platform::IniFile ini{stateFile()};
    if (!console_) {
        CompileConsole::Hooks hooks;
        hooks.runGame = [this] {
            if (console_ && console_->model().leak() &&
                !session_.dialogs.confirm(
                    "The compile found a leak, so the map was not compiled as it is now. Run "
                    "the game anyway?",
                    "VESK"))
                return;
            try {
                compile::btnHalfLifeClick(session_);
            } catch (const std::exception& e) {
                showErrorBox(console_.get(), e.what());
            }
        };
        hooks.openDocument = [this](const std::string& path) {
            const auto result = session_.launcher.openDocument(path, "");
            if (!result.started)
                showErrorBox(console_.get(), result.error);
        };
        hooks.confirmClose = [this] {
            return confirmStop("A compile is running. Stop it and close the console?");
        };
        hooks.remember = [this](bool stop, bool startGame) {
            try {
                platform::IniFile state{stateFile()};
                state.writeBool(kSection, "StopAtFirstFailure", stop);
                state.writeBool(kSection, "StartGameAfterCompile", startGame);
            } catch (const std::exception& e) {
                showErrorBox(console_.get(), e.what());
            }
        };
        // No remembering while the stored choices are put back.
        auto remember = std::move(hooks.remember);
        console_ = std::make_unique<CompileConsole>(hooks);
        console_->setStopAtFirstFailure(ini.readBool(kSection, "StopAtFirstFailure", true));
        console_->setStartGameAfterSuccess(ini.readBool(kSection, "StartGameAfterCompile", false));
        console_->setRememberHook(std::move(remember));
        history_->attach(*console_);
        auto* check = new QPushButton("Check");
        check->setToolTip("Check what the compile will need");
        connect(check, &QPushButton::clicked, this, &ConsoleRuns::showCheckReport);
        console_->addButton(check);
    }
    const std::string name = mapFile.substr(mapFile.find_last_of("/\\") + 1);
    std::string log = folder;
    if (!log.empty() && log.back() != '/')
        log += '/';
    log += "vesk.log";
    if (console_->running()) {
        showErrorBox(console_.get(), "A compile is still running. Stop it first.");
    } else {
        history_->beforeRun(batch, mapFile, log);
        console_->setHalfLifeFolder(halfLifeFolder());
        console_->start(runner_, batch, folder, log, name);
    }
    console_->show();
    console_->raise();
    console_->activateWindow();
    return true;
}

}  // namespace vesk::app
