// The check before COMPILE on the real window: the dialog's choices, the
// remembered "Don't check before compiling", and the Check action on the
// console. The stub tool stands in for the compile tools.
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "app/CompileConsole.h"
#include "app/ConsoleRuns.h"
#include "app/PreFlightDialog.h"

#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "platform/ShellLauncher.h"

namespace vesk::test {
namespace {

QAbstractButton* buttonNamed(QWidget* parent, const QString& text) {
    for (auto* button : parent->findChildren<QAbstractButton*>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

// A sandbox whose map names a WAD that is nowhere, and uses a texture that
// no WAD holds; the folders and the stub tools are in place.
class PreFlightAtCompile : public ::testing::Test {
protected:
    PreFlightAtCompile() {
        for (const char* folder : {"program", "tools", "maps", "hl/maps"})
            tmp.mkdir(folder);
        tmp.write("maps/castle.map",
                  "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\half-life\\valve\\gone.wad\"\n"
                  "{\n( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) BRICK 0 0 0 1 1\n}\n}\n");
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            installStubTool(tools, tool);
        launcher.disableTerminal();
        environment.batchRunner = batchRunnerPath();
        window = std::make_unique<app::TformMain>(environment);
        window->setText(controls::edMAP, maps + "/castle.map");
        window->setText(controls::edTools, tools);
        window->setText(controls::edBSP, tmp / "hl/maps");
    }

    // Presses COMPILE; answer gets the dialog when one is shown, and must
    // close it.
    bool compile(const std::function<void(app::PreFlightDialog*)>& answer) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<app::PreFlightDialog*>(QApplication::activeModalWidget());
            shown = dialog != nullptr;
            if (dialog != nullptr)
                answer(dialog);
        });
        qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
        QApplication::processEvents();
        return shown;
    }

    app::CompileConsole* console() const { return window->consoleRuns()->console(); }
    bool runFinished() {
        return eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !console()->running();
        });
    }
    std::string stateSection() const {
        const std::string ini = tmp.read("program/vesk.ini");
        const auto at = ini.find("[vesk]");
        return at == std::string::npos ? "" : ini.substr(at);
    }

    // Like a real tool on a sealed map: no point file, so no leak stops the run.
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    CurrentDirectoryGuard cwd;
    TempDir tmp;
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher{batchRunnerPath()};
    app::TformMain::Environment environment =
        testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
    std::unique_ptr<app::TformMain> window;
};

TEST_F(PreFlightAtCompile, CancelListsTheProblemsAndRunsNothing) {
    checks::CheckSources sources;
    sources.toolProblems = [] { return std::vector<std::string>{"A tool problem."}; };
    window->consoleRuns()->setCheckSources(sources);
    QString problems, defaultButton;
    const bool shown = compile([&](app::PreFlightDialog* dialog) {
        problems = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault())
                defaultButton = button->text();
        }
        buttonNamed(dialog, "Cancel")->click();
    });
    ASSERT_TRUE(shown);
    EXPECT_EQ(problems.toStdString(),
              "A tool problem.\n"
              "WAD not found: \\half-life\\valve\\gone.wad\n"
              "Texture BRICK is in no WAD (1 face).");
    EXPECT_EQ(defaultButton.toStdString(), "Compile anyway");
    // The batch is written as always, and not run.
    EXPECT_EQ(tmp.read("tools/vesk.bat"), window->text(controls::memoBAT));
    EXPECT_NE(tmp.read("tools/vesk.bat").find("qcsg.exe"), std::string::npos);
    EXPECT_EQ(console(), nullptr);
    EXPECT_TRUE(stubCalls(tools).empty());
    EXPECT_EQ(stateSection().find("CheckBeforeCompile"), std::string::npos);
}

TEST_F(PreFlightAtCompile, CompileAnywayRunsAndDontCheckIsRememberedUntilTurnedBackOn) {
    const bool shown = compile([](app::PreFlightDialog* dialog) {
        buttonNamed(dialog, "Don't check before compiling")->click();
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (button->isDefault())
                button->click();
        }
    });
    ASSERT_TRUE(shown);
    ASSERT_NE(console(), nullptr);
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(stubCalls(tools).size(), 4u);
    EXPECT_NE(stateSection().find("CheckBeforeCompile=0"), std::string::npos) << stateSection();

    // Honoured at the next COMPILE: no dialog, and the batch runs.
    EXPECT_FALSE(compile([](app::PreFlightDialog* dialog) { dialog->reject(); }));
    ASSERT_TRUE(runFinished());
    EXPECT_EQ(stubCalls(tools).size(), 8u);

    // The Check action shows the full report; its box turns the check back on.
    buttonNamed(console(), "Check")->click();
    auto* report = console()->findChild<app::CheckReportWindow*>();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    const std::string text = report->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
    EXPECT_NE(text.find("\\half-life\\valve\\gone.wad: not found"), std::string::npos) << text;
    EXPECT_NE(text.find("  BRICK (1 face)"), std::string::npos) << text;
    auto* again = qobject_cast<QCheckBox*>(buttonNamed(report, "Check before compiling"));
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->isChecked());
    again->click();
    EXPECT_NE(stateSection().find("CheckBeforeCompile=1"), std::string::npos) << stateSection();
    EXPECT_TRUE(compile([](app::PreFlightDialog* dialog) { dialog->reject(); }));
}

// The window's own tool check feeds the dialog and the report: a tool that
// will not be found is named in both.
TEST_F(PreFlightAtCompile, TheToolsTheWindowCannotFindAreListed) {
    ASSERT_EQ(::unlink((tools + "/vis").c_str()), 0);
    QString problems;
    ASSERT_TRUE(compile([&](app::PreFlightDialog* dialog) {
        problems = dialog->findChild<QPlainTextEdit*>()->toPlainText();
        buttonNamed(dialog, "Cancel")->click();
    }));
    const std::string missing = "VIS: cannot find the program vis.exe in " + tools + " or on PATH";
    EXPECT_EQ(problems.toStdString().find(missing), 0u) << problems.toStdString();
    EXPECT_TRUE(stubCalls(tools).empty());
}

}  // namespace
}  // namespace vesk::test
