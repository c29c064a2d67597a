/*
 * Checks how a tool is asked which options it takes. A probe first runs the tool bare and reads
 * the options from its usage text, then runs each offered option that is not listed by itself and
 * looks for a line calling it unknown. The text functions are tested on plain strings, and the
 * rest runs a stub tool whose behaviour is set through environment variables and which records its
 * calls. Much of the file is about runs that go wrong: crashes, timeouts, cancelling, endless
 * output and processes left behind.
 */
#include "probe/ToolProbe.h"

#include <gtest/gtest.h>

#include <csignal>

#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::probe {
namespace {

using test::ScopedEnv;
using test::TempDir;

TEST(UsageText, OptionsAreTheWordsThatStartWithADash) {
    // A dash counts only where a word starts, so 1-10, x-y.wad and e.g.-x give nothing, and
    // neither do -1 and --. Brackets and bars separate words: "-low|-high" gives two options and
    // "[-threads n]" gives -threads.
    const struct {
        const char* usage;
        std::set<std::string> listed;
    } cases[] = {
        {"Usage: hlcsg [options] mapfile\n\n    -noskyclip    : disable sky clipping\n",
         {"-noskyclip"}},
        {"  [-threads n] (-chart) -low|-high\t-v\r\n",
         {"-threads", "-chart", "-low", "-high", "-v"}},
        {"a range 1-10, a file x-y.wad, -1 and --, e.g.-x", {}},
        {"-first at the start", {"-first"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(listedOptions(c.usage), c.listed) << c.usage;
}

TEST(UnknownOption, OnlyALineNamingThatOptionRejectsIt) {
    // The name must match as a whole, so -v and -verbose are not taken for each other. In the last
    // case -v stands on a line after the complaint about -x, which must not count against it.
    const struct {
        const char* output;
        const char* option;
        bool unknown;
    } cases[] = {
        {"Unknown option \"-v\"\n\nUsage: qcsg [options]\n", "-v", true},
        {"unknown option: -texdata\n", "-texdata", true},
        {"Unknown option \"-verbose\"\n", "-v", false},
        {"Unknown option \"-v\"\n", "-verbose", false},
        {"Usage:\n  -v : verbose\n", "-v", false},
        {"Unknown option \"-x\"\n -v  verbose\n", "-v", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(saysUnknown(c.output, c.option), c.unknown) << c.output << " / " << c.option;
}

class ProbeStub : public ::testing::Test {
protected:
    // The second part is the program that runs the first, as wine does in a later test. It is
    // empty for a tool that runs by itself.
    platform::FoundProgram program() const { return {path, ""}; }
    ProgramKey key() const { return programKey(path).value(); }
    std::optional<Capabilities> probe(const std::vector<OfferedOption>& offered,
                                      ProbeLimits limits = {}) const {
        return probeProgram(program(), key(), offered, limits);
    }
    std::vector<std::string> calls() const { return test::stubCalls(dir.path()); }

    TempDir dir;
    std::string path = test::installStubTool(dir.path(), "hlcsg");
};

// The usage lists -chart and -low; the stub also takes -skyclip unlisted.
TEST_F(ProbeStub, TheUsageProposesAndARunOfItsOwnDecides) {
    // -skyclip is missing from the usage but known to the stub, so only a run of its own can find
    // that it is accepted.
    const ScopedEnv env{{"VESK_STUB_USAGE", "-chart -low"}, {"VESK_STUB_KNOWS", "-skyclip"}};
    // -chart is offered twice and must end as one verdict. It is listed, so it also costs no run.
    const auto caps = probe(
        {{"-chart", {}}, {"-skyclip", {}}, {"-estimate", {}}, {"-threads", {"1"}}, {"-chart", {}}});
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->usage, Usage::Read);
    EXPECT_EQ(caps->key, key());
    const std::map<std::string, Verdict> expected{{"-chart", Verdict::Listed},
                                                  {"-skyclip", Verdict::Accepted},
                                                  {"-estimate", Verdict::Rejected},
                                                  {"-threads", Verdict::Rejected}};
    EXPECT_EQ(caps->options, expected);
    EXPECT_EQ(caps->rejected(), (std::vector<std::string>{"-estimate", "-threads"}));

    // One bare run, then one run per unlisted option, alone with its sample,
    // in a temporary folder that is gone afterwards.
    const auto runs = calls();
    ASSERT_EQ(runs.size(), 4u);
    // A record starts with the folder the stub ran in, up to the first bar. Comparing all four
    // records with the folder of the first shows that one folder serves the whole probe.
    const std::string folder = runs[0].substr(0, runs[0].find('|'));
    // The test folder is resolved first; otherwise the same folder reached through a link would
    // also compare as different.
    EXPECT_NE(folder, test::realPath(dir.path()));
    EXPECT_FALSE(platform::fs::dirExists(folder));
    EXPECT_EQ(runs[0], test::stubCall(folder, "hlcsg", {}));
    EXPECT_EQ(runs[1], test::stubCall(folder, "hlcsg", {"-skyclip"}));
    EXPECT_EQ(runs[2], test::stubCall(folder, "hlcsg", {"-estimate"}));
    EXPECT_EQ(runs[3], test::stubCall(folder, "hlcsg", {"-threads", "1"}));
}

// When the usage cannot be read, no option is run and none is rejected.
TEST_F(ProbeStub, AnUnreadableUsageMarksNothingAndSaysWhy) {
    // Both -chart and -estimate are offered in each case, and the verdicts must stay empty even
    // where the usage would list -chart, because the bare run did not end properly. Signal 6 is
    // SIGABRT.
    const struct {
        const char* mode;
        const char* usage;
        Usage expected;
        const char* detail;
    } cases[] = {
        {"", "none", Usage::Missing, "exit 1"},
        {"crash", "-chart", Usage::Crashed, "signal 6"},
        {"long", "-chart", Usage::TimedOut, "timed out"},
    };
    for (const auto& c : cases) {
        const ScopedEnv env{{"VESK_STUB_MODE", c.mode}, {"VESK_STUB_USAGE", c.usage}};
        ProbeLimits limits;
        // Only the tool that never answers meets the limit; the others keep
        // the usual one, however slow the machine.
        if (c.expected == Usage::TimedOut)
            limits.run.time = std::chrono::milliseconds{300};
        const auto caps = probe({{"-chart", {}}, {"-estimate", {}}}, limits);
        ASSERT_TRUE(caps) << c.mode;
        EXPECT_EQ(caps->usage, c.expected) << c.mode;
        EXPECT_EQ(caps->detail, c.detail) << c.mode;
        EXPECT_TRUE(caps->options.empty()) << c.mode;
        EXPECT_FALSE(caps->rejects("-estimate")) << c.mode;
    }
    // Only the bare runs were made (the crashing one records nothing).
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(ProbeStub, ATimeoutKillsTheToolsWholeProcessGroup) {
    const std::string pids = dir / "pids";
    const ScopedEnv env{{"VESK_STUB_MODE", "long"}, {"VESK_STUB_PIDS", pids}};
    RunLimits limits;
    limits.time = std::chrono::milliseconds{300};
    const RunResult result = runBounded({path}, dir.path(), limits);
    EXPECT_EQ(result.end, RunResult::End::TimedOut);
    ASSERT_TRUE(test::eventually([&] { return platform::fs::fileExists(pids); }));
    pid_t tool = 0;
    pid_t child = 0;
    // Both numbers stay 0 if the file cannot be read, and the check below then stops the test.
    // kill(0, 0) would ask about the test's own process group instead of the child.
    std::istringstream(platform::fs::readFile(pids).value_or("")) >> tool >> child;
    ASSERT_GT(child, 0);
    // Signal 0 sends nothing and only asks whether the process exists. A killed child still exists
    // until it is reaped, hence the waiting.
    EXPECT_TRUE(test::eventually([&] { return ::kill(child, 0) != 0; }));
}

// Whatever the tool does, nothing of it is left once the probe is over: a
// process it leaves in a session of its own (after each run), or a run that
// never answers (ignoring SIGTERM, or printing without end) and is cancelled.
TEST_F(ProbeStub, AProbeLeavesNoProcessBehind) {
    const struct {
        const char* mode;
        bool answers;
        size_t pids;  // at least this many recorded
    } cases[] = {
        {"setsid", true, 4},  // the bare run and the one of -estimate, each with its leftover
        {"deaf", false, 1},
        {"chatty", false, 1},
    };
    for (const auto& c : cases) {
        // Each case has its own file, since one left by the case before would end the canceller's
        // wait too early.
        const std::string pids = dir / (std::string{c.mode} + ".pids");
        const ScopedEnv env{
            {"VESK_STUB_MODE", c.mode}, {"VESK_STUB_USAGE", "-chart"}, {"VESK_STUB_PIDS", pids}};
        std::atomic<bool> cancel{false};
        ProbeLimits limits;
        // Far longer than a case should take, so that a run which never answers is ended by the
        // cancel flag and not by its time limit.
        limits.run.time = std::chrono::minutes{2};
        limits.run.cancel = &cancel;
        // A run that never answers is cancelled once it has said who it is.
        std::thread canceller([&] {
            // The probe blocks this test, so another thread has to set the flag. It waits for the
            // file of process ids first, because a run cancelled earlier might leave nothing to
            // check.
            if (!c.answers) {
                test::eventually([&] { return platform::fs::fileExists(pids); });
                cancel = true;
            }
        });
        const auto caps = probe({{"-chart", {}}, {"-estimate", {}}}, limits);
        // The join comes before the flag goes out of scope, as the thread may still write to it.
        canceller.join();
        EXPECT_EQ(caps.has_value(), c.answers) << c.mode;
        const std::vector<pid_t> left = test::pidsIn(pids);
        // An empty list would let the loop below pass without checking a single process.
        ASSERT_GE(left.size(), c.pids) << c.mode;
        for (const pid_t pid : left) {
            EXPECT_TRUE(test::processEnded(pid)) << c.mode << ": process " << pid << " is left";
            ::kill(pid, SIGKILL);  // in case: not into the next cases
        }
    }
}

TEST_F(ProbeStub, OutputIsKeptUpToItsBoundAndAFailedStartIsReported) {
    const ScopedEnv env{{"VESK_STUB_FLOOD", "400000"}};
    RunLimits limits;
    limits.outputBytes = 1000;
    const RunResult flood = runBounded({path}, dir.path(), limits);
    // The tool prints past the 1000 bytes that are kept and still ends by itself, so reaching the
    // bound neither kills it nor leaves it blocked on a full pipe.
    EXPECT_EQ(flood.end, RunResult::End::Exited);
    EXPECT_EQ(flood.output.size(), 1000u);

    const RunResult missing = runBounded({dir / "no-such-tool"}, dir.path(), limits);
    EXPECT_EQ(missing.end, RunResult::End::NotStarted);
    // A start that fails is described by the system's own error text, here that of ENOENT.
    EXPECT_EQ(describe(missing), "No such file or directory");
}

TEST_F(ProbeStub, AWindowsProgramRunsThroughWine) {
    const std::string wine = test::installStubTool(dir.path(), "wine");
    dir.write("tool.exe", "MZ not really a program");
    const ScopedEnv env{{"VESK_STUB_USAGE", "-chart"}};
    const std::string exe = dir / "tool.exe";
    // The key is taken from the .exe and not from wine, so a stored result follows the Windows
    // program.
    const auto caps =
        probeProgram({exe, wine}, programKey(exe).value(), {{"-estimate", {}}}, ProbeLimits{});
    ASSERT_TRUE(caps);
    EXPECT_TRUE(caps->rejects("-estimate"));
    const auto runs = calls();
    ASSERT_EQ(runs.size(), 2u);
    const std::string folder = runs[1].substr(0, runs[1].find('|'));
    // Wine gets the program as its first argument and the option after it. This is the second run;
    // the first was the bare one.
    EXPECT_EQ(runs[1], test::stubCall(folder, "wine", {exe, "-estimate"}));
}

TEST_F(ProbeStub, ACancelledProbeGivesNoResult) {
    const ScopedEnv env{{"VESK_STUB_USAGE", "-chart"}};
    // The flag is set before the probe starts. The answer is then no result at all, not one with
    // undecided options, so nothing half done can be stored.
    const std::atomic<bool> cancel{true};
    ProbeLimits limits;
    limits.run.cancel = &cancel;
    EXPECT_FALSE(probe({{"-estimate", {}}}, limits));
}

TEST_F(ProbeStub, OptionsBeyondTheTotalTimeStayUndecided) {
    const ScopedEnv env{{"VESK_STUB_USAGE", "-chart"}};
    ProbeLimits limits;
    // The total bounds the whole probe, while run.time bounds a single run. Even with 0 the bare
    // run is made, which settles -chart from the usage text. -estimate would need a second run, so
    // it stays undecided.
    limits.total = std::chrono::milliseconds{0};
    const auto caps = probe({{"-chart", {}}, {"-estimate", {}}}, limits);
    ASSERT_TRUE(caps);
    EXPECT_EQ(caps->options.at("-chart"), Verdict::Listed);
    EXPECT_EQ(caps->options.at("-estimate"), Verdict::Undecided);
    EXPECT_EQ(calls().size(), 1u);
}

TEST(ProgramKeyOf, AFileOnly) {
    TempDir dir;
    dir.write("tool", "1234");
    const auto key = programKey(dir / "tool");
    ASSERT_TRUE(key);
    EXPECT_EQ(key->size, 4);
    EXPECT_EQ(key->stamp, platform::fs::lastWriteStamp(dir / "tool").value());
    // A folder and a missing path give no key, so neither can be matched with a stored result.
    EXPECT_FALSE(programKey(dir.path()));
    EXPECT_FALSE(programKey(dir / "missing"));
}

}  // namespace
}  // namespace vesk::probe
