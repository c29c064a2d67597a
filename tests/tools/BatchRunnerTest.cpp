/*
 * Feeds short batch texts to BatchRunner in a throwaway sandbox and checks which programs ran,
 * what was printed and which exit code came back. A test fills the sandbox with files and stub
 * tools first, then runs the text, then reads the results. Each stub copy logs its calls in the
 * folder it was installed in, as working folder, name and arguments joined by bars, so the log
 * shows both what ran and which copy was chosen. The sandbox path is known only at run time, so
 * texts and expectations carry a placeholder that expand fills in. Settings made through
 * environment variables are process-wide and are removed again after the runs that need them.
 */
#include "tools/BatchRunner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "StubHarness.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace vesk::tools {
namespace {

// Replaces every "{work}" with the working folder.
std::string expand(std::string text, const std::string& work) {
    // The search resumes behind the inserted path, not at its start, so a folder name that itself
    // held the placeholder could not make the loop run forever. The 6 below is the length of
    // "{work}".
    for (size_t at = text.find("{work}"); at != std::string::npos; at = text.find("{work}", at)) {
        text.replace(at, 6, work);
        at += work.size();
    }
    return text;
}

// Expands each element and keeps order and count. A braced list of exactly two literals would also
// fit the string overload, as a pair of iterators, so a caller with two elements must spell out
// the vector type.
std::vector<std::string> expand(const std::vector<std::string>& texts, const std::string& work) {
    std::vector<std::string> out;
    out.reserve(texts.size());
    for (const std::string& t : texts)
        out.push_back(expand(t, work));
    return out;
}

// A sandbox with a working folder "work" and a PATH folder "bin".
struct Sandbox {
    // The folders must exist before their real paths are taken. Tests compare these paths as text
    // with the folder a stub logged, so both sides need the same resolved form.
    Sandbox() {
        tmp.mkdir("work");
        tmp.mkdir("bin");
        work = test::realPath(tmp / "work");
        bin = test::realPath(tmp / "bin");
    }
    struct Result {
        int code;
        std::string output;
    };
    // Builds a new runner for each call, so the current folder and the echo state do not carry
    // over from one run to the next. Files and stub logs in the sandbox do carry over. The
    // placeholder is filled in before the runner sees the text.
    Result run(std::string_view text, std::istream& in, bool interactive = false) const {
        std::ostringstream out;
        BatchRunner runner(work, bin, out, in, interactive);
        const int code = runner.run(expand(std::string{text}, work));
        return {code, out.str()};
    }
    // For tests without keyboard input: the stream is empty and the run counts as not interactive.
    Result run(std::string_view text) const {
        std::istringstream none;
        return run(text, none);
    }
    test::TempDir tmp;
    std::string work;
    std::string bin;
};

// Without a summary, find gives npos and substr returns the whole output, so a comparison then
// shows the full text instead of throwing.
std::string beforeSummary(const std::string& output) {
    return output.substr(0, output.find("\nSummary:\n"));
}

// Checks only the logged calls, so a skipped line shows up as a missing entry. In the quotes case,
// "" is an argument of its own, seen as nothing between two bars, and "d e"f joins into the single
// argument d ef. In the cd case, CD nowhere fails and leaves the folder unchanged, so stub e still
// logs the working folder.
TEST(BatchRunnerTest, LineRulesRunTheRightCommands) {
    const struct {
        const char* name;
        std::string_view text;
        std::vector<std::string> calls;
    } cases[] = {
        {"CR LF lines", "stub a\r\nstub b\r\n", {"{work}|stub|a", "{work}|stub|b"}},
        {"LF lines", "stub a\nstub b", {"{work}|stub|a", "{work}|stub|b"}},
        {"empty lines", "\r\nstub a\n\r\n \t\r\nstub b\r\n", {"{work}|stub|a", "{work}|stub|b"}},
        {"quotes group", R"(stub "a b" c "" "d e"f)", {"{work}|stub|a b|c||d ef"}},
        {"comments",
         "REM stub x\r\nrem stub y\r\n:: stub z\r\n:label\r\nstub a",
         {"{work}|stub|a"}},
        {"@", "@stub a\r\n@ @ stub b", {"{work}|stub|a", "{work}|stub|b"}},
        {"echo and pause", "ECHO stub a\r\nPAUSE\r\nECHO.stub\r\nstub b", {"{work}|stub|b"}},
        {"exit stops", "stub a\r\nEXIT /B 0\r\nstub b", {"{work}|stub|a"}},
        {"cd",
         "CD sub\r\nstub a\r\ncd..\r\nstub b\r\nchdir \"sub\"\r\nstub c\r\ncd /D {work}\r\n"
         "stub d\r\nCD nowhere\r\nstub e",
         {"{work}/sub|stub|a", "{work}|stub|b", "{work}/sub|stub|c", "{work}|stub|d",
          "{work}|stub|e"}},
    };
    for (const auto& c : cases) {
        // A new sandbox per case keeps the calls of one case out of the log of the next.
        Sandbox box;
        box.tmp.mkdir("work/sub");
        test::installStubTool(box.bin, "stub");  // on PATH, so found after CD too
        box.run(c.text);
        EXPECT_EQ(test::stubCalls(box.bin), expand(c.calls, box.work)) << c.name;
    }
}

TEST(BatchRunnerTest, EchoShowsEachCommandUntilEchoOff) {
    Sandbox box;
    test::installStubTool(box.work, "stub");
    const auto result = box.run(
        "stub a\r\n@stub b\r\nREM note\r\nECHO hello  there\r\n@ECHO OFF\r\nstub c\r\nECHO.\r\n"
        "ECHO\r\nECHO ON\r\nECHO\r\n");
    // Lines starting with @ leave no trace, and neither does ECHO ON, because echo is still off
    // when that line is reached. The two blanks in "hello  there" must survive, so ECHO has to
    // print its text as written and not rejoin split words.
    EXPECT_EQ(beforeSummary(result.output), expand("\n{work}>stub a\n"
                                                   "\n{work}>REM note\n"
                                                   "\n{work}>ECHO hello  there\nhello  there\n"
                                                   "\n"
                                                   "ECHO is off.\n"
                                                   "\n{work}>ECHO\nECHO is on.\n",
                                                   box.work));
    // Echo affects only what is shown: stub b and stub c were not displayed but still ran, which
    // with stub a makes three calls.
    EXPECT_EQ(test::stubCalls(box.work).size(), 3u);
}

// Pins the search order by installing rival copies and looking at whose log was written. Whether
// wine is needed depends on the file's content, not its name: a stub called TOOL.exe is started
// directly, while the written tool.exe goes through wine with its full path as first argument. The
// case with both Qcsg.Exe and qcsg.exe needs a file system that tells letter case apart.
TEST(BatchRunnerTest, ProgramsAreFoundInTheWorkingFolderThenOnPath) {
    const struct {
        const char* name;
        std::vector<std::string> stubs;  // installed stub copies, relative to the sandbox
        bool windowsToolExe;             // work/tool.exe is a Windows program
        const char* command;
        const char* logFolder;  // where the stub that ran keeps its log; nullptr: none ran
        const char* outcome;    // the call recorded, or the message when none ran
    } cases[] = {
        {"working folder first",
         {"work/tool", "bin/tool"},
         false,
         "tool x",
         "work",
         "{work}|tool|x"},
        {"then PATH", {"bin/tool"}, false, "tool x", "bin", "{work}|tool|x"},
        {"name.exe on PATH wins over the fallback",
         {"work/tool", "bin/tool.exe"},
         false,
         "tool.exe x",
         "bin",
         "{work}|tool.exe|x"},
        {"missing name.exe falls back in the working folder",
         {"work/tool"},
         false,
         "tool.EXE x",
         "work",
         "{work}|tool|x"},
        {"the fallback never takes a program from PATH",
         {"bin/tool"},
         false,
         "tool.exe x",
         nullptr,
         "Cannot find the program tool.exe in {work} or on PATH\n"},
        {"name.exe in any letter case",
         {"work/QCSG.EXE"},
         false,
         "qcsg.exe x",
         "work",
         "{work}|QCSG.EXE|x"},
        {"the exact spelling first",
         {"work/Qcsg.Exe", "work/qcsg.exe"},
         false,
         "qcsg.exe x",
         "work",
         "{work}|qcsg.exe|x"},
        {"the fallback in any letter case",
         {"work/QCSG"},
         false,
         "qcsg.exe x",
         "work",
         "{work}|QCSG|x"},
        {"a path from the working folder",
         {"work/sub/tool", "bin/tool"},
         false,
         "sub/tool x",
         "work/sub",
         "{work}|tool|x"},
        {"Windows program through wine",
         {"bin/wine"},
         true,
         "tool.exe x",
         "bin",
         "{work}|wine|{work}/tool.exe|x"},
        {"Windows program without wine, native fallback",
         {"work/tool"},
         true,
         "tool.exe x",
         "work",
         "{work}|tool|x"},
        {"Windows program without wine",
         {},
         true,
         "tool.exe x",
         nullptr,
         "tool.exe is a Windows program; install wine to run it\n"},
        {"Windows program in any case without wine",
         {},
         true,
         "TOOL.EXE x",
         nullptr,
         "tool.exe is a Windows program; install wine to run it\n"},
        {"a bare name finds name.exe in the working folder",
         {"bin/wine"},
         true,
         "TOOL x",
         "bin",
         "{work}|wine|{work}/tool.exe|x"},
        {"a bare name: the program itself first",
         {"work/Tool", "bin/wine"},
         true,
         "tool x",
         "work",
         "{work}|Tool|x"},
        {"a bare name before PATH",
         {"work/TOOL.exe", "bin/tool"},
         false,
         "tool x",
         "work",
         "{work}|TOOL.exe|x"},
        {"a bare name.exe is looked for in the working folder only",
         {"bin/tool.exe"},
         false,
         "tool x",
         nullptr,
         "Cannot find the program tool in {work} or on PATH\n"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.tmp.mkdir("work/sub");
        for (const std::string& stub : c.stubs) {
            // Splits at the last slash, so "work/sub/tool" gives the folder work/sub and the name
            // tool. Every entry in stubs therefore needs a folder part.
            const auto slash = stub.rfind('/');
            test::installStubTool(box.tmp / stub.substr(0, slash), stub.substr(slash + 1));
        }
        if (c.windowsToolExe)
            box.tmp.write("work/tool.exe", "MZ\x90");
        const auto result = box.run(c.command);
        size_t total = 0;
        // These are the folders the cases install stubs in. A case that uses another folder must
        // add it here, or its calls are missing from the total.
        for (const char* folder : {"work", "work/sub", "bin"}) {
            total += test::stubCalls(box.tmp / folder).size();
        }
        // With no program started there is no log to compare, so the message is checked instead.
        // It is searched for within the output, which also holds other text such as the summary.
        if (c.logFolder == nullptr) {
            EXPECT_EQ(total, 0u) << c.name;
            EXPECT_NE(result.output.find(expand(c.outcome, box.work)), std::string::npos)
                << c.name << result.output;
            EXPECT_EQ(result.code, 1) << c.name;
            continue;
        }
        EXPECT_EQ(result.code, 0) << c.name << result.output;
        EXPECT_EQ(test::stubCalls(box.tmp / c.logFolder),
                  std::vector<std::string>{expand(c.outcome, box.work)})
            << c.name;
        // The total catches a second copy that ran in addition to the expected one, which the
        // check of a single log would miss.
        EXPECT_EQ(total, 1u) << c.name;
    }
}

// The PATH entry "tools" exists only below work/sub, so both programs are found only if the entry
// is resolved after CD sub has taken effect. It covers the search for wine as well as that for an
// ordinary program. The runner is built by hand because Sandbox::run passes the bin folder as
// PATH.
TEST(BatchRunnerTest, RelativePathEntriesAreTakenFromTheFolderTheLineRunsIn) {
    Sandbox box;
    box.tmp.mkdir("work/sub/tools");
    test::installStubTool(box.tmp / "work/sub/tools", "wine");
    test::installStubTool(box.tmp / "work/sub/tools", "native");
    box.tmp.write("work/sub/tool.exe", "MZ\x90");
    std::istringstream none;
    std::ostringstream out;
    BatchRunner runner(box.work, "tools", out, none, false);
    EXPECT_EQ(runner.run("CD sub\r\ntool.exe x\r\nnative y\r\n"), 0) << out.str();
    EXPECT_EQ(test::stubCalls(box.tmp / "work/sub/tools"),
              expand(std::vector<std::string>{"{work}/sub|wine|{work}/sub/tool.exe|x",
                                              "{work}/sub|native|y"},
                     box.work));
}

// Each line fails in a different way, with a working stub first and last to show that the run goes
// on. The file broken is made executable so that it is found and fails only when started. The
// variable VESK_STUB_EXIT_failing makes just the stub of that name exit with 3.
TEST(BatchRunnerTest, FailuresAreReportedAndTheRunGoesOnToTheSummary) {
    Sandbox box;
    test::installStubTool(box.work, "stub");
    test::installStubTool(box.work, "failing");
    box.tmp.write("work/broken", "not a program");
    ::chmod((box.work + "/broken").c_str(), 0755);
    ::setenv("VESK_STUB_EXIT_failing", "3", 1);
    const auto result = box.run(
        "stub a\r\nfailing b\r\nnosuch.exe c\r\nCOPY missing.bsp out\r\nbroken\r\n"
        "/bin/sh -c \"kill -9 $$\"\r\nstub d\r\n");
    ::unsetenv("VESK_STUB_EXIT_failing");

    // All three stubs share the log of the working folder, so this checks their order too.
    EXPECT_EQ(test::stubCalls(box.work),
              expand({"{work}|stub|a", "{work}|failing|b", "{work}|stub|d"}, box.work));
    const std::string out = result.output;
    EXPECT_NE(
        out.find(expand("Cannot find the program nosuch.exe in {work} or on PATH\n", box.work)),
        std::string::npos)
        << out;
    EXPECT_NE(out.find("Cannot find the file missing.bsp\n"), std::string::npos);
    EXPECT_NE(out.find(expand("Cannot start {work}/broken: Exec format error\n", box.work)),
              std::string::npos)
        << out;
    // Five of the seven fail: exit 3, not found, the COPY, not started and the signal. The shell
    // kills itself through $$, so the runner must pass those characters on unchanged.
    const std::string summary =
        "\nSummary:\n"
        "  exit 0      stub a\n"
        "  exit 3      failing b\n"
        "  not found   nosuch.exe c\n"
        "  exit 1      COPY missing.bsp out\n"
        "  not started broken\n"
        "  signal 9    /bin/sh -c \"kill -9 $$\"\n"
        "  exit 0      stub d\n"
        "7 command(s), 5 failed.\n";
    // The sizes are unsigned, so with a shorter output the subtraction below would wrap around;
    // the assertion stops the test first. Comparing the tail also proves that nothing is printed
    // after the summary here.
    ASSERT_GE(out.size(), summary.size());
    EXPECT_EQ(out.substr(out.size() - summary.size()), summary);
    EXPECT_EQ(result.code, 1);
}

// The map is named by the BSP step's argument: room leads to room.bsp, while broken.bsp keeps its
// ending. The table must show the counts of the file copied in later, so the map has to be read
// after the commands have run, not right after the BSP step.
TEST(BatchRunnerTest, LimitsOfTheMapFollowTheSummaryAfterAWorkingBspStep) {
    Sandbox box;
    test::installStubTool(box.work, "sdHLBSP");
    test::installStubTool(box.work, "hlbsp.exe");
    std::ifstream fixture(VESK_FIXTURES_DIR "/diag/boxroom.bsp", std::ios::binary);
    std::ostringstream bsp;
    bsp << fixture.rdbuf();
    box.tmp.write("work/real.bsp", bsp.str());

    // The stub writes a .bsp of a few words; a real one takes its place.
    const std::string out =
        box.run("sdHLBSP -low room\r\nCOPY real.bsp room.bsp\r\nstub other\r\n").output;
    const std::string limits = expand("\nLimits of {work}/room.bsp:\n", box.work);
    ASSERT_NE(out.find(limits), std::string::npos) << out;
    // If the summary were missing, find would give npos, the largest value, and this check would
    // fail as well.
    EXPECT_GT(out.find(limits), out.find("\nSummary:\n"));
    // 36 of 32767 is about 0.1 percent, shown as 0%.
    EXPECT_NE(out.find("\nclipnodes                36       32767     0%"), std::string::npos)
        << out;

    // A BSP step that fails, or a map it cannot read: no table, or why not.
    ::setenv("VESK_STUB_EXIT_sdHLBSP", "1", 1);
    // The sandbox still holds room.bsp from the first run, so it is the failing exit code, not an
    // absent file, that must keep the table away.
    const std::string failed = box.run("sdHLBSP room\r\n").output;
    ::unsetenv("VESK_STUB_EXIT_sdHLBSP");
    EXPECT_EQ(failed.find("Limits of"), std::string::npos) << failed;
    box.tmp.write("work/broken.bsp", "VBSP");
    const std::string broken = box.run("hlbsp.exe broken.bsp\r\n").output;
    EXPECT_NE(broken.find(
                  expand("Cannot read the limits of {work}/broken.bsp: not a BSP file", box.work)),
              std::string::npos)
        << broken;
}

// One failure makes the result 1 even if later commands succeed. EXIT ends the run and its number
// wins: EXIT 7 gives 7 without reaching nosuch, and EXIT /B 0 gives 0 despite the earlier failure.
TEST(BatchRunnerTest, ExitCodeTellsWhetherEveryCommandSucceeded) {
    const struct {
        std::string_view text;
        int code;
    } cases[] = {
        {"", 0},
        {"stub a\r\nstub b", 0},
        {"nosuch a\r\nstub b", 1},
        {"stub a\r\nEXIT 7\r\nnosuch", 7},
        {"nosuch\r\nEXIT /B 0", 0},
    };
    for (const auto& c : cases) {
        Sandbox box;
        test::installStubTool(box.work, "stub");
        EXPECT_EQ(box.run(c.text).code, c.code) << c.text;
    }
}

// A target that is an existing folder receives the file under its own name, and any other target
// is taken as the file name. With no target the copy lands in the working folder, as
// out/existing.bsp does. An existing file is replaced without asking.
TEST(BatchRunnerTest, CopyIntoAFolderOrOntoAFile) {
    const struct {
        const char* command;
        const char* source;  // relative to the working folder
        const char* target;
    } cases[] = {
        {"COPY map.bsp out", "map.bsp", "out/map.bsp"},
        {"COPY map.bsp out/renamed.bsp", "map.bsp", "out/renamed.bsp"},
        {"COPY map.bsp out/existing.bsp", "map.bsp", "out/existing.bsp"},
        {"copy /Y {work}/map.bsp out", "map.bsp", "out/map.bsp"},
        {R"(COPY "my map.bsp" out)", "my map.bsp", "out/my map.bsp"},
        {"COPY out/existing.bsp", "out/existing.bsp", "existing.bsp"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.tmp.write("work/map.bsp", "compiled map");
        box.tmp.write("work/my map.bsp", "map with a blank");
        // This file also brings the out folder into being, which the cases with the bare target
        // "out" depend on.
        box.tmp.write("work/out/existing.bsp", "older map");
        // Read before the run, so the expected text cannot be influenced by what COPY does.
        const std::string expected = box.tmp.read(std::string{"work/"} + c.source);
        const auto result = box.run(c.command);
        EXPECT_EQ(box.tmp.read(std::string{"work/"} + c.target), expected) << c.command;
        EXPECT_NE(result.output.find(expand(
                      std::string{"Copied {work}/"} + c.source + " to {work}/" + c.target + "\n",
                      box.work)),
                  std::string::npos)
            << result.output;
        EXPECT_EQ(result.code, 0) << c.command;
    }
}

// The targets "." and "{work}/" both resolve to the source file itself. The runner has to notice
// this before writing, because opening the target for output would empty the only copy.
TEST(BatchRunnerTest, CopyFailuresSayWhyAndLeaveTheFilesAlone) {
    const struct {
        const char* command;
        const char* message;
    } cases[] = {
        {"COPY map.bsp .", "The file cannot be copied onto itself: map.bsp\n"},
        {"COPY map.bsp {work}/", "The file cannot be copied onto itself: map.bsp\n"},
        {"COPY nothing.bsp out", "Cannot find the file nothing.bsp\n"},
        {"COPY", "The syntax of the command is incorrect.\n"},
        {"COPY a b c", "The syntax of the command is incorrect.\n"},
        {"COPY map.bsp nofolder/x.bsp", "Cannot copy {work}/map.bsp to {work}/nofolder/x.bsp\n"},
    };
    for (const auto& c : cases) {
        Sandbox box;
        box.tmp.write("work/map.bsp", "compiled map");
        const auto result = box.run(c.command);
        EXPECT_NE(result.output.find(expand(c.message, box.work)), std::string::npos)
            << c.command << "\n"
            << result.output;
        // Checked in every case, since a failed COPY must not damage its source either.
        EXPECT_EQ(box.tmp.read("work/map.bsp"), "compiled map") << c.command;
        EXPECT_EQ(result.code, 1) << c.command;
    }
}

// The input left over shows how many lines were read. At a terminal PAUSE takes "first" and the
// end of the run takes "second", leaving "third"; otherwise nothing is read and "first" remains.
// The PAUSE prompt is printed both ways, the closing prompt only at a terminal.
TEST(BatchRunnerTest, PauseAndTheEndWaitForEnterOnlyAtATerminal) {
    for (const bool interactive : {true, false}) {
        Sandbox box;
        std::istringstream in("first\nsecond\nthird\n");
        const auto result = box.run("PAUSE\r\nECHO after", in, interactive);
        std::string left;
        std::getline(in, left);
        EXPECT_EQ(left, interactive ? "third" : "first");
        EXPECT_NE(result.output.find("Press Enter to continue . . .\n"), std::string::npos);
        EXPECT_EQ(result.output.ends_with("Press Enter to close this window.\n"), interactive);
    }
}

// The tools get the Half-Life folder as WADROOT when the user set none; the
// user's own is never replaced. A Windows tool gets its wine drive path.
TEST(BatchRunnerTest, ProgramsGetTheHalfLifeFolderAsWadRootWhenTheUserSetNone) {
    platform::WineDrives drives;
    // Drive Z stands for the root folder, so /games/hl turns into Z:\games\hl.
    drives.drives = {{'Z', "/"}};
    const char* const user = "/mine";
    EXPECT_EQ(wadRootSetting("/games/hl", nullptr, nullptr), "WADROOT=/games/hl");
    EXPECT_EQ(wadRootSetting("/games/hl", user, nullptr), "");
    // A variable set to an empty text still counts as the user's choice; only a null pointer means
    // it is unset.
    EXPECT_EQ(wadRootSetting("/games/hl", "", nullptr), "");
    EXPECT_EQ(wadRootSetting("", nullptr, nullptr), "");
    EXPECT_EQ(wadRootSetting("/games/hl", nullptr, &drives), "WADROOT=Z:\\games\\hl");
    EXPECT_EQ(wadRootSetting("/games/hl", user, &drives), "");
    const platform::WineDrives noDrives;
    // When no drive covers the folder, no Windows path can be formed, and the result is empty
    // instead of a path the tool could not use.
    EXPECT_EQ(wadRootSetting("/games/hl", nullptr, &noDrives), "");

    Sandbox box;
    // A script reports the variable because the stub log holds only folder, name and arguments.
    // The brackets make an empty value visible as root=[].
    box.tmp.write("work/showroot", "#!/bin/sh\necho \"root=[$WADROOT]\" > root.txt\n");
    ASSERT_EQ(::chmod((box.tmp / "work/showroot").c_str(), 0755), 0);
    const std::string batch = "@showroot\r\n";
    // Builds its own runner because Sandbox::run has no parameter for options. The script
    // overwrites root.txt on each call, so the text returned belongs to the latest run.
    const auto runWith = [&](const std::string& halfLife) {
        std::ostringstream out;
        std::istringstream none;
        BatchOptions options;
        options.halfLifeFolder = halfLife;
        BatchRunner runner(box.work, box.bin, out, none, false, options);
        runner.run(batch);
        return box.tmp.read("work/root.txt");
    };
    ::unsetenv("WADROOT");
    // WADROOT is cleared beforehand, or a value from the environment the tests were started in
    // would take precedence over the folder.
    EXPECT_NE(runWith("/games/hl").find("root=[/games/hl]"), std::string::npos);
    EXPECT_NE(runWith("").find("root=[]"), std::string::npos);
    ::setenv("WADROOT", "/mine", 1);
    EXPECT_NE(runWith("/games/hl").find("root=[/mine]"), std::string::npos);
    ::unsetenv("WADROOT");
}

}  // namespace
}  // namespace vesk::tools
