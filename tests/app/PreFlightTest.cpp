// The check before COMPILE on the real window: the dialog's choices, the
// remembered "Don't check before compiling", and the Check action on the
// console. The stub tool stands in for the compile tools.
#include <unistd.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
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
    // close it. The checks run on a worker while "Checking..." shows, so the
    // dialog is looked for until the click is over.
    bool compile(const std::function<void(app::PreFlightDialog*)>& answer) {
        bool shown = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<app::PreFlightDialog*>(QApplication::activeModalWidget());
            if (dialog == nullptr || shown)
                return;
            shown = true;
            answer(dialog);
        });
        look.start(1);
        qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
        look.stop();
        QApplication::processEvents();
        return shown;
    }

    app::CheckReportWindow* report() const { return window->findChild<app::CheckReportWindow*>(); }
    // The cells of a tab of the report, row by row, cells joined by '|'.
    static std::string tab(app::CheckReportWindow* report, const QString& title) {
        for (auto* table : report->findChildren<QTableWidget*>()) {
            if (table->accessibleName() != title)
                continue;
            std::string text;
            for (int row = 0; row < table->rowCount(); ++row) {
                for (int column = 0; column < table->columnCount(); ++column)
                    text += table->item(row, column)->text().toStdString() + "|";
                text += "\n";
            }
            return text;
        }
        return "no tab " + title.toStdString();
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
              "hlcsg cannot open the WAD \\half-life\\valve\\gone.wad.\n"
              "Texture BRICK is in no WAD that hlcsg opens (1 face).\n"
              "1 texture on 1 face in no WAD that hlcsg opens.");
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

    // The Check action shows the full report, a table per kind; its box
    // turns the check back on.
    buttonNamed(console(), "Check")->click();
    auto* report = this->report();
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->isVisible());
    EXPECT_FALSE(report->isModal());
    EXPECT_EQ(tab(report, "WADs"), "\\half-life\\valve\\gone.wad|not found|none||\n");
    EXPECT_EQ(tab(report, "Textures"), "BRICK|1|in none of the 0 WADs hlcsg opens|\n");
    buttonNamed(report, "Copy as text")->click();
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_NE(copied.find("WADs\n  \\half-life\\valve\\gone.wad: not found, none\n"),
              std::string::npos)
        << copied;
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

// "Show the full report..." opens the report over the dialog, which stays
// for the choice; "Check..." on COMPILE's menu opens it from the main window.
TEST_F(PreFlightAtCompile, TheFullReportIsReachableFromTheDialogAndTheCompileMenu) {
    bool reportShown = false;
    bool dialogStayed = false;
    ASSERT_TRUE(compile([&](app::PreFlightDialog* dialog) {
        buttonNamed(dialog, "Show the full report...")->click();
        reportShown = report() != nullptr && report()->isVisible() && report()->isModal();
        dialogStayed = dialog->isVisible();
        report()->close();
        buttonNamed(dialog, "Cancel")->click();
    }));
    EXPECT_TRUE(reportShown);
    EXPECT_TRUE(dialogStayed);
    EXPECT_TRUE(stubCalls(tools).empty());

    QAction* check = nullptr;
    for (QAction* action : window->control(controls::btnCompile)->actions()) {
        if (action->text() == "Check...")
            check = action;
    }
    ASSERT_NE(check, nullptr);
    check->trigger();
    ASSERT_NE(report(), nullptr);
    EXPECT_TRUE(report()->isVisible());
    EXPECT_FALSE(report()->isModal());
    EXPECT_NE(tab(report(), "Folders").find("Tools folder|" + tools + "|writable|"),
              std::string::npos);
}

// A tools folder that holds the tools under SDHLT's names, not the batch's:
// the report offers "Use these names", which stores them for the batch.
TEST_F(PreFlightAtCompile, UseTheseNamesStoresTheNamesTheToolsFolderHolds) {
    for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
        ASSERT_EQ(::unlink((tools + "/" + tool).c_str()), 0);
    for (const char* tool : {"hlcsg", "hlbsp", "hlvis", "hlrad"})
        installStubTool(tools, tool);
    window->consoleRuns()->showCheckReport();
    ASSERT_NE(report(), nullptr);
    EXPECT_NE(tab(report(), "Tools").find("holds hlcsg, hlbsp, hlvis and hlrad"), std::string::npos)
        << tab(report(), "Tools");
    QAbstractButton* use = buttonNamed(report(), "Use these names");
    ASSERT_NE(use, nullptr);
    ASSERT_TRUE(use->isVisible());
    use->click();
    EXPECT_NE(tmp.read("program/vesk.ini").find("[tools]\r\nqcsgName=hlcsg\r\n"), std::string::npos)
        << tmp.read("program/vesk.ini");
    EXPECT_FALSE(buttonNamed(report(), "Use these names")->isVisible());
    QApplication::processEvents();
    ASSERT_TRUE(compile([](app::PreFlightDialog* dialog) { dialog->reject(); }));
    EXPECT_NE(tmp.read("tools/vesk.bat").find("hlcsg "), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
