// The batch runner with a real Windows program: the stub tool built with
// mingw-w64, run by vesk-batch through the wine on PATH, in the wine prefix
// the test environment names.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"
#include "platform/WindowsPrograms.h"

namespace vesk::tools {
namespace {

namespace fs = platform::fs;

const std::string kWinStub = VESK_WIN_STUB_TOOL;

std::string wineOnPath() {
    return platform::findWine({}, platform::searchPathFromEnvironment());
}

#define NEED_WINE()                                                                 \
    do {                                                                            \
        if (kWinStub.empty())                                                       \
            GTEST_SKIP() << "no mingw-w64 compiler: the Windows stub is not built"; \
        if (wineOnPath().empty())                                                   \
            GTEST_SKIP() << "wine is not installed";                                \
        if (std::getenv("WINEPREFIX") == nullptr)                                   \
            GTEST_SKIP() << "no test wine prefix: run through ctest";               \
    } while (false)

struct RunResult {
    int code = -1;
    std::string output;
};

// Starts vesk-batch on work/run.bat with PATH set to searchPath, its three
// standard streams on the terminal whose name is tty, or else its input
// /dev/null and its output and error in the file log.
pid_t startRunner(const std::string& work, const std::string& searchPath, const char* tty,
                  const std::string& log) {
    const std::string runner = test::batchRunnerPath();
    const std::string batch = work + "/run.bat";
    std::vector<char*> argv{const_cast<char*>(runner.c_str()), const_cast<char*>("-C"),
                            const_cast<char*>(work.c_str()), const_cast<char*>(batch.c_str()),
                            nullptr};
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!std::string_view{*e}.starts_with("PATH="))
            env.emplace_back(*e);
    }
    env.push_back("PATH=" + searchPath);
    std::vector<char*> envp;
    envp.reserve(env.size() + 1);
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (tty != nullptr) {
        // A session of its own, whose controlling terminal is the pty.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, tty, O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, STDIN_FILENO, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    pid_t pid = 0;
    const int failure =
        ::posix_spawn(&pid, runner.c_str(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failure, 0);
    return failure == 0 ? pid : -1;
}

int exitCodeOf(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

// Runs text as work/run.bat with its output in a file; waits for the
// runner's exit, not for the end of anything else. The carriage returns of
// the Windows program's line ends are dropped.
RunResult runBatch(const std::string& work, const std::string& text,
                   const std::string& searchPath = platform::searchPathFromEnvironment()) {
    fs::writeFileAtomic(work + "/run.bat", text);
    const std::string log = work + "/output.log";
    const pid_t pid = startRunner(work, searchPath, nullptr, log);
    if (pid < 0)
        return {};
    RunResult run;
    run.code = exitCodeOf(pid);
    run.output = fs::readFile(log).value_or("");
    std::erase(run.output, '\r');
    return run;
}

// Runs text as work/run.bat on a pseudo-terminal, reading what the runner
// writes there until it exits; carriage returns the terminal adds are
// dropped.
RunResult runOnTerminal(const std::string& work, const std::string& text) {
    fs::writeFileAtomic(work + "/run.bat", text);
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        ADD_FAILURE() << "no pseudo-terminal";
        return {};
    }
    ::close(slave);
    // The Enter that closes the window at the end; the tools read nothing.
    EXPECT_EQ(::write(master, "\n", 1), 1);
    const pid_t pid = startRunner(work, platform::searchPathFromEnvironment(), name, {});
    RunResult run;
    bool ended = false;
    int status = 0;
    for (;;) {
        pollfd watched{master, POLLIN, 0};
        const int ready = ::poll(&watched, 1, ended ? 0 : 50);
        char buffer[4096];
        const ssize_t n = ready > 0 ? ::read(master, buffer, sizeof buffer) : 0;
        if (n > 0) {
            run.output.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (ended)
            break;
        ended = ::waitpid(pid, &status, WNOHANG) == pid;
    }
    ::close(master);
    run.code = WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
    std::erase(run.output, '\r');
    return run;
}

// A sandbox with the Windows stub installed in work as name.
struct WineBox {
    explicit WineBox(const std::string& name = "stub.exe", const std::string& parent = {}) {
        if (!parent.empty()) {
            // Inside the wine prefix: the tools' own drive is then not Z:.
            work = parent + "/vesk-test-" + std::to_string(::getpid());
            fs::createDirectory(work);
        } else {
            tmp.mkdir("work");
            work = test::realPath(tmp / "work");
        }
        fs::copyFile(kWinStub, work + "/" + name);
    }
    ~WineBox() {
        if (work.find("/vesk-test-") != std::string::npos)
            std::system(("rm -rf '" + work + "'").c_str());
    }
    test::TempDir tmp;
    std::string work;
};

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(WineRunTest, OutputOnATerminalComesThroughPipesWhole) {
    NEED_WINE();
    WineBox box;
    const RunResult run = runOnTerminal(box.work, "stub.exe --lines 300\r\n");
    std::string expected;
    for (int n = 0; n < 300; ++n)
        expected += "line " + std::to_string(n) + "\n";
    EXPECT_TRUE(has(run.output, expected)) << run.output.substr(0, 2000);
    // Wine's own console would redraw the lines with escape sequences.
    EXPECT_FALSE(has(run.output, "\x1b")) << run.output.substr(0, 2000);
    EXPECT_FALSE(has(run.output, "wine32 is missing"));
    EXPECT_EQ(run.code, 0) << run.output;
}

TEST(WineRunTest, PathArgumentsReachAToolInsideThePrefixOnTheirDrive) {
    NEED_WINE();
    const std::string driveC = test::realPath(platform::winePrefix() + "/drive_c");
    ASSERT_TRUE(fs::dirExists(driveC)) << "the test prefix is not made";
    test::TempDir outside;
    outside.write("maps/box.map", "{ worldspawn }\n");
    const std::string map = test::realPath(outside / "maps") + "/box.map";
    WineBox box("stub.exe", driveC);
    const std::string inPrefix = box.work + "/box";
    std::string text = "stub.exe --read " + map + " " + inPrefix + " /Y -x\r\n";
    const RunResult run = runBatch(box.work, text);
    EXPECT_TRUE(has(run.output, "{ worldspawn }\n")) << run.output;
    std::string windows = "C:" + inPrefix.substr(driveC.size());
    std::replace(windows.begin(), windows.end(), '/', '\\');
    EXPECT_TRUE(has(run.output, "[" + windows + "]\n[/Y]\n[-x]\n")) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
}

TEST(WineRunTest, NamesMatchAsOnWindows) {
    NEED_WINE();
    WineBox box("Stub.Exe");
    const RunResult run = runBatch(box.work, "stub a\r\nSTUB.EXE b\r\n");
    EXPECT_TRUE(has(run.output, "[a]\n")) << run.output;
    EXPECT_TRUE(has(run.output, "[b]\n")) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
}

TEST(WineRunTest, ACrashShowsAsCrashedWithItsExceptionAndNoDebugger) {
    NEED_WINE();
    WineBox box;
    const RunResult run = runBatch(box.work, "stub.exe --crash\r\nstub.exe after\r\n");
    EXPECT_TRUE(has(run.output, "stub.exe crashed: exception 0xC0000005\n")) << run.output;
    EXPECT_TRUE(has(run.output, "  crashed 0xC0000005 stub.exe --crash\n")) << run.output;
    EXPECT_TRUE(has(run.output, "[after]\n")) << run.output;
    for (const char* noise : {"Backtrace", "Register dump", "fixme:", "wine32 is missing"})
        EXPECT_FALSE(has(run.output, noise)) << noise << "\n" << run.output;
    EXPECT_EQ(run.code, 1);
}

TEST(WineRunTest, TheRunEndsWithTheToolNotWithWhatItLeftHoldingTheOutput) {
    NEED_WINE();
    WineBox box;
    box.tmp.mkdir("marks");
    const std::string marks = test::realPath(box.tmp / "marks");
    const RunResult run = runBatch(box.work, "stub.exe --linger " + marks + " done\r\n");
    // The runner has exited while the program's child still holds its output.
    EXPECT_TRUE(fs::fileExists(marks + "/lingering")) << run.output;
    EXPECT_FALSE(fs::fileExists(marks + "/gone")) << run.output;
    EXPECT_TRUE(has(run.output, "[done]\n")) << run.output;
    EXPECT_EQ(run.code, 0) << run.output;
    box.tmp.write("marks/stop", "");
    EXPECT_TRUE(test::eventually([&] { return fs::fileExists(marks + "/gone"); }));
}

TEST(WineRunTest, MessagesSayWhatToInstall) {
    NEED_WINE();
    WineBox box("qcsg.exe");
    // No wine on PATH: only the folders the runner's own lines need.
    test::TempDir empty;
    RunResult run = runBatch(box.work, "qcsg.exe x\r\n", empty.path());
    EXPECT_TRUE(has(run.output, "qcsg.exe is a Windows program; install wine to run it\n"))
        << run.output;
    EXPECT_EQ(run.code, 1);

    // A 32-bit build: the stub with its machine field set to i386.
    std::string program = fs::readFile(box.work + "/qcsg.exe").value_or("");
    ASSERT_GT(program.size(), 0x40u);
    const size_t pe = static_cast<unsigned char>(program[0x3c]) |
                      static_cast<size_t>(static_cast<unsigned char>(program[0x3d])) << 8;
    program[pe + 4] = '\x4c';
    program[pe + 5] = '\x01';
    fs::writeFileAtomic(box.work + "/qcsg.exe", program);
    ASSERT_EQ(platform::peMachine(box.work + "/qcsg.exe"), platform::PeMachine::X86);
    if (platform::wineRuns32Bit(wineOnPath()))
        GTEST_SKIP() << "this wine runs 32-bit programs";
    run = runBatch(box.work, "qcsg.exe x\r\n");
    EXPECT_TRUE(
        has(run.output, "qcsg.exe is a 32-bit Windows program; install 32-bit wine (wine32)\n"))
        << run.output;
    EXPECT_FALSE(has(run.output, "ShellExecuteEx")) << run.output;
    EXPECT_EQ(run.code, 1);
}

}  // namespace
}  // namespace vesk::tools
