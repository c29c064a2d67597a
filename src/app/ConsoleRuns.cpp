#include "app/ConsoleRuns.h"

#include <QAction>
#include <QWidget>

#include "app/CompileConsole.h"
#include "app/QtServices.h"
#include "compile/Launch.h"
#include "core/Session.h"
#include "platform/IniFile.h"

namespace vesk::app {

namespace {

constexpr const char* kSection = "vesk";

}  // namespace

ConsoleRuns::ConsoleRuns(core::Session& session, std::string runner, QWidget* owner,
                         QWidget* compileButton)
    : session_(session), runner_(std::move(runner)), owner_(owner) {
    terminal_ = new QAction("Compile in a terminal window", this);
    terminal_->setCheckable(true);
    compileButton->addAction(terminal_);
    compileButton->setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(terminal_, &QAction::triggered, this, [this](bool on) { setTerminalMode(on); });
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
    if (terminal)
        return false;
    platform::IniFile ini{stateFile()};
    if (!console_) {
        CompileConsole::Hooks hooks;
        hooks.runGame = [this] {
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
    }
    const std::string name = mapFile.substr(mapFile.find_last_of("/\\") + 1);
    std::string log = folder;
    if (!log.empty() && log.back() != '/')
        log += '/';
    log += "vesk.log";
    if (console_->running()) {
        showErrorBox(console_.get(), "A compile is still running. Stop it first.");
    } else {
        console_->start(runner_, batch, folder, log, name);
    }
    console_->show();
    console_->raise();
    console_->activateWindow();
    return true;
}

}  // namespace vesk::app
