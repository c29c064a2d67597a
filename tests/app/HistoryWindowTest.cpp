// The compile history through the real window: COMPILE runs the stub tools in
// the console, each run is recorded, and the History window compares them and
// brings their options back.
#include <QAbstractButton>
#include <QApplication>
#include <QChart>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineSeries>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScatterSeries>
#include <QTableView>
#include <QTableWidget>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>

#include "HeldLock.h"
#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "app/CompileConsole.h"
#include "app/CompileHistory.h"
#include "app/ConsoleRuns.h"
#include "app/HistoryWindow.h"
#include "app/OnlyWhatChanged.h"
#include "history/Capture.h"
#include "history/LogFile.h"
#include "history/Recorder.h"
#include "history/Repository.h"
#include "platform/FileSystem.h"
#include "platform/ShellLauncher.h"

namespace vesk::test {
namespace {

using test::HeldLock;

// Lets a History window take in what it asked the history for.
void settleWindow(const app::HistoryWindow& window) {
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !window.reading();
    }));
}

// A sandbox with a program folder, the stub tools in tools/, the map
// maps/castle.map and the receiving folder hl/maps/, and a window whose
// COMPILE runs in the console.
class HistoryThroughWindow : public ::testing::Test {
protected:
    HistoryThroughWindow() {
        for (const char* folder : {"program", "tools", "maps", "hl/maps"})
            tmp.mkdir(folder);
        tmp.write("maps/castle.map", "{\n}\n");
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            installStubTool(tools, tool);
        launcher.disableTerminal();
        auto environment = testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
        environment.batchRunner = batchRunnerPath();
        window = std::make_unique<app::TformMain>(environment);
        window->setText(controls::edMAP, maps + "/castle.map");
        window->setText(controls::edTools, tools);
        window->setText(controls::edBSP, tmp / "hl/maps");
    }

    // Presses COMPILE and waits for the run to be over.
    void compile() {
        qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
        app::CompileConsole* console = window->consoleRuns()->console();
        ASSERT_NE(console, nullptr);
        ASSERT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !console->running();
        }));
        history().waitForRecords();
    }
    app::CompileHistory& history() { return *window->consoleRuns()->history(); }
    // The history as another program sees it.
    std::unique_ptr<history::Repository> openHistory() const {
        return std::make_unique<history::Repository>(tmp / "program/");
    }
    // Lets the History window take in what it asked the history for.
    void settle() {
        ASSERT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !history().window()->reading();
        }));
    }
    template <class T>
    T* inHistory(const char* accessibleName) {
        for (T* widget : history().window()->findChildren<T*>()) {
            if (widget->accessibleName() == accessibleName)
                return widget;
        }
        return nullptr;
    }
    QPushButton* historyButton(const QString& text) {
        for (auto* button : history().window()->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    CurrentDirectoryGuard cwd;
    TempDir tmp;
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher{batchRunnerPath()};
    std::unique_ptr<app::TformMain> window;
};

TEST_F(HistoryThroughWindow, ComparesTwoRunsAndRestoresTheFirstOnesOptions) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    window->setText(controls::edBounce, "8");
    compile();
    const auto firstOptions = history::captureOptions(window->session());

    // The second run: two options changed, and RAD fails.
    window->setChecked(controls::btnQCSGV, true);
    window->setText(controls::edBounce, "3");
    {
        const ScopedEnv failing{{"VESK_STUB_EXIT_qrad", "1"}};
        compile();
    }

    const auto repo = openHistory();
    const auto runs = repo->list();
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[1].outcome, history::Outcome::Success);
    EXPECT_EQ(runs[0].outcome, history::Outcome::Failed);
    EXPECT_EQ(runs[0].failedStep, 3);
    EXPECT_EQ(runs[0].map, maps + "/castle.map");
    for (int t = 0; t < history::kToolCount; ++t)
        EXPECT_GE(runs[1].toolMs[t], 0) << history::kToolNames[t];
    const auto second = repo->get(runs[0].id);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->batch, window->text(controls::memoBAT));
    EXPECT_EQ(second->bspSize, tmp.read("maps/castle.bsp").size());
    EXPECT_NE(repo->log(runs[1].id)->find("command(s), 0 failed."), std::string::npos);

    history().showWindow();
    app::HistoryWindow* shown = history().window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    settle();
    ASSERT_TRUE(shown->selectRun(runs[0].id));
    settle();

    // The changed options, exactly.
    auto* changes = inHistory<QTableWidget>("Changed options");
    ASSERT_NE(changes, nullptr);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < changes->rowCount(); ++r) {
        std::vector<std::string>& row = rows.emplace_back();
        for (int c = 0; c < 3; ++c)
            row.emplace_back(changes->item(r, c)->text().toStdString());
    }
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"CSG: -v", "off", "on"},
                                                           {"RAD: -bounce", "8", "3"}}));

    // The problems the console found, kept with the run: each tool's warning,
    // and RAD's error, the one new since the first run.
    EXPECT_TRUE(second->diagnosed);
    auto* problems = inHistory<QTreeWidget>("Problems");
    ASSERT_NE(problems, nullptr);
    std::vector<std::vector<std::string>> listed;
    for (int r = 0; r < problems->topLevelItemCount(); ++r) {
        std::vector<std::string>& row = listed.emplace_back();
        for (int c = 0; c < 4; ++c)
            row.emplace_back(problems->topLevelItem(r)->text(c).toStdString());
    }
    EXPECT_EQ(listed, (std::vector<std::vector<std::string>>{{"", "warning", "qcsg.exe", "1"},
                                                             {"", "warning", "qbsp2.exe", "1"},
                                                             {"", "warning", "vis.exe", "1"},
                                                             {"", "warning", "qrad.exe", "1"},
                                                             {"new", "error", "qrad.exe", "1"}}));

    // The steps and the log of the run, coloured as in the console.
    auto* steps = inHistory<QTreeWidget>("Steps");
    ASSERT_EQ(steps->topLevelItemCount(), static_cast<int>(second->steps.size()));
    EXPECT_EQ(steps->topLevelItem(3)->text(1).toStdString(), "failed");
    auto* log = inHistory<QPlainTextEdit>("Log");
    EXPECT_NE(log->toPlainText().toStdString().find("command(s), 1 failed"), std::string::npos)
        << log->toPlainText().toStdString();

    // The chart: each tool one point per run, the failed run marked.
    QChart* chart = shown->chart();
    int lines = 0;
    for (QAbstractSeries* series : chart->series()) {
        if (auto* line = qobject_cast<QLineSeries*>(series);
            line != nullptr && series->type() == QAbstractSeries::SeriesTypeLine) {
            ++lines;
            EXPECT_EQ(line->count(), 2) << line->name().toStdString();
        } else if (auto* marks = qobject_cast<QScatterSeries*>(series)) {
            ASSERT_EQ(marks->count(), 1);
            EXPECT_EQ(marks->at(0).x(), 2.0);
        }
    }
    EXPECT_EQ(lines, history::kToolCount);

    // Restoring the first run's options brings its values back.
    ASSERT_TRUE(shown->selectRun(runs[1].id));
    settle();
    historyButton("Restore these options")->click();
    EXPECT_FALSE(window->checked(controls::btnQCSGV));
    EXPECT_EQ(window->text(controls::edBounce), "8");
    EXPECT_TRUE(
        history::changedOptions(firstOptions, history::captureOptions(window->session())).empty());

    // "Save as settings…" stores them through the name window.
    dialogs.nameAnswers.emplace_back("good light");
    window->setText(controls::edBounce, "99");
    historyButton("Save as settings\u2026")->click();
    EXPECT_NE(tmp.read("program/good light.stg").find("bounce=8"), std::string::npos)
        << tmp.read("program/good light.stg");
    const auto stored = window->items(controls::listSettings);
    EXPECT_NE(std::find(stored.begin(), stored.end(), "good light.stg"), stored.end());
}

TEST_F(HistoryThroughWindow, TakesAVersionBeforeCompilingWhenAsked) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    compile();  // makes the console, with its check box
    app::CompileConsole* console = window->consoleRuns()->console();
    QCheckBox* take = nullptr;
    for (auto* box : console->findChildren<QCheckBox*>()) {
        if (box->text() == "Take a version before compiling")
            take = box;
    }
    ASSERT_NE(take, nullptr);
    EXPECT_FALSE(take->isChecked());
    take->click();
    EXPECT_NE(tmp.read("program/vesk.ini").find("TakeVersionBeforeCompile=1"), std::string::npos);

    // Version control off: no version is taken.
    window->setChecked(controls::btnVC, false);
    compile();
    EXPECT_FALSE(tmp.exists("program/vc/castle/castle001.map"));
    window->setChecked(controls::btnVC, true);
    compile();
    EXPECT_EQ(tmp.read("program/vc/castle/castle001.map"), "{\n}\n");

    const auto runs = openHistory()->list();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].version, 1);
    EXPECT_FALSE(runs[1].version);

    // "Compile again" runs the chosen run's options once more.
    window->setText(controls::edBounce, "5");
    history().showWindow();
    settle();
    ASSERT_TRUE(history().window()->selectRun(runs[2].id));
    settle();
    historyButton("Compile again")->click();
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !console->running();
    }));
    history().waitForRecords();
    const auto repo = openHistory();
    const auto again = repo->list();
    ASSERT_EQ(again.size(), 4u);
    EXPECT_TRUE(
        history::changedOptions(repo->get(again[2].id)->options, repo->get(again[0].id)->options)
            .empty());
    EXPECT_EQ(window->text(controls::edBounce), "");

    // The version-control list opens the history too.
    auto* list = window->control(controls::listFile);
    ASSERT_EQ(list->actions().size(), 1);
    history().window()->close();
    list->actions()[0]->trigger();
    EXPECT_TRUE(history().window()->isVisible());
}

// "Compile only what changed" with the stub tools: a changed targetname is
// offered as an entities-only update, which runs vesk-onlyents.bat beside an
// untouched vesk.bat; the same map again is offered as a copy of the .bsp;
// "Compile again" runs the full batch; the history records each plan.
TEST_F(HistoryThroughWindow, CompilesOnlyWhatChanged) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    const std::string fixtures = std::string(VESK_FIXTURES_DIR) + "/changes/";
    const std::string base = platform::fs::readFile(fixtures + "base.map").value_or("");
    const std::string renamed = platform::fs::readFile(fixtures + "targetname.map").value_or("");
    ASSERT_FALSE(base.empty());
    tmp.write("maps/castle.map", base);
    window->consoleRuns()->setCheckBeforeCompile(false);  // its WAD is not there
    compile();  // the full compile the others are compared with
    app::OnlyWhatChanged* changed = window->consoleRuns()->onlyWhatChanged();
    EXPECT_FALSE(changed->wanted());
    changed->setWanted(true);
    EXPECT_NE(tmp.read("program/vesk.ini").find("CompileOnlyWhatChanged=1"), std::string::npos);
    const std::string fullBatch = tmp.read("tools/vesk.bat");
    const std::size_t callsBefore = stubCalls(tools).size();
    app::CompileConsole* console = window->consoleRuns()->console();
    const auto choice = [&](const char* name) {
        auto* button = console->findChild<QPushButton*>(name);
        EXPECT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return button != nullptr && button->isVisible();
        }));
        return button;
    };
    const auto choose = [&](QPushButton* button) {
        button->click();
        ASSERT_TRUE(eventually([&] {
            QApplication::processEvents(QEventLoop::AllEvents, 20);
            return !console->running();
        }));
        history().waitForRecords();
    };

    tmp.write("maps/castle.map", renamed);
    qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
    QPushButton* update = choice("changesFirst");
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->text().startsWith("Update the entities only (CSG -onlyents, about "))
        << update->text().toStdString();
    EXPECT_TRUE(console->findChild<QPushButton*>("changesSecond")
                    ->text()
                    .startsWith("Full compile (about "));
    choose(update);

    const std::string stem = maps + "/castle";
    const std::string copies = fullBatch.substr(fullBatch.find("COPY "));
    EXPECT_EQ(tmp.read("tools/vesk-onlyents.bat"), "qcsg.exe -onlyents " + stem + "\r\n" + copies);
    EXPECT_EQ(tmp.read("tools/vesk.bat"), fullBatch);
    auto calls = stubCalls(tools);
    ASSERT_EQ(calls.size(), callsBefore + 1);
    EXPECT_EQ(calls.back(), stubCall(tools, "qcsg", {"-onlyents", stem}));

    // The same map again: nothing changed, the .bsp is copied again.
    qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
    QPushButton* copy = choice("changesFirst");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), "Copy its BSP again");
    choose(copy);
    EXPECT_EQ(stubCalls(tools).size(), callsBefore + 1);
    EXPECT_EQ(tmp.read("tools/vesk-copy.bat"), copies);

    // "Compile again" on the first run: the full batch, no question.
    const auto runs = openHistory()->list();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].plan, history::Plan::CopyOnly);
    EXPECT_EQ(runs[1].plan, history::Plan::EntitiesOnly);
    EXPECT_EQ(runs[2].plan, history::Plan::Full);
    history().showWindow();
    settle();
    ASSERT_TRUE(history().window()->selectRun(runs[2].id));
    settle();
    historyButton("Compile again")->click();
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !console->running();
    }));
    history().waitForRecords();
    EXPECT_EQ(stubCalls(tools).size(), callsBefore + 5);
    const auto repo = openHistory();
    EXPECT_EQ(repo->list()[0].plan, history::Plan::Full);
    EXPECT_EQ(repo->mapCopy(repo->list()[0].id), renamed);
}

// Another program holds the history from before the run ends until after
// the History window opens. The end of the run and the window's reads wait
// on the history's thread, not the window's: the run is queued, the window
// shows while its read is still waiting, and the console and the window say
// what holds them. Once the lock goes, the run is recorded and listed.
TEST_F(HistoryThroughWindow, ALockedHistoryNeverHoldsTheWindow) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    openHistory();  // the file exists, as another program would find it
    auto lock = std::make_unique<HeldLock>(tmp / "program/vesk-history.db");

    qobject_cast<QAbstractButton*>(window->control(controls::btnCompile))->click();
    app::CompileConsole* console = window->consoleRuns()->console();
    ASSERT_NE(console, nullptr);
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return !console->running();
    }));
    ASSERT_NE(history().recorder(), nullptr);
    EXPECT_EQ(history().recorder()->queued(), 1u);

    history().showWindow();
    app::HistoryWindow* shown = history().window();
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->isVisible());
    EXPECT_TRUE(shown->reading());

    const auto labelText = [](QWidget* in, const char* name) {
        for (auto* label : in->findChildren<QLabel*>()) {
            if (label->accessibleName() == name)
                return label->text().toStdString();
        }
        return std::string{};
    };
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        return labelText(console, "Summary").find("This run waits for the history") !=
                   std::string::npos &&
               labelText(shown, "Notice").find("another program") != std::string::npos;
    })) << labelText(console, "Summary")
        << "\n"
        << labelText(shown, "Notice");
    EXPECT_EQ(history().recorder()->queued(), 1u);

    lock.reset();
    history().waitForRecords();
    EXPECT_EQ(history().recorder()->queued(), 0u);
    EXPECT_EQ(openHistory()->count(), 1u);
    settle();
    EXPECT_EQ(inHistory<QTableView>("Runs")->model()->rowCount(), 1);
}

// A history that cannot be opened at all: the console says the run was not
// recorded, and why.
TEST_F(HistoryThroughWindow, TheConsoleSaysARunWasNotRecorded) {
    const ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    tmp.mkdir("program/vesk-history.db");
    compile();
    app::CompileConsole* console = window->consoleRuns()->console();
    std::string summary;
    for (auto* label : console->findChildren<QLabel*>()) {
        if (label->accessibleName() == "Summary")
            summary = label->text().toStdString();
    }
    EXPECT_NE(summary.find("This run was not recorded: "), std::string::npos) << summary;
    EXPECT_NE(summary.find("vesk-history.db"), std::string::npos) << summary;
}

// The log tab of a run: the last part of a long log, the whole of it on
// request or in the editor, and what can be read of a damaged one.
TEST(HistoryLog, ShowsTheLastPartAndWhatCanBeRead) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/";
    std::string longLog;
    for (int i = 0; longLog.size() < 2 * app::HistoryWindow::kLogTail; ++i)
        longLog += "line " + std::to_string(i) + "\n";
    const std::string shortLog = "qcsg v1.0\nError: no such map\n";

    struct Case {
        const char* what;
        std::string log;
        // What is done to the packed file.
        std::function<void(const std::string& file)> spoil;
        const char* shows;   // in the log view
        const char* status;  // in the status line
        bool cut;            // the log's last part only
    };
    const auto cutInHalf = [](const std::string& file) {
        const std::string bytes = *platform::fs::readFile(file);
        platform::fs::writeFileAtomic(file, bytes.substr(0, bytes.size() / 2));
    };
    const auto bomb = [&](const std::string& file) {
        // A file that unpacks to far more than the run wrote.
        const history::StoredLog big =
            history::packLogText(std::string(4 << 20, 'x'), folder + "history/");
        std::rename((folder + "history/" + big.name).c_str(), file.c_str());
    };
    const std::vector<Case> cases = {
        {"a short log", shortLog, nullptr, "Error: no such map", "", false},
        {"a long log", longLog, nullptr, "line ", "the whole log is", true},
        {"cut short", longLog, cutInHalf, "The rest of this log is damaged.", "", false},
        {"a bomb", shortLog, bomb, "unpacks to more than the run wrote", "", false},
        {"gone", shortLog, [](const std::string& file) { std::remove(file.c_str()); },
         "The log of this run is gone.", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir each;
        const std::string programDir = each.path() + "/";
        std::int64_t id = 0;
        {
            history::Repository repo(programDir);
            history::Run run;
            run.map = "/maps/a.map";
            id = repo.add(run, c.log);
            if (c.spoil)
                c.spoil(repo.logOf(id)->file);
        }
        history::Recorder recorder(programDir);
        std::vector<std::string> opened;
        app::HistoryWindow::Actions actions;
        actions.openDocument = [&](const std::string& path) { opened.push_back(path); };
        app::HistoryWindow window(recorder, actions);
        const auto settle = [&] { settleWindow(window); };
        settle();
        ASSERT_TRUE(window.selectRun(id));
        settle();
        const auto* view = window.findChild<QPlainTextEdit*>();
        const std::string shown = view->toPlainText().toStdString();
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown.substr(0, 300);
        std::string status;
        for (auto* label : window.findChildren<QLabel*>()) {
            if (label->accessibleName() == "Log status")
                status = label->text().toStdString();
        }
        EXPECT_NE(status.find(c.status), std::string::npos) << status;
        QPushButton* whole = nullptr;
        QPushButton* editor = nullptr;
        for (auto* button : window.findChildren<QPushButton*>()) {
            if (button->text() == "Show the whole log")
                whole = button;
            if (button->text() == "Open in editor")
                editor = button;
        }
        ASSERT_TRUE(whole != nullptr && editor != nullptr);
        EXPECT_EQ(whole->isEnabled(), c.cut);
        if (c.cut) {
            EXPECT_LT(shown.size(), c.log.size());
            EXPECT_TRUE(c.log.ends_with(shown + "\n")) << shown.substr(0, 100);
            whole->click();
            settle();
            EXPECT_EQ(view->toPlainText().toStdString() + "\n", c.log);
            EXPECT_FALSE(whole->isEnabled());
            editor->click();
            settle();
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_EQ(*platform::fs::readFile(opened[0]), c.log);
            std::remove(opened[0].c_str());
        }
    }
}

// The chart of a map among others, with more runs than it shows: whatever the
// table lists and whichever run is selected, it draws that map's newest runs,
// oldest first, as the history gives them.
TEST(HistoryChart, DrawsTheNewestRunsOfTheMapShown) {
    TempDir tmp;
    history::Repository repo(tmp.path() + "/");
    const std::string a = "/maps/a.map";
    const std::string b = "/maps/b.map";
    for (int i = 0; i < 50; ++i) {
        history::Run run;
        run.map = i % 5 == 4 ? b : a;
        run.startedMs = 1'700'000'000'000 + i * 60'000LL;
        run.steps = {{"qcsg.exe", "qcsg.exe x", "done", "exit 0", 0, 1000 + i, 0},
                     {"vis.exe", "vis.exe x", "done", "exit 0", 2000, 3000 + 7 * i, 2}};
        run.outcome = i % 3 == 0 ? history::Outcome::Failed : history::Outcome::Success;
        repo.add(run, "log\n");
    }
    // The points the chart should hold, from the history itself.
    const auto expected = [&](const std::string& map) {
        auto runs = repo.list(map, app::HistoryWindow::kChartRuns);
        std::reverse(runs.begin(), runs.end());
        std::map<std::string, std::vector<std::pair<double, double>>> points;
        for (size_t i = 0; i < runs.size(); ++i) {
            const auto x = static_cast<double>(i + 1);
            std::int64_t slowest = 0;
            for (int t = 0; t < history::kToolCount; ++t) {
                points[history::kToolNames[t]].emplace_back(
                    x, static_cast<double>(std::max<std::int64_t>(runs[i].toolMs[t], 0)) / 1000);
                slowest = std::max(slowest, runs[i].toolMs[t]);
            }
            if (runs[i].outcome != history::Outcome::Success)
                points["Failed"].emplace_back(x, static_cast<double>(slowest) / 1000);
        }
        return points;
    };
    const auto drawn = [](const QChart* chart) {
        std::map<std::string, std::vector<std::pair<double, double>>> points;
        for (QAbstractSeries* series : chart->series()) {
            auto& list = points[series->name().toStdString()];
            for (const QPointF& p : static_cast<QXYSeries*>(series)->points())
                list.emplace_back(p.x(), p.y());
            if (list.empty())
                points.erase(series->name().toStdString());
        }
        return points;
    };
    const auto newestOf = [&](const std::string& map) { return repo.list(map, 1).at(0).id; };
    history::Recorder recorder(tmp.path() + "/");

    struct Case {
        bool onlyCurrentMap;
        std::string currentMap;
        std::optional<std::int64_t> select;
        std::string charted;
        int runs;
    };
    const Case cases[] = {
        {false, a, std::nullopt, a, 30},
        {false, a, newestOf(b), b, 10},
        {true, b, std::nullopt, b, 10},
        {true, a, repo.list(a).back().id, a, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.currentMap + (c.onlyCurrentMap ? " only" : " among all"));
        app::HistoryWindow::Actions actions;
        actions.currentMap = [&c] { return c.currentMap; };
        app::HistoryWindow window(recorder, actions);
        const auto settle = [&] { settleWindow(window); };
        window.findChild<QCheckBox*>()->setChecked(c.onlyCurrentMap);
        settle();
        if (c.select) {
            ASSERT_TRUE(window.selectRun(*c.select));
            settle();
        }
        EXPECT_EQ(drawn(window.chart()), expected(c.charted));
        EXPECT_EQ(drawn(window.chart()).at("CSG").size(), static_cast<size_t>(c.runs));
        EXPECT_TRUE(window.chart()->title().endsWith(QString("the last %1 runs").arg(c.runs)))
            << window.chart()->title().toStdString();
    }
}

// A map's runs with their problems and figures: the window lists the
// selected run's problems, marks those new since the run before, and charts
// any limit over the map's runs.
TEST(HistoryProblems, MarksTheNewOnesAndChartsALimit) {
    TempDir tmp;
    history::Repository repo(tmp.path() + "/");
    const std::string castle = "/maps/castle.map";
    const auto makeRun = [&](std::int64_t minute, const std::string& map, bool diagnosed,
                             std::vector<history::RunProblem> problems,
                             std::optional<std::int64_t> clipnodes) {
        history::Run run;
        run.map = map;
        run.startedMs = 1'700'000'000'000 + minute * 60'000;
        run.steps = {{"hlcsg", "hlcsg x", "done", "exit 0", 0, 1000, 0},
                     {"hlbsp", "hlbsp x", "done", "exit 0", 1000, 1000, 1}};
        run.diagnosed = diagnosed;
        run.problems = std::move(problems);
        if (clipnodes)
            run.limits = {{"models", 1, 512}, {"clipnodes", *clipnodes, 32767}};
        return repo.add(run, "log\n");
    };
    const history::RunProblem axis{"texture-axis", false, 0, 2, "Brush 3: texture axis", 10};
    const history::RunProblem leak{"leak", true, 1, 1, "=== LEAK in hull 0 ===", 40};
    const std::int64_t old = makeRun(0, castle, false, {}, std::nullopt);
    const std::int64_t first = makeRun(1, castle, true, {axis}, 20'000);
    makeRun(2, "/maps/other.map", true, {}, 31'000);
    const std::int64_t second = makeRun(3, castle, true, {axis, leak}, std::nullopt);
    const std::int64_t third = makeRun(4, castle, true, {}, 29'000);

    history::Recorder recorder(tmp.path() + "/");
    app::HistoryWindow::Actions actions;
    actions.currentMap = [] { return std::string{"/maps/castle.map"}; };
    app::HistoryWindow window(recorder, actions);
    const auto settle = [&] { settleWindow(window); };
    settle();
    QLabel* title = nullptr;
    for (auto* label : window.findChildren<QLabel*>()) {
        if (label->parentWidget() == window.problems()->parentWidget())
            title = label;
    }
    ASSERT_NE(title, nullptr);
    const auto listed = [&] {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < window.problems()->topLevelItemCount(); ++r) {
            std::vector<std::string>& row = rows.emplace_back();
            for (int c = 0; c < window.problems()->columnCount(); ++c)
                row.emplace_back(window.problems()->topLevelItem(r)->text(c).toStdString());
        }
        return rows;
    };
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        std::int64_t run;
        Rows rows;
        const char* title;  // what the title says
    };
    const Case cases[] = {
        {second,
         {{"", "warning", "hlcsg", "2", "Brush 3: texture axis"},
          {"new", "error", "hlbsp", "1", "=== LEAK in hull 0 ==="}},
         "1 error, 2 warnings. 1 new since the run before"},
        {first,
         {{"", "warning", "hlcsg", "2", "Brush 3: texture axis"}},
         "no problems for the run before: nothing to compare"},
        {third, {}, "No warnings or errors."},
        {old, {}, "The history holds no problems for this run"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_TRUE(window.selectRun(c.run));
        settle();
        EXPECT_EQ(listed(), c.rows);
        EXPECT_TRUE(title->text().contains(c.title)) << title->text().toStdString();
    }

    // The chart of one limit: the map's runs that have its figures, oldest
    // first; the limit's own line only once the map comes near it.
    const auto drawn = [&] {
        std::map<std::string, std::vector<std::pair<double, double>>> points;
        for (QAbstractSeries* series : window.chart()->series()) {
            if (!series->isVisible())
                continue;
            for (const QPointF& p : static_cast<QXYSeries*>(series)->points())
                points[series->name().toStdString()].emplace_back(p.x(), p.y());
        }
        return points;
    };
    using Points = std::map<std::string, std::vector<std::pair<double, double>>>;
    window.chartChoice()->setCurrentText("clipnodes");
    settle();
    EXPECT_EQ(drawn(),
              (Points{{"Used", {{1, 20'000}, {2, 29'000}}}, {"Limit", {{1, 32767}, {2, 32767}}}}));
    EXPECT_TRUE(window.chart()->title().endsWith("clipnodes over the last 2 runs"))
        << window.chart()->title().toStdString();
    window.chartChoice()->setCurrentText("models");
    settle();
    EXPECT_EQ(drawn(), (Points{{"Used", {{1, 1}, {2, 1}}}}));
    window.chartChoice()->setCurrentText("leaves");
    settle();
    EXPECT_TRUE(drawn().empty());
    EXPECT_EQ(window.chart()->title(), "No leaves figures for this map yet");
    // Back to the tools' times, one point per run of the map.
    window.chartChoice()->setCurrentIndex(0);
    settle();
    EXPECT_EQ(drawn().at("CSG").size(), 4u);
}

}  // namespace
}  // namespace vesk::test
