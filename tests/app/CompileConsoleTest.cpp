// The compile console window running real batches through the batch runner,
// with the stub tool in place of the four compile tools.
#include "app/CompileConsole.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTreeWidget>
#include <QtGlobal>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"

namespace vesk::app {
namespace {

using Env = test::ScopedEnv;

// Runs the event loop until the condition holds; false when it still does
// not after a generous while.
bool loopUntil(const std::function<bool()>& condition) {
    // Each pass handles the waiting events and then sleeps 5 ms, so the sleeps alone come to a
    // minute (12000 x 5 ms) before it gives up. The console lives on this same thread: waiting
    // without processEvents would keep it from ever taking in output or noticing the end of a run.
    for (int i = 0; i < 12000; ++i) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One more look after the last sleep, for a condition that came true during it.
    return condition();
}

// The processes whose session is sid.
std::vector<pid_t> sessionProcesses(pid_t sid) {
    std::vector<pid_t> found;
    std::ifstream list;
    DIR* proc = ::opendir("/proc");
    // A /proc that cannot be opened gives a null entry at once, and so an empty list.
    while (const dirent* entry = proc != nullptr ? ::readdir(proc) : nullptr) {
        // Entries that are no process, such as "self" or ".", give 0 here and drop out at pid > 0.
        // A process that ends before getsid is called gives -1, which matches no session.
        const auto pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid > 0 && ::getsid(pid) == sid)
            found.push_back(pid);
    }
    if (proc != nullptr)
        ::closedir(proc);
    return found;
}

// A compile folder: the stub tools in "tools", the map in "maps", the game's
// map folder "hl", and the console with hooks that count.
struct ConsoleBox {
    // The hooks capture this, so a box has to stay where it was made for as long as its console
    // lives.
    ConsoleBox() {
        for (const char* folder : {"tools", "maps", "hl"})
            tmp.mkdir(folder);
        tools = test::realPath(tmp / "tools");
        // The stem has no extension: the tools are given ".../maps/castle", and the batch and the
        // tests add ".bsp" or ".pts" to it.
        stem = test::realPath(tmp / "maps") + "/castle";
        hl = test::realPath(tmp / "hl");
        tmp.write("maps/castle.map", "{\n}\n");
        for (const char* tool : {"hlcsg", "hlbsp", "hlvis", "hlrad"})
            test::installStubTool(tools, tool);
        CompileConsole::Hooks hooks;
        hooks.runGame = [this] { ++gameStarts; };
        hooks.openDocument = [this](const std::string& path) { opened.push_back(path); };
        // closeAnswer is read when the question comes, so a test can set it after the box is made.
        // Left alone it is false, which keeps the run going.
        hooks.confirmClose = [this] {
            ++closeQuestions;
            return closeAnswer;
        };
        console = std::make_unique<CompileConsole>(hooks);
    }

    // Six steps, four tools and two copies, so states() has six entries for this batch, in this
    // order. The lines end in "\r\n", as in a batch file.
    std::string fullBatch() const {
        return "hlcsg " + stem + "\r\nhlbsp " + stem + "\r\nhlvis " + stem + "\r\nhlrad " + stem +
               "\r\nCOPY " + stem + ".bsp " + hl + "\r\nCOPY " + stem + ".pts " + hl + "\r\n";
    }

    // Returns once the runner is started or has failed to start; a caller that needs the end of
    // the run waits for it with loopUntil.
    bool start(const std::string& batch) const {
        tmp.write("tools/vesk.bat", batch);
        return console->start(test::batchRunnerPath(), tools + "/vesk.bat", tools,
                              tools + "/vesk.log", "castle.map");
    }

    // Runs batch to its end.
    void run(const std::string& batch) const {
        // A failed ASSERT leaves only this helper, not the test that called it, so the checks
        // after run() are still made.
        ASSERT_TRUE(start(batch));
        ASSERT_TRUE(loopUntil([&] { return !console->running(); })) << output();
    }

    // Column 1 of the step list is the state as the user reads it, so the tests compare shown
    // words, one for each step of the batch.
    std::vector<std::string> states() const {
        std::vector<std::string> list;
        auto* steps = console->findChild<QTreeWidget*>();
        list.reserve(static_cast<size_t>(steps->topLevelItemCount()));
        for (int i = 0; i < steps->topLevelItemCount(); ++i)
            list.push_back(steps->topLevelItem(i)->text(1).toStdString());
        return list;
    }
    std::string output() const {
        return console->findChild<QPlainTextEdit*>()->toPlainText().toStdString();
    }
    std::string summary() const {
        // The window has other labels too, so this one is told by its accessible name. Without it
        // the result is empty, and the checks on the summary fail.
        for (auto* label : console->findChildren<QLabel*>()) {
            if (label->accessibleName() == "Summary")
                return label->text().toStdString();
        }
        return {};
    }
    // QLabel is itself a QFrame, so the search also meets the labels; the name picks out the
    // panel.
    QFrame* leakPanel() const {
        for (auto* frame : console->findChildren<QFrame*>()) {
            if (frame->accessibleName() == "Leak")
                return frame;
        }
        return nullptr;
    }

    test::TempDir tmp;
    std::string tools;
    std::string stem;
    std::string hl;
    int gameStarts = 0;
    std::vector<std::string> opened;
    int closeQuestions = 0;
    bool closeAnswer = false;
    // Declared last and so destroyed first, while the counters its hooks write to and the folder
    // its run works in still exist.
    std::unique_ptr<CompileConsole> console;
};

// The search goes on one character after each match, so overlapping matches count too: "aa" is in
// "aaa" twice.
size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST(CompileConsoleTest, ACleanRunSucceedsAndStartsTheGameWhenAsked) {
    // Set before the run starts, because child processes get their environment when they are
    // started.
    Env env{{"VESK_STUB_MODE", "sealed"}};
    ConsoleBox box;
    box.console->setStartGameAfterSuccess(true);
    box.run(box.fullBatch());

    EXPECT_EQ(box.console->windowTitle().toStdString(), "Compile \u2013 castle.map");
    // A sealed map has no point file, so the last COPY finds nothing. That does not count as a
    // failure: the game starts and the summary says the run succeeded.
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "done", "done", "done", "done",
                                                      "nothing to copy"}));
    // The copied file carries the mark of hlrad, the last of the four tools, so the copy was made
    // after all of them had run.
    EXPECT_EQ(box.tmp.read("hl/castle.bsp"), "bsp by hlrad\n");
    EXPECT_EQ(box.gameStarts, 1);
    EXPECT_TRUE(box.summary().starts_with("Succeeded in ")) << box.summary();
    // The console itself is never shown in this test, so isVisible() would be false whatever the
    // panel's state. isVisibleTo() tells whether the panel would appear along with the console.
    EXPECT_FALSE(box.leakPanel()->isVisibleTo(box.console.get()));

    // Each progress line was redrawn in place: one line per tool, at its end.
    const std::string out = box.output();
    EXPECT_EQ(count(out, "BuildTree:"), 4u) << out;
    EXPECT_NE(out.find("BuildTree: 0...1...2...3...4...5...6...7...8...9...10 (0.01 seconds)\n"),
              std::string::npos)
        << out;
    // The log holds everything the run printed.
    const std::string log = box.tmp.read("tools/vesk.log");
    EXPECT_NE(log.find("6 command(s), 0 failed.\n"), std::string::npos) << log;
    // A terminal normally turns each "\n" into "\r\n", so the ends have to be turned back before
    // they reach the log.
    EXPECT_EQ(log.find("\r\n"), std::string::npos) << "lines end as in a plain log";

    // Warnings show in amber, errors in red.
    const QTextDocument* doc = box.console->findChild<QPlainTextEdit*>()->document();
    bool warningSeen = false;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (!b.text().startsWith("Warning:"))
            continue;
        warningSeen = true;
        // Amber means red and green both stronger than blue, which leaves the exact shade open.
        // The colour is taken from the first fragment of the line.
        const QColor colour = b.begin().fragment().charFormat().foreground().color();
        EXPECT_GT(colour.red(), colour.blue()) << b.text().toStdString();
        EXPECT_GT(colour.green(), colour.blue()) << b.text().toStdString();
    }
    // Without this the colour checks would pass when no warning was shown at all.
    EXPECT_TRUE(warningSeen);

    // A click on a step shows where its output starts.
    auto* steps = box.console->findChild<QTreeWidget*>();
    auto* view = box.console->findChild<QPlainTextEdit*>();
    // Rows count from 0, so row 2 is hlvis. The signal is emitted directly, in place of a mouse
    // click.
    emit steps->itemClicked(steps->topLevelItem(2), 0);
    QTextBlock block = view->textCursor().block();
    std::string near;
    // Reads the cursor's line and the two after it, so the echoed command may stand a little below
    // the cursor. Finding ">hlbsp " among them would mean that the jump landed in the step before.
    for (int i = 0; i < 3 && block.isValid(); ++i, block = block.next())
        near += block.text().toStdString() + "\n";
    EXPECT_NE(near.find(">hlvis " + box.stem + "\n"), std::string::npos) << near;
    EXPECT_EQ(near.find(">hlbsp "), std::string::npos) << near;
}

TEST(CompileConsoleTest, ALeakStopsTheRunAndShowsWhereItIs) {
    // The variable that ends in a tool's name applies to that tool alone: hlbsp reports a leak
    // while the others stay sealed, which is why hlcsg is still "done".
    Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_hlbsp", "leak"}};
    ConsoleBox box;
    box.console->setStartGameAfterSuccess(true);
    box.run(box.fullBatch());

    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "leak", "skipped", "skipped",
                                                      "skipped", "skipped"}))
        << box.tmp.read("tools/vesk.log");
    // The copies are skipped along with the remaining tools, so a leaking map never reaches the
    // game's folder.
    EXPECT_FALSE(box.tmp.exists("hl/castle.bsp"));
    EXPECT_EQ(box.gameStarts, 0);
    EXPECT_TRUE(box.summary().starts_with("Leak found by hlbsp")) << box.summary();
    ASSERT_TRUE(box.leakPanel()->isVisibleTo(box.console.get()));
    const std::string text = box.leakPanel()->findChild<QLabel*>()->text().toStdString();
    EXPECT_NE(text.find("info_player_start at (-368,-176, 36)"), std::string::npos) << text;
    EXPECT_NE(text.find(box.stem + ".pts"), std::string::npos) << text;
    for (auto* button : box.leakPanel()->findChildren<QPushButton*>()) {
        if (button->text() == "Open map folder")
            button->click();
    }
    // The folder is the stem up to and including its last slash: "/x/maps/castle" gives
    // "/x/maps/". Had no button matched, nothing would have been clicked and the list would be
    // empty.
    EXPECT_EQ(box.opened, (std::vector<std::string>{box.stem.substr(0, box.stem.rfind('/') + 1)}));
    // Emptied first, so that a path left from before cannot pass the check below.
    QApplication::clipboard()->clear();
    for (auto* button : box.leakPanel()->findChildren<QPushButton*>()) {
        if (button->text() == "Copy point-file path")
            button->click();
    }
    EXPECT_EQ(QApplication::clipboard()->text().toStdString(), box.stem + ".pts");
}

TEST(CompileConsoleTest, AFailingOrMissingToolStopsTheRunOnlyWhenAsked) {
    // The extra first line of the last case is a step of its own, hence seven states there and six
    // in the others.
    const struct {
        const char* name;
        bool stop;
        std::string first;  // the first line, in front of the usual batch
        std::vector<std::string> states;
    } cases[] = {
        {"failing, stop", true, "", {"done", "done", "failed", "skipped", "skipped", "skipped"}},
        {"failing, go on",
         false,
         "",
         {"done", "done", "failed", "done", "done", "nothing to copy"}},
        {"missing, stop",
         true,
         "nosuch.exe castle\r\n",
         {"failed", "skipped", "skipped", "skipped", "skipped", "skipped", "skipped"}},
    };
    for (const auto& c : cases) {
        // hlvis exits with 1 in all three cases, but in the last one the run has stopped at
        // nosuch.exe before it gets that far.
        Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_EXIT_hlvis", "1"}};
        ConsoleBox box;
        box.console->setStopAtFirstFailure(c.stop);
        box.run(c.first + box.fullBatch());
        EXPECT_EQ(box.states(), c.states) << c.name;
        // A run that goes on past a failure is still summed up as failed, under the name of the
        // tool that failed.
        const std::string failedAt = c.first.empty() ? "hlvis" : "nosuch.exe";
        EXPECT_TRUE(box.summary().starts_with("Failed at " + failedAt)) << box.summary();
        // When the run goes on, the COPY lines are carried out even after hlvis has failed, so the
        // file is there exactly when stop is false.
        EXPECT_EQ(box.tmp.exists("hl/castle.bsp"), !c.stop) << c.name;
    }
}

// A runner that cannot start is said at once, with its path and the
// reason; the next run starts as usual.
TEST(CompileConsoleTest, ARunnerThatCannotStartIsAFailure) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    ConsoleBox box;
    box.tmp.write("tools/vesk.bat", "hlcsg " + box.stem + "\r\n");
    const std::string runner = box.tools + "/no-such-runner";
    EXPECT_FALSE(box.console->start(runner, box.tools + "/vesk.bat", box.tools,
                                    box.tools + "/vesk.log", "castle.map"));
    EXPECT_FALSE(box.console->running());
    // No events are handled between start() and this check, so the message has to be set within
    // start() itself.
    EXPECT_EQ(box.summary(),
              "Cannot start the batch runner " + runner + ": No such file or directory");
    EXPECT_EQ(box.gameStarts, 0);

    box.run("hlcsg " + box.stem + "\r\n");
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done"}));
}

TEST(CompileConsoleTest, StopEndsEveryProcessOfTheRun) {
    // The pid file is to lie in the box's folder, which does not exist yet at this point. The
    // setenv below puts the real path in, and has to come before the start.
    Env env{{"VESK_STUB_MODE", "sealed"},
            {"VESK_STUB_MODE_hlbsp", "long"},
            {"VESK_STUB_PIDS", "/nonexistent"}};
    ConsoleBox box;
    const std::string pids = box.tmp / "pids";
    ::setenv("VESK_STUB_PIDS", pids.c_str(), 1);
    ASSERT_TRUE(box.start(box.fullBatch()));
    ASSERT_TRUE(loopUntil([&] { return box.tmp.exists("pids"); })) << box.output();
    // The runner's pid doubles as the session id, since the runner leads the session that its
    // tools run in; the getsid check below confirms it.
    const pid_t session = box.console->runnerPid();
    std::istringstream text(box.tmp.read("pids"));
    pid_t tool = 0;
    pid_t child = 0;
    text >> tool >> child;
    // A number missing from the file leaves child at 0. That must not get further, because
    // getsid(0) and kill(0, 0) ask about the test process and its own group.
    ASSERT_GT(child, 0);
    EXPECT_EQ(::getsid(child), session);
    // At least the runner, the tool and the tool's child. It also proves that the search finds
    // live processes, so the empty list awaited after Stop means something.
    EXPECT_GE(sessionProcesses(session).size(), 3u);

    // Closing asks first; "no" keeps the run going.
    box.console->show();
    box.console->close();
    EXPECT_EQ(box.closeQuestions, 1);
    EXPECT_TRUE(box.console->running());

    for (auto* button : box.console->findChildren<QPushButton*>()) {
        if (button->text() == "Stop")
            button->click();
    }
    ASSERT_TRUE(loopUntil([&] { return !box.console->running(); }));
    // running() turns false when the runner ends, and the rest of the session may take a moment
    // longer, so it gets a wait of its own.
    EXPECT_TRUE(loopUntil([&] { return sessionProcesses(session).empty(); }))
        << "a process of the run is left";
    // Signal 0 sends nothing and only tells whether the pid exists. A dead process that its parent
    // has not yet collected still exists, hence the wait.
    EXPECT_TRUE(loopUntil([&] { return ::kill(child, 0) != 0 && ::kill(tool, 0) != 0; }));
    // hlcsg had finished and keeps its "done". The running step and those not yet begun all become
    // "cancelled", where a failure or a leak would leave the later ones "skipped".
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "cancelled", "cancelled", "cancelled",
                                                      "cancelled", "cancelled"}));
    EXPECT_TRUE(box.summary().starts_with("Cancelled after ")) << box.summary();
}

// A tool that leaves a process in a session of its own which ignores
// SIGTERM, one that ignores SIGTERM itself, one that prints without end:
// after Stop no process of theirs is left.
TEST(CompileConsoleTest, StopEndsWhatTheToolsStartedWhereverItWent) {
    for (const char* mode : {"setsid", "deaf", "chatty"}) {
        ConsoleBox box;
        const std::string pids = box.tmp / "pids";
        // Here the box comes before the environment, because the path of the pid file is inside
        // its folder.
        Env env{
            {"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_hlbsp", mode}, {"VESK_STUB_PIDS", pids}};
        ASSERT_TRUE(box.start(box.fullBatch()));
        ASSERT_TRUE(loopUntil([&] { return box.tmp.exists("pids"); })) << mode << box.output();
        // The pids are taken from the file and before Stop: a process that moved to a session of
        // its own would not turn up in a search by session. An empty list would leave the loop
        // below with nothing to check.
        const std::vector<pid_t> started = test::pidsIn(pids);
        ASSERT_FALSE(started.empty()) << mode;

        box.console->stop();
        ASSERT_TRUE(loopUntil([&] { return !box.console->running(); })) << mode;
        for (const pid_t pid : started) {
            EXPECT_TRUE(loopUntil([&] { return test::processEnded(pid); }))
                << mode << ": process " << pid << " outlived Stop";
            ::kill(pid, SIGKILL);  // in case: not into the next cases
        }
        EXPECT_TRUE(box.summary().starts_with("Cancelled after ")) << mode << box.summary();
    }
}

TEST(CompileConsoleTest, ClosingDuringARunCanStopIt) {
    Env env{{"VESK_STUB_MODE", "long"}};
    ConsoleBox box;
    box.closeAnswer = true;
    ASSERT_TRUE(box.start("hlbsp " + box.stem + "\r\n"));
    // Asked for while the run is going, as the session has to be searched after the runner is
    // gone.
    const pid_t session = box.console->runnerPid();
    box.console->show();
    box.console->close();
    EXPECT_EQ(box.closeQuestions, 1);
    ASSERT_TRUE(loopUntil([&] { return !box.console->running(); }));
    EXPECT_TRUE(loopUntil([&] { return sessionProcesses(session).empty(); }));
    EXPECT_FALSE(box.console->isVisible());
}

// A tool may leave a process behind that keeps the terminal open (wine's
// do): the run still ends when the runner exits, with the output printed
// before then.
TEST(CompileConsoleTest, TheRunEndsWithTheRunnerNotWithTheTerminal) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    ConsoleBox box;
    // The subshell ignores SIGHUP and then becomes sleep, which keeps both that setting and the
    // pid in "$!". It holds the terminal open for ten minutes, longer than loopUntil waits, so a
    // console that waited for the terminal to close would not finish in time.
    box.tmp.write("tools/holder",
                  "#!/bin/sh\n"
                  "echo before\n"
                  "(trap '' HUP; exec sleep 600) &\n"
                  "echo $! > holder.pid\n"
                  "echo after\n");
    ::chmod((box.tools + "/holder").c_str(), 0755);
    box.run("holder\r\nhlcsg " + box.stem + "\r\n");
    // The script writes holder.pid to its current folder, so finding it in tools also shows that
    // the batch runs there.
    const pid_t holder = static_cast<pid_t>(std::atoi(box.tmp.read("tools/holder.pid").c_str()));
    ASSERT_GT(holder, 0);
    // Asked before the SIGKILL, which then keeps the sleeping process from outliving the test.
    const bool holderLives = ::kill(holder, 0) == 0;
    ::kill(holder, SIGKILL);
    EXPECT_TRUE(holderLives) << "the run waited for the terminal to close";
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "done"}));
    EXPECT_TRUE(box.summary().starts_with("Succeeded in ")) << box.summary();
    const std::string out = box.output();
    // Both lines have to be there although the terminal is still open when the run ends.
    EXPECT_NE(out.find("before\nafter\n"), std::string::npos) << out;
    EXPECT_NE(out.find("2 command(s), 0 failed."), std::string::npos) << out;
}

TEST(CompileConsoleTest, TypedInputReachesAPausedBatch) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    ConsoleBox box;
    ASSERT_TRUE(box.start("hlcsg " + box.stem + "\r\nPAUSE\r\nhlbsp " + box.stem + "\r\n"));
    // The prompt shows that the batch has really reached PAUSE, so the input is typed into a
    // waiting run.
    ASSERT_TRUE(loopUntil([&] {
        return box.output().find("Press Enter to continue") != std::string::npos;
    })) << box.output();
    EXPECT_TRUE(box.console->running());
    auto* input = box.console->findChild<QLineEdit*>();
    input->setText("go");
    emit input->returnPressed();
    ASSERT_TRUE(loopUntil([&] { return !box.console->running(); })) << box.output();
    // PAUSE is no step of its own: three lines in the batch, two states.
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "done"}));
}

TEST(CompileConsoleTest, AFloodOfOutputIsKeptWhole) {
    Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_FLOOD_hlcsg", "20000000"}};
    ConsoleBox box;
    box.run("hlcsg " + box.stem + "\r\nhlbsp " + box.stem + "\r\n");
    EXPECT_EQ(box.states(), (std::vector<std::string>{"done", "done"}));
    const std::string log = box.tmp.read("tools/vesk.log");
    EXPECT_GT(log.size(), 20'000'000u);
    // The log keeps every line; the view, the last ones, up to the end.
    EXPECT_NE(log.find("flood line 1 of output"), std::string::npos);
    EXPECT_NE(log.find("2 command(s), 0 failed.\n"), std::string::npos);
    // The view ends as the log does: the summary and what follows it.
    const std::string shown = box.output();
    // From the last such line to the end of the log, so the comparison covers whatever is printed
    // after the summary as well.
    const std::string end = log.substr(log.rfind("2 command(s), 0 failed.\n"));
    EXPECT_TRUE(shown.ends_with(end)) << shown.substr(shown.size() - 200);
    const size_t lines = count(shown, "\n");
    // The view has to drop old lines but keep a fair number of them. The two bounds leave its
    // exact limit open.
    EXPECT_GE(lines, 1000u);
    EXPECT_LT(lines, count(log, "\n"));
    // The lines it shows follow each other, none missing in between. Of
    // every four numbers the stub prints lines 4k and 4k+1 whole; a progress
    // redraw overwrites the start of line 4k+2, unless it is the last one.
    std::vector<long> numbers;
    // "flood line " is 11 characters long, so atol reads the number that follows it.
    for (size_t at = shown.find("flood line "); at != std::string::npos;
         at = shown.find("flood line ", at + 1))
        numbers.push_back(std::atol(shown.c_str() + at + 11));
    // With fewer than two numbers the index size() - 2 below would be out of range.
    ASSERT_GE(numbers.size(), 2u);
    for (size_t i = 1; i + 1 < numbers.size(); ++i) {
        const long last = numbers[i - 1];
        EXPECT_EQ(numbers[i], last % 4 == 0 ? last + 1 : last + 3) << "after " << last;
    }
    EXPECT_GT(numbers.back(), numbers[numbers.size() - 2]);
}

}  // namespace
}  // namespace vesk::app
