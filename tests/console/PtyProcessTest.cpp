// The runner's process on its pseudo-terminal, and the feed that puts its
// output and events in one order: run with small shell scripts.
#include "console/PtyProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>

#include <csignal>
#include <string>
#include <vector>

#include "StubHarness.h"
#include "TempDir.h"
#include "console/RunFeed.h"
#include "platform/FileSystem.h"

namespace vesk::console {
namespace {

constexpr int kEvents = 3;

// Waits, without a time limit of its own, until fd has something to tell.
void waitFor(int fd) {
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, -1) < 0) {
    }
}

std::string start(PtyProcess& process, const std::string& script) {
    return process.start({"/bin/sh", "-c", script}, kEvents);
}

void waitForExit(PtyProcess& process) {
    while (!process.reapIfExited())
        waitFor(process.exitDescriptor());
}

// Everything the program writes to the terminal, up to its end.
std::string allOutput(PtyProcess& process) {
    std::string out;
    while (process.readOutput(4096, [&](std::string_view bytes) { out.append(bytes); }))
        waitFor(process.outputDescriptor());
    return out;
}

struct NoLines : OutputSink {
    void lineEnded(std::string_view /*line*/, LineKind /*kind*/) override {}
};

TEST(PtyProcessTest, RunsOnATerminalAndReportsOutputEventsAndExit) {
    PtyProcess process;
    ASSERT_EQ(start(process,
                    "[ -t 0 ] && [ -t 1 ] && echo terminal; "
                    "printf 'step 0 program hlbsp\\n' >&3; exit 3"),
              "");
    EXPECT_GT(process.pid(), 0);
    ASSERT_GE(process.exitDescriptor(), 0);
    waitForExit(process);
    EXPECT_EQ(process.pid(), -1);
    ASSERT_TRUE(WIFEXITED(process.status()));
    EXPECT_EQ(WEXITSTATUS(process.status()), 3);
    // Lines end with a bare line feed: the terminal adds no carriage return.
    EXPECT_EQ(allOutput(process), "terminal\n");
    std::string events;
    EXPECT_FALSE(process.readEvents([&](std::string_view bytes) { events.append(bytes); }));
    EXPECT_EQ(events, "step 0 program hlbsp\n");
}

TEST(PtyProcessTest, TypedTextReachesTheProgram) {
    PtyProcess process;
    ASSERT_EQ(start(process, "read line; echo \"got $line\""), "");
    process.type("castle\r");
    waitForExit(process);
    const std::string out = allOutput(process);
    EXPECT_NE(out.find("got castle\n"), std::string::npos) << out;
}

TEST(PtyProcessTest, ASignalReachesWhatTheProgramLeftBehind) {
    test::TempDir tmp;
    PtyProcess process;
    // The sleeper leaves the session and outlives the program, which waits
    // until it has left (the terminal's hangup would end it before).
    const std::string pid = tmp / "pid";
    ASSERT_EQ(start(process, "setsid sh -c 'echo $$ > " + pid + ".new; mv " + pid + ".new " + pid +
                                 "; exec sleep 1000' >/dev/null 2>&1 & while [ ! -e " + pid +
                                 " ]; do sleep 0.01; done"),
              "");
    waitForExit(process);
    const std::vector<pid_t> pids = test::pidsIn(pid);
    ASSERT_EQ(pids.size(), 1U);
    ASSERT_FALSE(test::processEnded(pids[0]));
    process.signal(SIGKILL);
    EXPECT_TRUE(test::eventually([&] { return test::processEnded(pids[0]); }));
}

TEST(PtyProcessTest, EndsWhatStillRunsWhenItGoes) {
    pid_t pid = -1;
    {
        PtyProcess process;
        ASSERT_EQ(start(process, "exec sleep 1000"), "");
        pid = process.pid();
    }
    // Killed and reaped: no process, not even a zombie, has the id.
    EXPECT_NE(::waitpid(pid, nullptr, WNOHANG), pid);
    EXPECT_TRUE(test::processEnded(pid));
}

TEST(PtyProcessTest, AProgramThatCannotStartSaysWhy) {
    test::TempDir tmp;
    PtyProcess process;
    EXPECT_EQ(process.start({tmp / "none"}, kEvents),
              "Cannot start the batch runner " + (tmp / "none") + ": No such file or directory");
    EXPECT_EQ(process.pid(), -1);
    EXPECT_EQ(process.outputDescriptor(), -1);
    EXPECT_EQ(process.eventDescriptor(), -1);
}

// An event takes effect once the output before its mark is in; an event
// whose mark never comes, and bytes held back as the start of a mark, go on
// at the end.
TEST(RunFeedTest, HandsOnEachEventAtItsMarkInTheOutput) {
    test::TempDir tmp;
    PtyProcess process;
    ASSERT_EQ(start(process,
                    "printf 'step 0 program hlbsp\\thlbsp /maps/castle\\n' >&3; "
                    "printf 'before\\n\\033]7700;E\\aafter\\n'; "
                    "printf 'finish 0\\n' >&3; printf 'tail\\033]77'"),
              "");
    NoLines lines;
    RunModel model(lines);
    std::int64_t now = 0;
    const std::string log = tmp / "log";
    RunFeed feed(process, model,
                 platform::UniqueFd(::open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644)),
                 [&] { return now; });
    waitForExit(process);

    EXPECT_FALSE(feed.readEvents());
    EXPECT_TRUE(model.steps().empty()) << "an event took effect before its output was in";
    while (feed.readOutput(4096))
        waitFor(process.outputDescriptor());
    ASSERT_EQ(model.steps().size(), 1U);
    EXPECT_FALSE(model.finished()) << "an event took effect without its mark";
    EXPECT_FALSE(feed.endSeen());

    feed.end();
    EXPECT_TRUE(model.finished());
    EXPECT_EQ(platform::fs::readFile(log).value_or(""), "before\nafter\ntail\x1b]77");
}

}  // namespace
}  // namespace vesk::console
