// The batch runner as the launcher starts it: the vesk-batch program on a
// batch file, seen from outside through its exit status, its output, the
// stub tools it runs and the processes it leaves.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <sstream>

#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::tools {
namespace {

namespace fs = platform::fs;

// A sandbox holding the batch, with the runner's output in "output.log".
struct RunnerBox {
    RunnerBox() {
        tmp.mkdir("work");
        work = test::realPath(tmp / "work");
    }

    // Starts vesk-batch on text (written to work/run.bat), its input
    // /dev/null, in the background; returns its process id.
    pid_t start(const std::string& text) {
        tmp.write("work/run.bat", text);
        const std::string runner = test::batchRunnerPath();
        const std::string batch = work + "/run.bat";
        const std::string log = tmp / "output.log";
        std::vector<char*> argv{const_cast<char*>(runner.c_str()), const_cast<char*>("-C"),
                                work.data(), const_cast<char*>(batch.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
        pid_t pid = 0;
        const int failure =
            ::posix_spawn(&pid, runner.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failure, 0) << "cannot start " << runner;
        return failure == 0 ? pid : -1;
    }

    // The wait status of a started runner.
    static int waitFor(pid_t pid) {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return status;
    }

    // Runs text to the end; the exit code, or 1000 + the signal that ended it.
    int run(const std::string& text) {
        const pid_t pid = start(text);
        if (pid < 0)
            return -1;
        const int status = waitFor(pid);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    }

    std::string output() const { return tmp.read("output.log"); }

    test::TempDir tmp;
    std::string work;
};

using test::processEnded;

// Whether the process is gone, reaped by its parent.
bool processGone(pid_t pid) {
    return !fs::fileExists("/proc/" + std::to_string(pid) + "/stat");
}

TEST(BatchRunnerProcessTest, ExitGivesAFailingStatusForEveryNumberButZero) {
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"EXIT 7", 7},
        {"EXIT 255", 255},
        {"EXIT /B 3", 3},
        {"EXIT 256", 255},  // would wrap to 0 in eight bits
        {"EXIT 512", 255},
        {"EXIT 4294967296", 255},  // would wrap to 0 in 32 bits
        {"EXIT 99999999999999999999999999", 255},
        {"EXIT -1", 255},
        {"EXIT -256", 255},
        {"EXIT 12abc", 12},
        {"EXIT 0", 0},
        {"EXIT -0", 0},
        {"EXIT 000", 0},
        {"EXIT abc", 0},
        {"EXIT", 0},
    };
    for (const auto& c : cases) {
        RunnerBox box;
        EXPECT_EQ(box.run(std::string{c.line} + "\r\n"), c.status) << c.line << "\n"
                                                                   << box.output();
    }
}

TEST(BatchRunnerProcessTest, QuotedPathsWithBlanksAreOneArgumentEach) {
    RunnerBox box;
    box.tmp.mkdir("My Maps");
    box.tmp.mkdir("hl maps");
    box.tmp.write("My Maps/castle.map", "{\n}\n");
    const std::string maps = test::realPath(box.tmp / "My Maps");
    const std::string hl = test::realPath(box.tmp / "hl maps");
    test::installStubTool(box.work, "qcsg");
    const std::string batch = R"(qcsg.exe -wadinclude "/a b/x.wad" ")" + maps + "/castle\"\r\n" +
                              "COPY \"" + maps + "/castle.bsp\" \"" + hl + "\"\r\n" + "COPY \"" +
                              maps + "/castle.pts\" \"" + hl + "\"\r\n";
    EXPECT_EQ(box.run(batch), 0) << box.output();
    EXPECT_EQ(test::stubCalls(box.work),
              std::vector<std::string>{test::stubCall(
                  box.work, "qcsg", {"-wadinclude", "/a b/x.wad", maps + "/castle"})});
    EXPECT_EQ(box.tmp.read("hl maps/castle.bsp"), "bsp by qcsg\n");
    EXPECT_EQ(box.tmp.read("hl maps/castle.pts"), "pts by qcsg\n");
    EXPECT_NE(box.output().find("3 command(s), 0 failed."), std::string::npos) << box.output();
}

// The tool is a shell that leaves a child behind which ignores the signal,
// as a server that a tool starts may; neither may outlive the run.
TEST(BatchRunnerProcessTest, AStopSignalEndsTheToolAndEverythingItStarted) {
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        RunnerBox box;
        test::installStubTool(box.work, "after");
        const pid_t runner = box.start(
            "/bin/sh -c \"(trap '' TERM HUP INT; exec sleep 1000) & "
            "echo $$ $! > pids.tmp && mv pids.tmp pids; wait\"\r\n"
            "after\r\n");
        ASSERT_GT(runner, 0);
        ASSERT_TRUE(test::eventually([&] { return box.tmp.exists("work/pids"); })) << box.output();
        std::istringstream pidText(box.tmp.read("work/pids"));
        pid_t shell = 0;
        pid_t child = 0;
        pidText >> shell >> child;
        ASSERT_GT(shell, 0);
        ASSERT_GT(child, 0);

        ::kill(runner, signal);
        const int status = RunnerBox::waitFor(runner);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal)
            << "signal " << signal << ", status " << status;
        EXPECT_TRUE(test::eventually([&] { return processEnded(shell) && processEnded(child); }))
            << "signal " << signal << ": a process of the tool outlived the run";
        EXPECT_TRUE(test::stubCalls(box.work).empty()) << "the run went on after signal " << signal;
        ::kill(shell, SIGKILL);  // in case the run left them: not into the next tests
        ::kill(child, SIGKILL);
    }
}

// A tool that leaves a process in a session of its own (forking twice),
// one that ignores SIGTERM, one that prints without end: a stop ends every
// process of theirs before the runner itself ends.
TEST(BatchRunnerProcessTest, AStopEndsEveryProcessOfTheToolWhereverItWent) {
    for (const char* mode : {"setsid", "deaf", "chatty", "long"}) {
        RunnerBox box;
        test::installStubTool(box.work, "tool");
        const std::string pids = box.tmp / "pids";
        const test::ScopedEnv env{{"VESK_STUB_MODE", mode}, {"VESK_STUB_PIDS", pids}};
        const pid_t runner = box.start("tool\r\nafter\r\n");
        ASSERT_GT(runner, 0);
        ASSERT_TRUE(test::eventually([&] { return box.tmp.exists("pids"); })) << mode;
        const std::vector<pid_t> started = test::pidsIn(pids);
        ASSERT_FALSE(started.empty()) << mode;

        ::kill(runner, SIGTERM);
        const int status = RunnerBox::waitFor(runner);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << mode;
        for (const pid_t pid : started) {
            EXPECT_TRUE(processEnded(pid)) << mode << ": process " << pid << " outlived the run";
            ::kill(pid, SIGKILL);  // in case: not into the next cases
        }
        EXPECT_EQ(test::stubCalls(box.work).size(), 0u) << mode << ": the run went on";
    }
}

// Wine's server, started by a tool and handed to the runner, serves every
// Windows program of the prefix: a stop leaves it running.
TEST(BatchRunnerProcessTest, AStopLeavesWinesServerRunning) {
    RunnerBox box;
    ASSERT_TRUE(fs::copyFile("/bin/sleep", box.work + "/wineserver"));
    ::chmod((box.work + "/wineserver").c_str(), 0755);
    const pid_t runner = box.start(
        "/bin/sh -c \"(setsid ./wineserver 1000 & echo $! > server.tmp; mv server.tmp server); "
        "exec sleep 1000\"\r\n");
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(test::eventually([&] { return box.tmp.exists("work/server"); })) << box.output();
    const pid_t server = test::pidsIn(box.work + "/server").at(0);
    ::kill(runner, SIGTERM);
    RunnerBox::waitFor(runner);
    const bool serverRuns = !processEnded(server);
    ::kill(server, SIGKILL);
    EXPECT_TRUE(serverRuns) << "wine's server was ended with the run";
}

// What a tool leaves in a session of its own is handed to the runner; when
// it ends, the runner reaps it at once, not when the run is over.
TEST(BatchRunnerProcessTest, TheRunnerReapsTheOrphansHandedToIt) {
    RunnerBox box;
    test::installStubTool(box.work, "tool");
    const std::string pids = box.tmp / "pids";
    const test::ScopedEnv env{{"VESK_STUB_MODE", "long"}, {"VESK_STUB_PIDS", pids}};
    const pid_t runner = box.start(
        "/bin/sh -c \"(setsid sh -c 'echo $$ > orphan.tmp; mv orphan.tmp orphan' &)\"\r\n"
        "tool\r\n");
    ASSERT_GT(runner, 0);
    ASSERT_TRUE(test::eventually([&] { return box.tmp.exists("pids"); })) << box.output();
    ASSERT_TRUE(test::eventually([&] { return box.tmp.exists("work/orphan"); })) << box.output();
    const pid_t orphan = test::pidsIn(box.work + "/orphan").at(0);
    EXPECT_TRUE(test::eventually([&] { return processGone(orphan); }))
        << "the ended orphan is left as the runner's zombie";
    ::kill(runner, SIGTERM);
    RunnerBox::waitFor(runner);
}

TEST(BatchRunnerProcessTest, ToolsGetOnlyTheStandardDescriptors) {
    RunnerBox box;
    test::installStubTool(box.work, "tool");
    // A descriptor without close-on-exec that the runner inherits from us.
    const int inherited = ::open(box.work.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(inherited, 0);
    ::setenv("VESK_STUB_FDS", (box.tmp / "fds").c_str(), 1);
    const int code = box.run("tool\r\n");
    ::unsetenv("VESK_STUB_FDS");
    ::close(inherited);
    EXPECT_EQ(code, 0) << box.output();
    std::istringstream list(box.tmp.read("fds"));
    std::vector<int> fds;
    for (int fd = 0; list >> fd;)
        fds.push_back(fd);
    std::sort(fds.begin(), fds.end());
    EXPECT_EQ(fds, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace vesk::tools
