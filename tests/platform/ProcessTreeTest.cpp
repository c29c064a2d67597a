// Starting a program and ending it with everything it started, whatever it
// did to get away: a session of its own, two forks, an ignored SIGTERM.
#include "platform/ProcessTree.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::platform {
namespace {

// A shell script started in folder; its processes write their pids to
// "pids", one a line.
StartedChild startScript(const std::string& folder, const std::string& script) {
    // With /dev/null as input the script cannot wait on, or take, what is typed to the test
    // program.
    ChildPlan plan;
    plan.argv = {"/bin/sh", "-c", script};
    plan.folder = folder;
    plan.inputFile = "/dev/null";
    return startChild(plan);
}

// True for an empty list as well, so callers first wait until the expected pids are recorded.
bool allEnded(const std::vector<pid_t>& pids) {
    return std::all_of(pids.begin(), pids.end(), test::processEnded);
}

TEST(ProcessTreeTest, EndingATreeEndsEveryProcessItStarted) {
    const struct {
        const char* name;
        const char* script;
        size_t processes;  // how many pids the script records
    } cases[] = {
        {"a child that ignores SIGTERM",
         "sh -c \"trap '' TERM; echo \\$\\$ >> pids; exec sleep 1000\" & "
         "echo $$ >> pids; wait",
         2},
        {"a child in a session of its own that ignores SIGTERM",
         "setsid sh -c \"trap '' TERM; echo \\$\\$ >> pids; exec sleep 1000\" & "
         "echo $$ >> pids; wait",
         2},
        {"a child that forked twice, its parent gone",
         "(setsid sh -c 'echo $$ >> pids; exec sleep 1000' &); echo $$ >> pids; exit 0", 2},
        {"a process that ignores SIGTERM itself",
         "trap '' TERM; echo $$ >> pids; while :; do sleep 1; done", 1},
    };
    for (const auto& c : cases) {
        test::TempDir tmp;
        const StartedChild child = startScript(tmp.path(), c.script);
        ASSERT_TRUE(child.started()) << c.name;
        ASSERT_FALSE(child.mark.empty()) << c.name;
        // The scripts set their trap before they write their pid, so once all pids are there
        // SIGTERM is already being ignored. Ending the tree earlier could kill a process before it
        // had set itself up to resist.
        ASSERT_TRUE(test::eventually([&] {
            return test::pidsIn(tmp / "pids").size() == c.processes;
        })) << c.name;
        const std::vector<pid_t> pids = test::pidsIn(tmp / "pids");
        // At least one process must still run here, or the check after endTree() would pass
        // without endTree() having done anything.
        ASSERT_FALSE(allEnded(pids)) << c.name;

        // The last argument names the process that endTree() may end but must not reap, so that
        // its exit status stays for the caller.
        endTree(child.pid, child.mark, std::chrono::milliseconds{200}, child.pid);
        EXPECT_TRUE(allEnded(pids)) << c.name << ": a process outlived the end of its tree";
        int status = 0;
        // WNOHANG returns the pid only if the child has ended and nobody has collected it; had
        // endTree() reaped it, the result would be -1. The call also collects the child, so none
        // is left for later tests.
        EXPECT_EQ(::waitpid(child.pid, &status, WNOHANG), child.pid)
            << c.name << ": the program was reaped, though it was to be kept";
        for (const pid_t pid : pids)
            ::kill(pid, SIGKILL);  // in case: not into the next cases
    }
}

// Wine's server serves every Windows program of the prefix: a run that
// started it does not end it.
TEST(ProcessTreeTest, WinesOwnProcessesAreNoPartOfATree) {
    // A copy of sleep under this name gives a long-running process that looks like wine's server
    // by its name, without wine being installed.
    test::TempDir tmp;
    ASSERT_TRUE(fs::copyFile("/bin/sleep", tmp / "wineserver"));
    ::chmod((tmp / "wineserver").c_str(), 0755);
    // The server's pid goes to a file of its own, as it must survive while the one in "pids" must
    // end. The subshell runs in the foreground, so "server" is complete before "pids" is written.
    const StartedChild child = startScript(
        tmp.path(),
        "(setsid ./wineserver 1000 & echo $! > server); sleep 1000 & echo $! >> pids; wait");
    ASSERT_TRUE(child.started());
    ASSERT_TRUE(test::eventually(
        [&] { return tmp.exists("server") && test::pidsIn(tmp / "pids").size() == 1; }));
    const pid_t server = test::pidsIn(tmp / "server").at(0);
    const pid_t sleeper = test::pidsIn(tmp / "pids").at(0);

    endTree(child.pid, child.mark, std::chrono::milliseconds{200});
    EXPECT_TRUE(test::processEnded(sleeper));
    EXPECT_TRUE(test::processEnded(child.pid));
    EXPECT_FALSE(test::processEnded(server)) << "wine's server was ended with the run";
    EXPECT_TRUE(isWineOwnProcess("wineserver64"));
    EXPECT_TRUE(isWineOwnProcess("services.exe"));
    EXPECT_FALSE(isWineOwnProcess("hlcsg.exe"));
    ::kill(server, SIGKILL);
    ::kill(sleeper, SIGKILL);
}

TEST(ProcessTreeTest, AFailureToStartSaysWhereAndWhy) {
    test::TempDir tmp;
    const struct {
        const char* name;
        std::string program;
        std::string folder;
        std::string outputFile;
        StartedChild::Stage stage;
    } cases[] = {
        {"no program", tmp / "none", "", "", StartedChild::Stage::Exec},
        {"no folder", "/bin/true", tmp / "none", "", StartedChild::Stage::Folder},
        {"no place for the output", "/bin/true", "", tmp / "none/out.log",
         StartedChild::Stage::OutputFile},
    };
    for (const auto& c : cases) {
        // A detached start has to report the same stage, error and pid as a plain one, so each row
        // runs both ways.
        for (const bool detached : {false, true}) {
            ChildPlan plan;
            plan.argv = {c.program};
            plan.folder = c.folder;
            plan.outputFile = c.outputFile;
            plan.detached = detached;
            // All three failures give ENOENT, for a missing program, folder or parent of the log,
            // so only the stage tells them apart.
            const StartedChild child = startChild(plan);
            EXPECT_FALSE(child.started()) << c.name;
            EXPECT_EQ(child.failedAt, c.stage) << c.name;
            EXPECT_EQ(child.error, ENOENT) << c.name;
            EXPECT_EQ(child.pid, -1) << c.name;
        }
    }
    // Nothing of the failed starts is left to reap.
    errno = 0;
    // With no children at all waitpid() fails with ECHILD; 0 would mean one still runs. It asks
    // about every child of the test program, so a child left by an earlier test would make this
    // fail too.
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

}  // namespace
}  // namespace vesk::platform
