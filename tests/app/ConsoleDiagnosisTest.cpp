// The compile console's Problems list and Limits table, on real runs of the
// batch runner with the stub tool in place of the compile tools.
#include "app/ConsoleDiagnosis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/CompileConsole.h"
#include "app/LeakWindow.h"
#include "app/LimitsView.h"
#include "app/ProblemsView.h"
#include "platform/IniFile.h"

namespace vesk::app {
namespace {

using Env = test::ScopedEnv;

// Returns at the first poll where the condition holds. The pauses alone add up to 12000 times 5
// ms, or 60 seconds; with the full 20 ms of events in each round it is about 300 seconds.
bool loopUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 12000; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Asked once more, so that a change during the last pause still counts.
    return condition();
}

struct DiagnosisBox {
    // The state file is written before ConsoleDiagnosis is built, so that its settings are there
    // from the start. An empty text writes no file at all.
    explicit DiagnosisBox(const std::string& ini = "") {
        tmp.mkdir("tools");
        tools = test::realPath(tmp / "tools");
        for (const char* tool : {"hlcsg", "hlbsp", "hlvis"})
            test::installStubTool(tools, tool);
        if (!ini.empty())
            tmp.write("tools/vesk.ini", ini);
        console = std::make_unique<CompileConsole>(CompileConsole::Hooks{});
        diagnosis = new ConsoleDiagnosis(*console, tools + "/vesk.ini", {VESK_PROBLEM_TABLE});
    }
    void run(const std::string& batch) {
        tmp.write("tools/vesk.bat", batch);
        // Reset for each run, so that the signal of an earlier one does not end the wait. A
        // repeated run connects again, which does no more than set the same flag twice.
        shown = false;
        QObject::connect(diagnosis, &ConsoleDiagnosis::limitsShown, [this] { shown = true; });
        ASSERT_TRUE(console->start(test::batchRunnerPath(), tools + "/vesk.bat", tools,
                                   tools + "/vesk.log", "castle.map"));
        // Both conditions are needed: the end of the run and the filling of the limits are
        // reported separately, and the tests read the tables right after this. A failed ASSERT
        // leaves only run(), not the test that called it.
        ASSERT_TRUE(loopUntil([&] { return !console->running() && shown; }));
    }
    static std::vector<std::string> column(QTreeWidget* tree, int column) {
        std::vector<std::string> cells;
        cells.reserve(static_cast<size_t>(tree->topLevelItemCount()));
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            cells.push_back(tree->topLevelItem(i)->text(column).toStdString());
        return cells;
    }
    QTreeWidget* steps() const { return console->findChild<QTreeWidget*>(); }

    test::TempDir tmp;
    std::string tools;
    std::unique_ptr<CompileConsole> console;
    ConsoleDiagnosis* diagnosis;
    bool shown = false;
};

TEST(ConsoleDiagnosisTest, ListsEachProblemWithItsStepAndScrollsToIt) {
    Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_hlbsp", "leak"}};
    DiagnosisBox box;
    box.run("hlcsg castle\r\nhlbsp castle\r\nhlvis castle\r\n");

    QTreeWidget* list = box.diagnosis->problems()->list();
    EXPECT_EQ(box.column(list, 0), (std::vector<std::string>{"Warning", "Warning", "Error"}));
    EXPECT_EQ(box.column(list, 1), (std::vector<std::string>{"hlcsg", "hlbsp", "hlbsp"}));
    EXPECT_EQ(box.column(list, 2)[2], "=== LEAK in hull 0 ===");
    // The counts per step agree with the list: one warning for hlcsg, a warning and the leak for
    // hlbsp, and an empty cell for hlvis.
    EXPECT_EQ(box.column(box.steps(), 4),
              (std::vector<std::string>{"1 warning", "1 error, 1 warning", ""}));

    // Selecting the leak scrolls the output to its line and explains it.
    list->setCurrentItem(list->topLevelItem(2));
    const auto* output = box.console->findChild<QPlainTextEdit*>();
    // The output keeps the "Error: " in front that the list leaves out.
    EXPECT_EQ(output->textCursor().block().text().toStdString(), "Error: === LEAK in hull 0 ===");
    // The log's rows stand in the order of the list, so index 2 is the leak. The pointer is
    // checked first because its name and title are read below.
    const auto* leak = box.diagnosis->log().rows()[2].problem.known;
    ASSERT_NE(leak, nullptr);
    EXPECT_EQ(leak->name, "leak");

    // Emptied first, so that the text read below can come only from the button.
    QApplication::clipboard()->clear();
    for (auto* button : box.diagnosis->problems()->findChildren<QPushButton*>()) {
        if (button->text() == "Copy")
            button->click();
    }
    const std::string copied = QApplication::clipboard()->text().toStdString();
    EXPECT_TRUE(copied.starts_with("error (hlbsp), output line ")) << copied;
    EXPECT_NE(copied.find("=== LEAK in hull 0 ===\n" + leak->title + "\n"), std::string::npos)
        << copied;
}

TEST(ConsoleDiagnosisTest, StopsAtAWarningMarkedSeriousAndKeepsTheMark) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    // This mark is the text of the warning itself, and it has to come back from the state file
    // unchanged at the end.
    const std::string kind = "texture 'AAATRIGGER' is not in any wad";
    DiagnosisBox box("[vesk]\r\nStopAtSeriousWarning=1\r\nSeriousProblems=" + kind + "\r\n");
    EXPECT_TRUE(box.diagnosis->stopAtSerious()->isChecked());
    {
        // The BSP step runs until it is stopped, so only the stop at the first
        // step's warning ends the run, however late the console reads it.
        const Env longBsp{{"VESK_STUB_MODE_hlbsp", "long"}};
        // The variable is gone after this block, so in the second run hlbsp ends by itself again.
        box.run("hlcsg castle\r\nhlbsp castle\r\nhlvis castle\r\n");
    }

    // The run stops at the first step's warning: the last step never runs.
    const auto states = DiagnosisBox::column(box.steps(), 1);
    // Only the last step is checked. The first two states are printed for a failure, since they
    // may depend on when the stop arrives.
    EXPECT_EQ(states[2], "cancelled") << states[0] << " " << states[1];
    EXPECT_EQ(box.column(box.diagnosis->problems()->list(), 0)[0], "Warning (serious)");

    // Turning the stop off is kept in the state file, with the marks.
    box.diagnosis->stopAtSerious()->setChecked(false);
    platform::IniFile ini{box.tools + "/vesk.ini"};
    // The default is the opposite of what is expected, so a key that was never written fails here.
    EXPECT_FALSE(ini.readBool("vesk", "StopAtSeriousWarning", true));
    EXPECT_EQ(ini.readString("vesk", "SeriousProblems", ""), kind);
    // The same warning comes up again and its mark is still stored, but with the stop turned off
    // both steps finish.
    box.run("hlcsg castle\r\nhlbsp castle\r\n");
    EXPECT_EQ(DiagnosisBox::column(box.steps(), 1), (std::vector<std::string>{"done", "done"}));
}

TEST(ConsoleDiagnosisTest, LimitsTableShowsTheMapTheBspStepWrote) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    DiagnosisBox box;
    std::ifstream fixture(VESK_FIXTURES_DIR "/diag/boxroom.bsp", std::ios::binary);
    std::ostringstream bytes;
    bytes << fixture.rdbuf();
    // Placed in the folder the batch runs in, so that the COPY step finds it by its bare name and
    // puts it over the stub's castle.bsp after hlbsp has finished.
    box.tmp.write("tools/real.bsp", bytes.str());
    // The stub's .bsp is a few words; a real one takes its place.
    box.run("hlcsg castle\r\nhlbsp castle\r\nCOPY real.bsp castle.bsp\r\n");

    QTreeWidget* table = box.diagnosis->limits()->table();
    const auto names = DiagnosisBox::column(table, 0);
    ASSERT_EQ(names.size(), diag::limitNames().size());
    // The row is found by name, so the check does not depend on the order of the table.
    const auto at = std::find(names.begin(), names.end(), "clipnodes") - names.begin();
    EXPECT_EQ(box.column(table, 1)[static_cast<size_t>(at)], "36");
    EXPECT_EQ(box.column(table, 2)[static_cast<size_t>(at)], "32767");
    EXPECT_FALSE(table->isColumnHidden(3));
    box.diagnosis->limits()->olderEngines()->setChecked(false);
    EXPECT_TRUE(table->isColumnHidden(3));

    // Without a BSP step that worked, the table says so.
    box.run("hlcsg castle\r\n");
    // The rows of the run before are cleared, not left standing.
    EXPECT_EQ(table->topLevelItemCount(), 0);
}

std::string fixture(const std::string& name) {
    std::ifstream in(VESK_FIXTURES_DIR "/diag/" + name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(ConsoleDiagnosisTest, ShowTheLeakDrawsTheMapAndThePath) {
    Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_hlbsp", "leak"}};
    DiagnosisBox box;
    box.tmp.write("tools/castle.map", fixture("leak.map"));
    box.run("hlcsg castle\r\nhlbsp castle\r\n");
    // The stub's point file is a few words; the real tools' takes its place.
    box.tmp.write("tools/castle.pts", fixture("leak.pts"));

    QPushButton* show = nullptr;
    for (auto* button : box.console->findChildren<QPushButton*>()) {
        if (button->text() == "Show the leak")
            show = button;
    }
    ASSERT_NE(show, nullptr);
    // The console is never shown here, so isVisible() would be false for any of its buttons.
    // isVisibleTo() tells whether the button would appear if the console did.
    EXPECT_TRUE(show->isVisibleTo(box.console.get()));
    show->click();
    LeakWindow* window = box.diagnosis->leakWindow();
    ASSERT_NE(window, nullptr);
    bool shown = false;
    QObject::connect(window, &LeakWindow::planShown, [&] { shown = true; });
    ASSERT_TRUE(loopUntil([&] { return shown; }));
    EXPECT_EQ(window->windowTitle().toStdString(), "Leak \u2013 castle.map");
    const diag::LeakPlan& plan = window->canvas()->plan();
    EXPECT_EQ(plan.brushes.size(), 5u);
    // Two points are the least that make a line to draw.
    EXPECT_GE(plan.path.size(), 2u);
    for (auto* label : window->findChildren<QLabel*>()) {
        if (label->accessibleName() == "Not drawn") {
            EXPECT_TRUE(label->text().isEmpty()) << label->text().toStdString();
        }
    }
    // The views switch, and the plan is drawn whole in each.
    for (auto view : {LeakCanvas::View::Front, LeakCanvas::View::Side}) {
        // grab() paints the canvas into a pixmap without a window on the screen.
        window->canvas()->setView(view);
        EXPECT_FALSE(window->canvas()->grab().isNull());
    }
}

}  // namespace
}  // namespace vesk::app
