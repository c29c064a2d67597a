// COMPILE pressed on the real window, with the real batch writer, launcher and
// batch runner; the stub tool stands in for the four compile tools under their
// native names.
#include <dirent.h>
#include <unistd.h>
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/CompileConsole.h"
#include "app/ConsoleDiagnosis.h"
#include "app/ConsoleRuns.h"
#include "app/LeakWindow.h"

#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TestPaths.h"
#include "platform/FileSystem.h"
#include "platform/ShellLauncher.h"

namespace vesk::test {
namespace {

// A sandbox with a program folder, the stub tools in tools/, the map
// maps/castle.map and the receiving folder hl/maps/.
class CompileThroughWindow : public ::testing::Test {
protected:
    CompileThroughWindow() {
        for (const char* folder : {"program", "tools", "maps", "hl/maps"})
            tmp.mkdir(folder);
        tmp.write("maps/castle.map", "{\n}\n");
        // The stubs are installed without .exe, while the batch text calls qcsg.exe and so on. The
        // runs below pass only if the batch runner gets from one name to the other.
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            installStubTool(tools, tool);
    }

    // Members are built in this order and destroyed in reverse: cwd outlives tmp, and tools and
    // maps are computed from tmp, so they have to stay below it.
    CurrentDirectoryGuard cwd;
    TempDir tmp;
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
};

// No batch runner is set in the environment here, so COMPILE hands the batch to the launcher. The
// test follows one run through its traces: the text in memoBAT, the calls the stubs recorded and
// the files that were copied.
TEST_F(CompileThroughWindow, RunsTheFourToolsInOrderAndCopiesTheResults) {
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher(batchRunnerPath());
    launcher.disableTerminal();  // detached: the run's output goes to vesk.log
    // Declared last, so that the window is destroyed before the dialogs, clipboard and launcher it
    // was given.
    app::TformMain window(testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk"));

    window.setText(controls::edMAP, maps + "/castle.map");
    window.setText(controls::edTools, tools);
    window.setText(controls::edBSP, tmp / "hl/maps");
    qobject_cast<QCheckBox*>(window.control(controls::btnFast))->click();
    qobject_cast<QAbstractButton*>(window.control(controls::btnQRAD))->click();  // RAD off
    qobject_cast<QAbstractButton*>(window.control(controls::btnCompile))->click();

    const std::string stem = maps + "/castle";
    // Three tool lines and two copies, each ended by CRLF. The tools get the map's path without
    // .map, with -fast before it, and the copies take the .bsp and .pts from beside the map.
    EXPECT_EQ(window.text(controls::memoBAT), "qcsg.exe " + stem + "\r\nqbsp2.exe " + stem +
                                                  "\r\nvis.exe -fast " + stem + "\r\nCOPY " + stem +
                                                  ".bsp " + (tmp / "hl/maps") + "\r\nCOPY " + stem +
                                                  ".pts " + (tmp / "hl/maps") + "\r\n");
    // The run is detached, so the log is polled. The text looked for is part of the closing line
    // whatever its counts are, so a run with failures ends the wait too and is reported by the
    // check of the counts below.
    ASSERT_TRUE(eventually([&] {
        return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos;
    })) << tmp.read("tools/vesk.log");
    EXPECT_EQ(stubCalls(tools), (std::vector<std::string>{
                                    stubCall(tools, "qcsg", {stem}),
                                    stubCall(tools, "qbsp2", {stem}),
                                    stubCall(tools, "vis", {"-fast", stem}),
                                }));
    // With RAD off, vis is the last tool to write these files, and the stub puts the tool's name
    // in them. With RAD on, the next test finds qrad here.
    EXPECT_EQ(tmp.read("hl/maps/castle.bsp"), "bsp by vis\n");
    EXPECT_EQ(tmp.read("hl/maps/castle.pts"), "pts by vis\n");
    // Three tools and two copies make 5 commands.
    EXPECT_NE(tmp.read("tools/vesk.log").find("5 command(s), 0 failed."), std::string::npos)
        << tmp.read("tools/vesk.log");
}

// With a batch runner for the console, COMPILE runs there; the terminal
// choice, kept in a section of the state file of its own, sends it to the
// launcher.
TEST_F(CompileThroughWindow, RunsInTheConsoleUnlessTheTerminalIsChosen) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};

    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher(batchRunnerPath());
    launcher.disableTerminal();
    auto environment = testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
    // This field moves COMPILE from the launcher to the console; the test above leaves it unset.
    environment.batchRunner = batchRunnerPath();
    {
        // The block ends the window's life before vesk.ini is read, so anything written while the
        // window goes down would be in the file as well.
        app::TformMain window(environment);
        window.setText(controls::edMAP, maps + "/castle.map");
        window.setText(controls::edTools, tools);
        window.setText(controls::edBSP, tmp / "hl/maps");
        auto* compile = qobject_cast<QAbstractButton*>(window.control(controls::btnCompile));
        compile->click();

        ASSERT_NE(window.consoleRuns(), nullptr);
        app::CompileConsole* console = window.consoleRuns()->console();
        ASSERT_NE(console, nullptr);
        EXPECT_TRUE(console->isVisible());
        // No exec() runs here, so every poll handles pending events for up to 20 ms. Without that,
        // queued signals and timers of the console would not be delivered.
        ASSERT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !console->running();
        }));
        auto* steps = console->findChild<QTreeWidget*>();
        // Four tools and two copies: rows 0 to 3 are qcsg, qbsp2, vis and qrad, row 4 copies the
        // .bsp and row 5 the .pts.
        ASSERT_EQ(steps->topLevelItemCount(), 6);
        EXPECT_EQ(steps->topLevelItem(2)->text(0).toStdString(), "vis.exe");
        EXPECT_EQ(steps->topLevelItem(3)->text(1).toStdString(), "done");
        // The sealed mode leaves no .pts, unlike the default mode in the test above. A copy
        // without a source is not a failure: the log still counts 6 commands and 0 failed.
        EXPECT_EQ(steps->topLevelItem(5)->text(1).toStdString(), "nothing to copy");
        EXPECT_EQ(tmp.read("hl/maps/castle.bsp"), "bsp by qrad\n");
        EXPECT_NE(tmp.read("tools/vesk.log").find("6 command(s), 0 failed."), std::string::npos)
            << tmp.read("tools/vesk.log");

        // The check boxes are remembered.
        for (auto* box : console->findChildren<QCheckBox*>()) {
            // The click toggles the box, so the 0 expected in the state file at the end means that
            // it started out checked.
            if (box->text() == "Stop at the first failure")
                box->click();
        }
        // The terminal choice is on COMPILE's context menu.
        QAction* terminal = nullptr;
        for (QAction* action : compile->actions()) {
            if (action->text() == "Compile in a terminal window")
                terminal = action;
        }
        ASSERT_NE(terminal, nullptr);
        // Qt builds a context menu from the button's own actions only under this policy; without
        // it the action would exist but no right click would offer it.
        EXPECT_EQ(compile->contextMenuPolicy(), Qt::ActionsContextMenu);
        terminal->trigger();
        EXPECT_TRUE(window.consoleRuns()->terminalMode());
        ::unlink((tools + "/vesk.log").c_str());
        // The log of the console run was deleted just above, so a closing line found now comes
        // from this second run, and the idle console shows that it went elsewhere.
        compile->click();
        EXPECT_FALSE(console->running());
        ASSERT_TRUE(eventually([&] {
            return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos;
        })) << tmp.read("tools/vesk.log");
    }
    const std::string ini = tmp.read("program/vesk.ini");
    ASSERT_NE(ini.find("[vesk]"), std::string::npos) << ini;
    // Cut from the [vesk] header to the end of the file, so that a key of the same name in an
    // earlier section does not count.
    const std::string own = ini.substr(ini.find("[vesk]"));
    EXPECT_NE(own.find("Terminal=1"), std::string::npos) << ini;
    EXPECT_NE(own.find("StopAtFirstFailure=0"), std::string::npos) << ini;
}

// Whether a process of the session sid is still there.
bool sessionLives(pid_t sid) {
    // Walks /proc, where every process has a folder named by its number, and stops at the first
    // one in the session. The answer is also false when /proc cannot be opened.
    bool found = false;
    DIR* proc = ::opendir("/proc");
    while (const dirent* entry = proc != nullptr && !found ? ::readdir(proc) : nullptr) {
        // Names that are not numbers, such as "self", become 0 and are dropped by pid > 0;
        // getsid(0) would answer for the test itself. For a process that has just gone getsid
        // gives -1, which matches no real session.
        const auto pid = static_cast<pid_t>(std::atoi(entry->d_name));
        found = pid > 0 && ::getsid(pid) == sid;
    }
    if (proc != nullptr)
        ::closedir(proc);
    return found;
}

// The window's buttons for what comes after a compile, and closing the main
// window while one runs.
class ConsoleThroughWindow : public CompileThroughWindow {
protected:
    ConsoleThroughWindow() {
        environment.batchRunner = batchRunnerPath();
        window = std::make_unique<app::TformMain>(environment);
        window->setText(controls::edMAP, maps + "/castle.map");
        window->setText(controls::edTools, tools);
        window->setText(controls::edBSP, tmp / "hl/maps");
        window->setText(controls::edHalfLife, tmp / "hl/hl.exe");
    }

    // Returns as soon as the run has been started; callers that need its result wait with runEnds.
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    app::CompileConsole* compile() {
        qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
        app::CompileConsole* console = window->consoleRuns()->console();
        EXPECT_NE(console, nullptr);
        return console;
    }
    // Presses the first button below owner with exactly this text. A missing button fails the test
    // but does not stop it, so the checks after the call still run.
    static void click(QWidget* owner, const QString& text) {
        for (auto* button : owner->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button->click();
        }
        ADD_FAILURE() << "no button " << text.toStdString();
    }
    static bool runEnds(app::CompileConsole* console) {
        return eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !console->running();
        });
    }

    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    RecordingLauncher launcher;
    // Built from the three members above, so it has to stay below them. It is kept as a member
    // because a test can build a further window from it.
    app::TformMain::Environment environment =
        testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
    // The last member, so the window is destroyed before everything it was built from.
    std::unique_ptr<app::TformMain> window;
};

TEST_F(ConsoleThroughWindow, RunTheGameStartsItWithTheMap) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    app::CompileConsole* console = compile();
    ASSERT_TRUE(runEnds(console));
    // The tools ran through the console's batch runner, so the launcher has nothing recorded until
    // the game is started.
    EXPECT_TRUE(launcher.calls.empty());
    click(console, "Run the game");
    EXPECT_EQ(
        launcher.calls,
        (std::vector<RecordingLauncher::Call>{{tmp / "hl/hl.exe", "+map castle", tmp / "hl/"}}));
    EXPECT_TRUE(dialogs.confirmations.empty()) << "a map that compiled needs no question";
}

// After a leak the map on disk is not what the compile was given: the game
// starts only when the user says so.
TEST_F(ConsoleThroughWindow, RunTheGameAfterALeakAsksFirst) {
    // A variable ending in a tool's name sets the mode of that tool alone: qbsp2 leaks while the
    // others stay sealed.
    const ScopedEnv leak{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_qbsp2", "leak"}};
    app::CompileConsole* console = compile();
    ASSERT_TRUE(runEnds(console));
    ASSERT_TRUE(console->model().leak());

    dialogs.confirmAnswers = {false};
    click(console, "Run the game");
    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    EXPECT_NE(dialogs.confirmations[0].text.find("found a leak"), std::string::npos)
        << dialogs.confirmations[0].text;
    EXPECT_TRUE(launcher.calls.empty());

    dialogs.confirmAnswers = {true};
    click(console, "Run the game");
    // A refusal is not remembered: the second click asks again. The one recorded call belongs to
    // this click, as the list was still empty after the first.
    EXPECT_EQ(dialogs.confirmations.size(), 2u);
    EXPECT_EQ(
        launcher.calls,
        (std::vector<RecordingLauncher::Call>{{tmp / "hl/hl.exe", "+map castle", tmp / "hl/"}}));
}

// Returns the bytes unchanged. A file that cannot be opened gives an empty string, not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(VESK_FIXTURES_DIR "/diag/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The leak is drawn on the map as it was compiled: the version taken before
// the run, whatever the map holds now. Without a version, the map as it is
// now, with a word that it changed.
TEST_F(ConsoleThroughWindow, TheLeakIsDrawnOnTheVersionTakenBeforeTheCompile) {
    const ScopedEnv leak{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_qbsp2", "leak"}};
    const struct {
        const char* name;
        bool version;
        size_t brushes;
        const char* note;
    } cases[] = {
        {"a version", true, 5, "the plan shows castle001.map, the version taken before it"},
        {"no version", false, 3, "the plan shows it as it is now"},
    };
    // The fixture names the WAD of the machine it was captured on.
    window->consoleRuns()->setCheckBeforeCompile(false);
    const std::string sealed = fixture("leak.map");
    // The same map less two brushes of the world: what an edit after the
    // run could leave.
    std::string edited = sealed;
    // A brush opens with a brace followed by a face line starting with "(", while an entity's
    // brace is followed by something else, so rfind hits the last brush. Both characters of "}\n"
    // go too: with last at 100 and end at 300, 202 characters are erased. Two rounds take the map
    // from 5 brushes to 3.
    for (int cut = 0; cut < 2; ++cut) {
        const auto last = edited.rfind("{\n(");
        const auto end = edited.find("}\n", last);
        ASSERT_NE(last, std::string::npos);
        edited.erase(last, end + 2 - last);
    }
    for (const auto& c : cases) {
        tmp.write("maps/castle.map", sealed);
        if (c.version) {
            tmp.mkdir("program/vc");
            tmp.mkdir("program/vc/castle");
            tmp.write("program/vc/castle/castle001.map", sealed);
        } else {
            // Removes what the case before left, so that this run has no version to fall back on.
            platform::fs::deleteFile(tmp / "program/vc/castle/castle001.map");
        }
        app::CompileConsole* console = compile();
        ASSERT_TRUE(runEnds(console)) << c.name;
        ASSERT_TRUE(console->model().leak()) << c.name;
        // Changed only after the run, so the brush count tells the source: 5 can come only from
        // castle001.map, 3 only from the map on disk. The point file is replaced as well, since
        // the stub's holds just a few words.
        tmp.write("maps/castle.map", edited);
        tmp.write("maps/castle.pts", fixture("leak.pts"));

        auto* diagnosis = console->findChild<app::ConsoleDiagnosis*>();
        ASSERT_NE(diagnosis, nullptr);
        diagnosis->showLeak();
        app::LeakWindow* view = diagnosis->leakWindow();
        ASSERT_NE(view, nullptr);
        bool shown = false;
        const auto connection =
            QObject::connect(view, &app::LeakWindow::planShown, [&] { shown = true; });
        EXPECT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return shown;
        })) << c.name;
        // The lambda refers to shown, which ends with this round of the loop, while the view may
        // live on and emit again.
        QObject::disconnect(connection);
        EXPECT_EQ(view->windowTitle().toStdString(), "Leak \u2013 castle.map") << c.name;
        EXPECT_EQ(view->canvas()->plan().brushes.size(), c.brushes) << c.name;
        std::string note;
        for (auto* label : view->findChildren<QLabel*>()) {
            if (label->accessibleName() == "Not drawn")
                note = label->text().toStdString();
        }
        EXPECT_NE(note.find(c.note), std::string::npos) << c.name << ": " << note;
    }
}

TEST_F(ConsoleThroughWindow, ClosingTheMainWindowDuringARunAsksFirst) {
    const ScopedEnv endless{{"VESK_STUB_MODE", "long"}};
    window->show();
    app::CompileConsole* console = compile();
    ASSERT_TRUE(console->running());
    // Read while the run is alive. The runner's process number serves as the number of its
    // session, by which the processes it started can still be found after it has ended.
    const pid_t session = console->runnerPid();

    // No: the window and the run stay.
    dialogs.confirmAnswers = {false};
    EXPECT_FALSE(window->close());
    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    EXPECT_NE(dialogs.confirmations[0].text.find("compile is running"), std::string::npos);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(console->running());

    // Yes: the run is stopped, the console closes with it.
    dialogs.confirmAnswers = {true};
    EXPECT_TRUE(window->close());
    EXPECT_EQ(dialogs.confirmations.size(), 2u);
    ASSERT_TRUE(runEnds(console));
    // Processes may take a moment longer to disappear than the console takes to report the end, so
    // this is polled too.
    EXPECT_TRUE(eventually([&] { return !sessionLives(session); }))
        << "a process of the run is left";
    EXPECT_FALSE(console->isVisible());
    EXPECT_TRUE(console->model().cancelled());
}

// Closing the main window ends the program, whatever other window of ours is
// open; a request to end from outside stops a running compile without asking.
TEST_F(ConsoleThroughWindow, ClosingTheMainWindowEndsTheProgram) {
    const struct {
        const char* name;
        const char* mode;
        bool fromOutside;
    } cases[] = {
        {"the console after a run", "sealed", false},
        {"a run, ended from outside", "long", true},
    };
    for (const auto& c : cases) {
        const ScopedEnv mode{{"VESK_STUB_MODE", c.mode}};
        // Replaces the window made by the fixture, or fills the pointer emptied at the end of the
        // round before.
        window = std::make_unique<app::TformMain>(environment);
        window->setText(controls::edMAP, maps + "/castle.map");
        window->setText(controls::edTools, tools);
        window->show();
        app::CompileConsole* console = compile();
        if (!c.fromOutside) {
            ASSERT_TRUE(runEnds(console)) << c.name;
        }
        ASSERT_TRUE(console->isVisible()) << c.name;
        const size_t asked = dialogs.confirmations.size();
        // Fires only once exec() below is running. Closing before that would be too early, since a
        // request to quit has no effect on an event loop that has not started.
        QTimer::singleShot(0, window.get(), [&] {
            if (c.fromOutside)
                window->closeWithoutAsking();
            else
                window->close();
        });
        // A program that goes on is ended by this guard, with another code.
        QTimer guard;
        // Should the program stay open, exec() returns 3 after 60 seconds and the check for 0
        // fails, where the test would otherwise hang.
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(3); });
        guard.start(60'000);
        EXPECT_EQ(QApplication::exec(), 0) << c.name;
        EXPECT_EQ(dialogs.confirmations.size(), asked) << c.name;
        EXPECT_FALSE(console->running()) << c.name;
        window.reset();
    }
}

}  // namespace
}  // namespace vesk::test
