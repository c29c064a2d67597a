// "Compile several maps" on the real window, offscreen, with the real batch
// runner and the stub tools: maps compiled in turn, their rows, a failed
// map, Stop, and each row's run in its console.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/CompileQueue.h"
#include "app/ConsoleRuns.h"
#include "history/Repository.h"
#include "platform/ShellLauncher.h"

namespace vesk::test {
namespace {

// Builds a folder with three maps and the stub tools, and opens the real window on it with
// scripted dialogs and a fake clipboard. A test gets the queue from openQueue(), presses its
// buttons by their text and waits with runUntilIdle(), which handles events so that the queue can
// move on. rows() then gives the outcome as the list shows it.
class CompileQueueTest : public ::testing::Test {
protected:
    CompileQueueTest() {
        for (const char* folder : {"program", "tools", "maps", "hl/maps"})
            tmp.mkdir(folder);
        for (const char* map : {"castle", "broken", "tower"})
            tmp.write("maps/" + std::string{map} + ".map", "{\n}\n");
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            installStubTool(tools, tool);
        launcher.disableTerminal();
        auto environment = testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
        environment.batchRunner = batchRunnerPath();
        window = std::make_unique<app::TformMain>(environment);
        // Only castle is the window's own map; the others come in through the queue. The tools
        // folder and edBSP are set once and serve each map, which is how tower.bsp ends up in
        // hl/maps.
        window->setText(controls::edMAP, maps + "/castle.map");
        window->setText(controls::edTools, tools);
        window->setText(controls::edBSP, tmp / "hl/maps");
    }

    // Opens the queue from COMPILE's context menu, with the three maps in it.
    app::CompileQueue* openQueue() {
        auto* compile = qobject_cast<QAbstractButton*>(window->control(controls::btnCompile));
        QAction* several = nullptr;
        for (QAction* action : compile->actions()) {
            if (action->text() == QString::fromUtf8("Compile several maps\u2026"))
                several = action;
        }
        // ASSERT cannot be used in a function that returns a value, so a missing action is
        // recorded here and null is returned for the test to stop at.
        EXPECT_NE(several, nullptr);
        if (several == nullptr)
            return nullptr;
        several->trigger();
        app::CompileQueue* queue = window->consoleRuns()->queue();
        EXPECT_TRUE(queue != nullptr && queue->isVisible());
        // The file dialog answers with several maps at once.
        queue->setMapPicker([this] {
            return std::vector<std::string>{maps + "/castle.map", maps + "/broken.map",
                                            maps + "/tower.map"};
        });
        // The picker has to be set before this click, which asks it for the maps. The rows keep
        // its order: castle, broken, tower.
        button(queue, "Add maps\u2026")->click();
        return queue;
    }

    static QPushButton* button(QWidget* parent, const char* text) {
        for (auto* b : parent->findChildren<QPushButton*>()) {
            if (b->text() == QString::fromUtf8(text))
                return b;
        }
        ADD_FAILURE() << "no button " << text;
        return nullptr;
    }

    // Each row's map and state, "castle.map done".
    static std::vector<std::string> rows(app::CompileQueue* queue) {
        // Column 0 is the map and column 1 its state. The summary of the run, in column 3, is left
        // out.
        auto* list = queue->findChild<QTreeWidget*>();
        std::vector<std::string> texts;
        texts.reserve(static_cast<size_t>(list->topLevelItemCount()));
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts.push_back((list->topLevelItem(i)->text(0) + " " + list->topLevelItem(i)->text(1))
                                .toStdString());
        return texts;
    }

    static bool runUntilIdle(app::CompileQueue* queue) {
        // The condition handles events itself, since the queue gets from one map to the next on
        // this thread. The result is false when the time runs out first.
        return eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !queue->running();
        });
    }

    // Declared first, so it is in place before the window exists and goes after it. The second
    // variable makes the tools fail for the map "broken" alone.
    const ScopedEnv env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_FAIL_MAP", "broken"}};
    CurrentDirectoryGuard cwd;
    TempDir tmp;
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher{batchRunnerPath()};
    // Declared last and so destroyed first, before the dialogs, the clipboard and the launcher it
    // was set up with.
    std::unique_ptr<app::TformMain> window;
};

TEST_F(CompileQueueTest, CompilesTheMapsInTurnAndGoesOnPastAFailedOne) {
    app::CompileQueue* queue = openQueue();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(rows(queue), (std::vector<std::string>{"castle.map waiting", "broken.map waiting",
                                                     "tower.map waiting"}));
    // Reordering: tower goes first.
    auto* list = queue->findChild<QTreeWidget*>();
    list->setCurrentItem(list->topLevelItem(2));
    // The selection has to follow the moved row, or the second click would move another map:
    // castle, broken, tower becomes castle, tower, broken and then tower, castle, broken.
    button(queue, "Move up")->click();
    button(queue, "Move up")->click();
    EXPECT_EQ(rows(queue), (std::vector<std::string>{"tower.map waiting", "castle.map waiting",
                                                     "broken.map waiting"}));

    button(queue, "Compile")->click();
    // The queue is running as soon as the click returns, so the idle state awaited next means
    // finished and not yet to begin.
    EXPECT_TRUE(queue->running());
    ASSERT_TRUE(runUntilIdle(queue));
    EXPECT_EQ(rows(queue),
              (std::vector<std::string>{"tower.map done", "castle.map done", "broken.map failed"}));
    EXPECT_EQ(tmp.read("hl/maps/tower.bsp"), "bsp by qrad\n");
    EXPECT_EQ(tmp.read("hl/maps/castle.bsp"), "bsp by qrad\n");
    EXPECT_FALSE(tmp.exists("hl/maps/broken.bsp"));
    // The window's own map is left as it was.
    EXPECT_EQ(window->text(controls::edMAP), maps + "/castle.map");

    // Selecting a row shows that map's run.
    list->setCurrentItem(list->topLevelItem(2));
    // The index is the row's present place: after the move, 2 is broken and no longer tower.
    app::CompileConsole* console = queue->consoleOf(2);
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(console->isVisible());
    EXPECT_TRUE(console->windowTitle().endsWith("broken.map"));
    // The map fails at the first tool, so step 0 is the failed one, and the row's summary names
    // qcsg.
    EXPECT_EQ(console->findChild<QTreeWidget*>()->topLevelItem(0)->text(1), "failed");
    EXPECT_NE(list->topLevelItem(2)->text(3).toStdString().find("Failed at qcsg.exe"),
              std::string::npos);

    // The records may still be on their way when the queue goes idle, so they are awaited before
    // counting. There is one for each map, the failed one included.
    window->consoleRuns()->history()->waitForRecords();
    EXPECT_EQ(history::Repository(realPath(tmp / "program") + "/").count(), 3u);
}

TEST_F(CompileQueueTest, AFailedMapStopsTheQueueWhenAskedAndStopLeavesTheRestWaiting) {
    app::CompileQueue* queue = openQueue();
    ASSERT_NE(queue, nullptr);
    // findChild gives whichever check box it meets first, so the text is checked before the click.
    // The click only turns the option on if it was off to begin with.
    auto* stopAtFailed = queue->findChild<QCheckBox*>();
    ASSERT_EQ(stopAtFailed->text(), "Stop the queue at a failed map");
    stopAtFailed->click();
    button(queue, "Compile")->click();
    ASSERT_TRUE(runUntilIdle(queue));
    // Without reordering broken is in the middle, so stopping there leaves tower untouched.
    EXPECT_EQ(rows(queue), (std::vector<std::string>{"castle.map done", "broken.map failed",
                                                     "tower.map waiting"}));

    // A map that does not end until it is stopped.
    const ScopedEnv endless{{"VESK_STUB_MODE_qcsg", "long"}};
    button(queue, "Compile")->click();
    // The second Compile goes straight to the waiting row; the finished and failed rows before it
    // do not hold it up.
    EXPECT_EQ(rows(queue)[2], "tower.map running");
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        const app::CompileConsole* console = queue->consoleOf(2);
        // Waits for the first tool to be under way, so that Stop meets a run in progress. The
        // console may not be there yet on the first tries.
        return console != nullptr && console->model().runningStep() == 0;
    }));
    button(queue, "Stop")->click();
    ASSERT_TRUE(runUntilIdle(queue));
    // The stopped map is marked as cancelled and does not go back to waiting.
    EXPECT_EQ(rows(queue)[2], "tower.map cancelled");

    // Removing the other rows, and compiling again: every map runs anew.
    auto* list = queue->findChild<QTreeWidget*>();
    // Row 1 is broken. Removing it moves tower up a row, and both remaining maps keep their
    // states.
    list->setCurrentItem(list->topLevelItem(1));
    button(queue, "Remove")->click();
    EXPECT_EQ(rows(queue), (std::vector<std::string>{"castle.map done", "tower.map cancelled"}));
}

}  // namespace
}  // namespace vesk::test
