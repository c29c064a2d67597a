// The steps of a run as the batch runner reports them to a watching window,
// and the rules that end a step: failures, leaks, nothing to copy.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "tools/BatchRunner.h"

namespace vesk::tools {
namespace {

using Env = test::ScopedEnv;

// A map folder with stub tools in the working folder and a game folder
// that receives the COPY lines.
struct Compile {
    // The folders must exist before realPath() is called, as it returns a missing path unresolved.
    // The stem is joined to the resolved maps folder for the same reason: no file named castle
    // exists yet.
    Compile() {
        tmp.mkdir("work");
        tmp.mkdir("maps");
        tmp.mkdir("hl");
        work = test::realPath(tmp / "work");
        stem = test::realPath(tmp / "maps") + "/castle";
        hl = test::realPath(tmp / "hl");
        for (const char* tool : {"hlcsg", "hlbsp", "hlvis", "hlrad"})
            test::installStubTool(work, tool);
    }

    // The usual batch: every tool, then both COPY lines.
    std::string batch() const {
        // Gives six steps: 0 to 3 are the tools, 4 copies the .bsp and 5 the .pts. The tests index
        // the outcome by these numbers.
        return "hlcsg " + stem + "\r\nhlbsp " + stem + "\r\nhlvis " + stem + "\r\nhlrad " + stem +
               "\r\nCOPY " + stem + ".bsp " + hl + "\r\nCOPY " + stem + ".pts " + hl + "\r\n";
    }

    // Events pile up in the fixture, so a second run on the same object would append to the first;
    // a new case needs a new Compile.
    int run(const std::string& text, bool stopAtFirstFailure) {
        BatchRunner::Options options;
        options.events = [this](std::string_view e) { events.emplace_back(e); };
        options.stopAtFirstFailure = stopAtFirstFailure;
        std::istringstream in;
        BatchRunner runner(work, "/usr/bin:/bin", out, in, false, std::move(options));
        return runner.run(text);
    }

    // The events after the plan, without the stems the starts carry.
    std::vector<std::string> outcome() const {
        std::vector<std::string> list;
        for (std::string e : events) {
            if (e.starts_with("step "))
                continue;
            // Drops the closing newline, so an event must not be empty here. The blank at the end
            // of "end 2 skipped " stays, and the tests expect it.
            e.pop_back();
            // Index 6 is just past "start ", so the search finds the blank after the step number:
            // "start 0 /maps/castle" is cut at 7 to "start 0".
            if (e.starts_with("start "))
                e = e.substr(0, e.find(' ', 6));
            list.push_back(e);
        }
        return list;
    }

    test::TempDir tmp;
    std::string work;
    std::string stem;
    std::string hl;
    std::ostringstream out;
    std::vector<std::string> events;
};

TEST(StepEventsTest, EveryStepIsAnnouncedBeforeTheRunStarts) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    Compile c;
    // ECHO OFF, REM and the label give no step, so hlbsp is step 0 and COPY step 1. The file a.pts
    // does not exist, yet a missing .pts does not fail the run.
    EXPECT_EQ(
        c.run("@ECHO OFF\r\nREM x\r\n:label\r\n@hlbsp " + c.stem + "\r\nCOPY a.pts b\r\n", false),
        0)
        << c.out.str();
    ASSERT_GE(c.events.size(), 2u);
    EXPECT_EQ(c.events[0], "step 0 program hlbsp\thlbsp " + c.stem + "\n");
    EXPECT_EQ(c.events[1], "step 1 copy COPY\tCOPY a.pts b\n");
    EXPECT_EQ(c.events[2], "start 0 " + c.stem + "\n");
}

TEST(StepEventsTest, ASealedMapCompilesWithNothingToCopy) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    Compile c;
    // The sealed stub deletes this file, so the second COPY finds no source. Each stub also
    // rewrites castle.bsp with its own name, which shows below that the copy came after hlrad.
    c.tmp.write("maps/castle.pts", "stale point file");
    EXPECT_EQ(c.run(c.batch(), true), 0) << c.out.str();
    EXPECT_EQ(c.outcome(),
              (std::vector<std::string>{
                  "start 0", "end 0 done exit 0", "start 1", "end 1 done exit 0", "start 2",
                  "end 2 done exit 0", "start 3", "end 3 done exit 0", "start 4",
                  "end 4 done exit 0", "start 5", "end 5 nothing-to-copy exit 0", "finish 0"}));
    EXPECT_FALSE(c.tmp.exists("maps/castle.pts")) << "the stale point file is gone";
    EXPECT_EQ(c.tmp.read("hl/castle.bsp"), "bsp by hlrad\n");
    const std::string out = c.out.str();
    EXPECT_NE(out.find("  nothing to copy COPY " + c.stem + ".pts"), std::string::npos) << out;
    EXPECT_NE(out.find("6 command(s), 0 failed.\n"), std::string::npos) << out;
}

TEST(StepEventsTest, ALeakSkipsTheRestWhenTheRunStopsAtTheFirstFailure) {
    for (const bool stop : {true, false}) {
        // The setting that carries the tool's name wins over the general one, so only hlbsp leaks.
        // It still exits 0, so the result of 1 has to come from the leak.
        Env env{{"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_MODE_hlbsp", "leak"}};
        Compile c;
        // When the run goes on, castle.err from hlbsp is still there while hlvis and hlrad work,
        // because the sealed stub removes only the .pts. The leak must count for step 1 alone.
        EXPECT_EQ(c.run(c.batch(), stop), 1) << c.out.str();
        const auto outcome = c.outcome();
        ASSERT_GE(outcome.size(), 4u);
        EXPECT_EQ(outcome[3], "end 1 leak exit 0") << "stop " << stop;
        if (stop) {
            // A skipped step has an end but no start, so four skipped steps give four events
            // before the finish.
            EXPECT_EQ(std::vector<std::string>(outcome.begin() + 4, outcome.end()),
                      (std::vector<std::string>{"end 2 skipped ", "end 3 skipped ",
                                                "end 4 skipped ", "end 5 skipped ", "finish 1"}));
            EXPECT_FALSE(c.tmp.exists("hl/castle.bsp"));
            EXPECT_NE(c.out.str().find("6 command(s), 1 failed, 4 skipped.\n"), std::string::npos)
                << c.out.str();
        } else {
            // As the Windows interpreter would: on to the end, the broken map
            // copied. A later tool does not inherit the leak.
            EXPECT_EQ(outcome[5], "end 2 done exit 0");
            EXPECT_EQ(c.tmp.read("hl/castle.bsp"), "bsp by hlrad\n");
        }
    }
}

TEST(StepEventsTest, AnOldLeakIsNoLeakOfThisRun) {
    Env env{{"VESK_STUB_MODE", "sealed"}};
    Compile c;
    c.tmp.write("maps/castle.err", "leak of an earlier run");
    c.tmp.write("maps/castle.lin", "leak of an earlier run");
    // The two entries are the access and the modification time, 1,000,000 seconds after the epoch.
    // Without them the files, written a moment ago, could pass for new. The sealed stub removes
    // neither, so both are present through the whole run.
    const timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (c.stem + ".err").c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (c.stem + ".lin").c_str(), old, 0), 0);
    EXPECT_EQ(c.run(c.batch(), true), 0) << c.out.str();
    EXPECT_EQ(c.outcome().back(), "finish 0");
}

TEST(StepEventsTest, FailuresStopTheRunOnlyWhenAsked) {
    // A missing tool reports "not found" in place of an exit code, and a missing .bsp fails where
    // a missing .pts does not. EXIT takes no step number: hlvis after it is step 1, skipped, and
    // the run still finishes with 0.
    const struct {
        const char* name;
        std::string batch;
        bool stop;
        std::vector<std::string> outcome;
    } cases[] = {
        {"a failing tool",
         "hlcsg m\r\nhlbsp m\r\nhlvis m\r\n",
         true,
         {"start 0", "end 0 done exit 0", "start 1", "end 1 failed exit 2", "end 2 skipped ",
          "finish 1"}},
        {"a failing tool, going on",
         "hlcsg m\r\nhlbsp m\r\nhlvis m\r\n",
         false,
         {"start 0", "end 0 done exit 0", "start 1", "end 1 failed exit 2", "start 2",
          "end 2 done exit 0", "finish 1"}},
        {"a missing tool",
         "nosuch m\r\nhlvis m\r\n",
         true,
         {"start 0", "end 0 failed not found", "end 1 skipped ", "finish 1"}},
        {"an unknown option",
         "hlcsg -bogus m\r\nhlvis m\r\n",
         true,
         {"start 0", "end 0 failed exit 1", "end 1 skipped ", "finish 1"}},
        {"a missing map file to copy",
         "COPY m.bsp out\r\nhlvis m\r\n",
         true,
         {"start 0", "end 0 failed exit 1", "end 1 skipped ", "finish 1"}},
        {"EXIT before the end",
         "hlcsg m\r\nEXIT 0\r\nhlvis m\r\n",
         true,
         {"start 0", "end 0 done exit 0", "end 1 skipped ", "finish 0"}},
    };
    for (const auto& k : cases) {
        // These hold for every case: hlbsp exits 2 wherever it runs, and the strict stub answers
        // -bogus with exit 1.
        Env env{
            {"VESK_STUB_MODE", "sealed"}, {"VESK_STUB_EXIT_hlbsp", "2"}, {"VESK_STUB_STRICT", "1"}};
        Compile c;
        c.run(k.batch, k.stop);
        EXPECT_EQ(c.outcome(), k.outcome) << k.name << "\n" << c.out.str();
    }
}

// vesk-batch itself, started with a pipe for its events.
TEST(StepEventsTest, TheRunnerReportsOnTheDescriptorItIsGiven) {
    test::TempDir tmp;
    tmp.mkdir("work");
    const std::string work = test::realPath(tmp / "work");
    test::installStubTool(work, "tool");
    tmp.write("work/run.bat", "tool\r\nnosuch\r\ntool\r\n");
    int events[2];
    ASSERT_EQ(::pipe(events), 0);
    const std::string runner = test::batchRunnerPath();
    const std::string fd = std::to_string(events[1]);
    const std::string batch = work + "/run.bat";
    const std::string fds = tmp / "fds";
    Env env{{"VESK_STUB_FDS", fds}, {"VESK_STOP_AT_FIRST_FAILURE", "1"}};

    // The pointers lead into the strings above, which must stay alive and unchanged until the
    // spawn returns.
    std::vector<char*> argv{const_cast<char*>(runner.c_str()),
                            const_cast<char*>("--events"),
                            const_cast<char*>(fd.c_str()),
                            const_cast<char*>("-C"),
                            const_cast<char*>(work.c_str()),
                            const_cast<char*>(batch.c_str()),
                            nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // The runner needs only the write end. A read end left open in it could pass on to the tool
    // and appear in the descriptor list checked below.
    posix_spawn_file_actions_addclose(&actions, events[0]);
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(events[1]);
    std::string text;
    char buffer[256];
    // read() returns 0 only once every write end is closed, so the parent had to close its own
    // copy first or this loop would hang. It runs before waitpid() because a full pipe would block
    // the runner while the parent waits for it.
    for (ssize_t n; (n = ::read(events[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    ::close(events[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    // The tools get no argument, so each start has an empty stem and ends in its blank.
    EXPECT_EQ(text,
              "step 0 program tool\ttool\nstep 1 program nosuch\tnosuch\n"
              "step 2 program tool\ttool\nstart 0 \nend 0 done exit 0\nstart 1 \n"
              "end 1 failed not found\nend 2 skipped \nfinish 1\n");
    // Step 2 was skipped, so this list comes from step 0 alone.
    EXPECT_EQ(tmp.read("fds"), "0\n1\n2\n") << "the tool got the event descriptor";
}

TEST(StepEventsTest, ADescriptorThatIsNotOpenIsRefused) {
    test::TempDir tmp;
    tmp.write("run.bat", "REM\r\n");
    // The batch holds only a REM, which cannot fail, so the 2 must come from the descriptor. This
    // relies on 97 not being open in the test process, since the shell would inherit it.
    const std::string command =
        test::batchRunnerPath() + " --events 97 " + (tmp / "run.bat") + " >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}

}  // namespace
}  // namespace vesk::tools
