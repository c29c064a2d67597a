/*
 * Starts real programs through ShellLauncher and checks what they were given. Stub tools stand in
 * for wine, xdg-open, the terminals and the games; each run appends a line with its folder, name
 * and arguments to stub-calls.log in the folder where the stub lies. The fixture narrows PATH to a
 * private folder, so a test decides which helpers exist. What is started runs on after open()
 * returns, so tests clear old logs first, then wait for the new record or log before comparing.
 */
#include "platform/ShellLauncher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::platform {
namespace {

using Args = std::vector<std::string>;

// The text holds parameters only, with no program name in front. Backslashes matter just before a
// quote: each pair there gives one backslash, and an odd one left over makes the quote a plain
// character. So three backslashes and a quote give one backslash and a quote, while two and a
// quote give one backslash and open or close a quoted part.
TEST(ShellLauncherTest, SplitsParametersAsWindowsProgramsDo) {
    const struct {
        std::string_view text;
        Args args;
    } cases[] = {
        {"", {}},
        {"  \t ", {}},
        {"-dev -console +map castle", {"-dev", "-console", "+map", "castle"}},
        {" a \t b ", {"a", "b"}},
        {R"("a b" c)", {"a b", "c"}},
        {R"(a"b c"d)", {"ab cd"}},
        {R"(a "" b)", {"a", "", "b"}},
        {R"(C:\maps\castle D:\dir\)", {R"(C:\maps\castle)", R"(D:\dir\)"}},  // plain backslashes
        {R"(a\"b)", {R"(a"b)"}},                                             // \" is a quote
        {R"(a\\"b c")", {R"(a\b c)"}},  // \\" a backslash, then grouping
        {R"(a\\\"b)", {R"(a\"b)"}},
        {R"("C:\Program Files\" x)", {R"(C:\Program Files" x)"}},  // the escaped quote stays inside
        {R"("a""b" c)", {R"(a"b c)"}},                             // "" inside quotes: a quote
        {R"("a""b c")", {R"(a"b)", "c"}},                          // ... which ends the quoted part
        {R"("unclosed a)", {"unclosed a"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitWindowsParameters(c.text), c.args) << c.text;
}

// A sandbox with PATH narrowed to its own "bin", so that only the helper
// programs a test puts there (terminals, wine, xdg-open) can be found.
class ShellLauncherStartTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture. The old values are saved before anything is changed,
    // so that TearDown() can put back the true environment.
    void SetUp() override {
        // A variable that the fixture or one of its tests changes belongs in this list, or its
        // value stays set for the tests that follow in the same process.
        for (const char* name : {"PATH", "TERMINAL", "DISPLAY", "WAYLAND_DISPLAY", "WADROOT"}) {
            const char* value = std::getenv(name);
            // getenv() gives null for an unset variable, kept as nullopt; an empty value is
            // something else and is restored as empty.
            saved_.emplace_back(name, value ? std::optional<std::string>{value} : std::nullopt);
        }
        // "bin" is the whole of PATH, "work" is the folder programs are started in, and "tools"
        // holds the files that are opened.
        for (const char* folder : {"bin", "work", "tools"})
            tmp.mkdir(folder);
        // The stubs' records are compared as text, so the expected folders must have their
        // symbolic links resolved, in case the temporary folder is reached through one.
        bin = test::realPath(tmp / "bin");
        work = test::realPath(tmp / "work");
        tools = test::realPath(tmp / "tools");
        ::setenv("PATH", bin.c_str(), 1);
        ::unsetenv("TERMINAL");
        ::setenv("DISPLAY", ":0", 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("WADROOT");
    }
    // Runs even when an ASSERT ends a test early, which code at the end of a test body would not.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name.c_str(), value->c_str(), 1);
            if (!value)
                ::unsetenv(name.c_str());
        }
    }

    // Replaces {bin}, {work}, {tools} and {runner} in a text.
    std::string expand(std::string text) const {
        const std::pair<std::string, std::string> names[] = {{"{bin}", bin},
                                                             {"{work}", work},
                                                             {"{tools}", tools},
                                                             {"{runner}", test::batchRunnerPath()}};
        // Lets the tables be written before the temporary paths are known: "{work}|wine" becomes
        // the real work folder followed by "|wine".
        for (const auto& [key, value] : names) {
            for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
                text.replace(at, key.size(), value);
                // Steps over the inserted text, so a value that happened to contain its own key
                // could not make the loop run for ever.
                at += value.size();
            }
        }
        return text;
    }

    // Waits for the one run a stub in folder records.
    static std::string onlyCall(const std::string& folder) {
        // The program is no child of the test, so there is no waitpid() to tell when it has run;
        // its record is polled for instead. Callers must delete the old log first, or a line from
        // an earlier case is taken for this one.
        EXPECT_TRUE(test::eventually([&] { return !test::stubCalls(folder).empty(); }));
        const auto calls = test::stubCalls(folder);
        EXPECT_EQ(calls.size(), 1u);
        // When no run was recorded the checks above have already failed, and the empty string
        // avoids calling front() on an empty list.
        return calls.empty() ? std::string{} : calls.front();
    }

    static void expectNoChildLeft() {
        errno = 0;
        // Called right after open(), while the program may still run: 0 would mean it is a running
        // child of ours, a pid that it had ended and waited to be reaped. Only -1 with ECHILD
        // shows that the launcher has let go of it altogether.
        EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD) << "the launcher left a child process to reap";
    }

    test::TempDir tmp;
    std::string bin;
    std::string work;
    std::string tools;

private:
    // Name and former value of each variable, nullopt where it was not set at all.
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(ShellLauncherStartTest, StartsAProgramDirectlyWithTheSplitParametersInItsFolder) {
    // This folder name and the 120-character argument would show any cut to a field of fixed size,
    // since the recorded line is compared as a whole.
    const std::string longFolder =
        "a-folder-whose-name-alone-is-longer-than-the-seventy-nine-"
        "characters-of-a-shell-field";
    const std::string longArg(120, 'x');
    tmp.mkdir("here");
    tmp.mkdir(longFolder);
    const struct {
        std::string parameters;
        std::string folder;
        std::string expectedFolder;
        Args args;
    } cases[] = {
        {R"(-dev "my maps\castle" d\"e)", work, work, {"-dev", R"(my maps\castle)", R"(d"e)"}},
        {"", work, work, {}},
        {"+map castle", "", test::realPath(tmp / "here"), {"+map", "castle"}},  // current folder
        {longArg + " \"" + longArg + " y\"",
         test::realPath(tmp / longFolder),
         test::realPath(tmp / longFolder),
         {longArg, longArg + " y"}},
    };
    // Puts the current folder back when the test ends, also after a failed ASSERT. The row with an
    // empty folder relies on the change below, as it expects the program to start in "here".
    const test::CurrentDirectoryGuard restore;
    ASSERT_TRUE(fs::setCurrentDirectory(tmp / "here"));
    for (const auto& c : cases) {
        fs::deleteFile(tools + "/stub-calls.log");
        const std::string tool = test::installStubTool(tools, "tool");
        ShellLauncher launcher(test::batchRunnerPath());
        const LaunchResult result = launcher.open(tool, c.parameters, c.folder);
        ASSERT_TRUE(result.started) << result.error;
        expectNoChildLeft();
        // Builds the line the stub should write, such as ".../here|tool|+map|castle". An argument
        // with spaces stays a single field, so a wrong split shows up as an extra bar.
        std::string expected = c.expectedFolder + "|tool";
        for (const std::string& a : c.args)
            expected += "|" + a;
        EXPECT_EQ(onlyCall(tools), expected) << c.parameters;
    }
}

TEST_F(ShellLauncherStartTest, ChoosesHowToOpenByWhatTheFileIs) {
    // Stays in "bin" through all rows, unlike the helpers. The script rows call it by its full
    // path, so it shows whether a script was really run.
    test::installStubTool(bin, "recorder");
    const struct {
        const char* name;
        const char* file;     // created in tools
        const char* content;  // "stub": a copy of the stub tool
        mode_t mode;
        const char* helper;  // stub put on PATH under this name; "" none
        bool document;       // opened with openDocument(), not open()
        const char* call;    // what the program that started records (in bin or tools)
    } cases[] = {
        {"native program", "game.exe", "stub", 0755, "", false, "{work}|game.exe|-dev|+map|castle"},
        {"script", "run.sh", "#!/bin/sh\nexec {bin}/recorder \"$@\"\n", 0755, "", false,
         "{work}|recorder|-dev|+map|castle"},
        {"Windows program", "game.exe", "MZ\x90", 0644, "wine", false,
         "{work}|wine|{tools}/game.exe|-dev|+map|castle"},
        {"document", "castle.rmf", "rmf", 0644, "xdg-open", false,
         "{work}|xdg-open|{tools}/castle.rmf"},
        {"executable bits on data", "castle.map", "{\n}\n", 0755, "xdg-open", false,
         "{work}|xdg-open|{tools}/castle.map"},
        // A document is never run, whatever it holds.
        {"program as a document", "castle.rmf", "stub", 0755, "xdg-open", true,
         "{work}|xdg-open|{tools}/castle.rmf"},
        {"script as a document", "castle.rmf", "#!/bin/sh\nexec {bin}/recorder \"$@\"\n", 0755,
         "xdg-open", true, "{work}|xdg-open|{tools}/castle.rmf"},
        {"Windows program as a document", "castle.rmf", "MZ\x90", 0755, "xdg-open", true,
         "{work}|xdg-open|{tools}/castle.rmf"},
        {"batch as a document", "castle.bat", "recorder\r\n", 0755, "xdg-open", true,
         "{work}|xdg-open|{tools}/castle.bat"},
    };
    for (const auto& c : cases) {
        // Depending on the row the record appears in "bin" or in "tools", so both logs are
        // cleared.
        for (const char* folder : {bin.c_str(), tools.c_str()}) {
            fs::deleteFile(std::string{folder} + "/stub-calls.log");
        }
        const std::string file = tools + "/" + c.file;
        // File names recur between rows with other contents: game.exe is first a stub and then a
        // file starting with "MZ". Each row must start from a file of its own.
        fs::deleteFile(file);
        if (std::string_view{c.content} == "stub") {
            test::installStubTool(tools, c.file);
        } else {
            // Only the script contents hold a placeholder, {bin}, which has to become a real path
            // before the shell reads it.
            ASSERT_TRUE(fs::writeFileAtomic(file, expand(c.content)));
        }
        ::chmod(file.c_str(), c.mode);
        // Leaves just the helper this row names on PATH; one kept from an earlier row could hide a
        // wrong choice.
        fs::deleteFile(bin + "/wine");
        fs::deleteFile(bin + "/xdg-open");
        if (*c.helper != '\0')
            test::installStubTool(bin, c.helper);

        ShellLauncher launcher(test::batchRunnerPath());
        // openDocument() takes no parameters. The rows opened with open() do pass some, yet a
        // document's expected call holds only the file, so they must be dropped on the way to
        // xdg-open.
        const LaunchResult result = c.document ? launcher.openDocument(file, work)
                                               : launcher.open(file, "-dev +map castle", work);
        ASSERT_TRUE(result.started) << c.name << ": " << result.error;
        expectNoChildLeft();
        // The script row has no helper but still records in "bin", because it hands over to the
        // recorder there.
        const bool recordedInBin = *c.helper != '\0' || std::string_view{c.name} == "script";
        EXPECT_EQ(onlyCall(recordedInBin ? bin : tools), expand(c.call)) << c.name;
    }
}

TEST_F(ShellLauncherStartTest, AFailureToStartIsReportedNotThrown) {
    tmp.write("tools/game.exe", "MZ\x90");
    tmp.write("tools/castle.rmf", "rmf");
    tmp.write("tools/vesk.bat", "ECHO\r\n");
    // The "missing folder" row opens this working stub, so its failure can come only from the
    // folder. "bin" stays empty in this test, which is why neither wine nor xdg-open is found.
    const std::string tool = test::installStubTool(tools, "tool");
    const struct {
        const char* name;
        std::string runner;
        std::string file;
        std::string folder;
        std::string error;
    } cases[] = {
        {"missing file", test::batchRunnerPath(), tools + "/nothing.exe", work,
         "Cannot find file " + tools + "/nothing.exe"},
        {"no file", test::batchRunnerPath(), "", work, "No file to open"},
        {"no wine", test::batchRunnerPath(), tools + "/game.exe", work,
         "wine is needed to run " + tools + "/game.exe"},
        {"no xdg-open", test::batchRunnerPath(), tools + "/castle.rmf", work,
         "Cannot open " + tools + "/castle.rmf: xdg-open is not installed"},
        {"missing folder", test::batchRunnerPath(), tool, tmp / "nowhere",
         "Cannot change to folder " + (tmp / "nowhere") + ": No such file or directory"},
        {"missing runner", tmp / "no/vesk-batch", tools + "/vesk.bat", tools,
         "Cannot find the batch runner " + (tmp / "no/vesk-batch")},
    };
    for (const auto& c : cases) {
        LaunchResult result;
        // The runner's path matters only to the batch row; the missing one must turn into an error
        // text like the others, not an exception.
        EXPECT_NO_THROW(result = ShellLauncher(c.runner).open(c.file, "", c.folder)) << c.name;
        EXPECT_FALSE(result.started) << c.name;
        EXPECT_EQ(result.error, c.error) << c.name;
        expectNoChildLeft();
    }
    // The stub itself could have been started, so an empty record shows that a folder that cannot
    // be entered stops the start, rather than the program running somewhere else.
    EXPECT_TRUE(test::stubCalls(tools).empty());
}

// What is started gets none of our descriptors: not those the launcher opens
// (/dev/null, the log, its pipe), nor one we hold without close-on-exec.
TEST_F(ShellLauncherStartTest, StartedProgramsGetOnlyTheStandardDescriptors) {
    const std::string tool = test::installStubTool(tools, "tool");
    tmp.write("tools/vesk.bat", "ECHO\r\n");
    // Opened without O_CLOEXEC, so it would pass through exec to the program unless the launcher
    // keeps it back.
    const int inherited = ::open(tools.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(inherited, 0);
    ::setenv("VESK_STUB_FDS", (tmp / "fds").c_str(), 1);
    const struct {
        const char* name;
        std::string runner;
        std::string file;
    } cases[] = {
        {"a program", test::batchRunnerPath(), tool},
        // The stub stands in for the batch runner, its output going to the log.
        {"the runner of a detached batch", tool, tools + "/vesk.bat"},
    };
    for (const auto& c : cases) {
        fs::deleteFile(tools + "/stub-calls.log");
        fs::deleteFile(tmp / "fds");
        ShellLauncher launcher(c.runner);
        // Sends the batch row down the detached way, where the launcher opens a log as well; the
        // plain program is not affected.
        launcher.disableTerminal();
        const LaunchResult result = launcher.open(c.file, "", work);
        ASSERT_TRUE(result.started) << c.name << ": " << result.error;
        onlyCall(tools);  // the stub lists its descriptors before it records its run
        std::istringstream list(tmp.read("fds"));
        std::vector<int> fds;
        // Reads numbers until the list ends, where the failed read stops the loop.
        for (int fd = 0; list >> fd;)
            fds.push_back(fd);
        // The order in which the stub lists its descriptors does not matter, only which ones are
        // open. The comparison also fails if one of the three standard ones is missing.
        std::sort(fds.begin(), fds.end());
        EXPECT_EQ(fds, (std::vector<int>{0, 1, 2})) << c.name;
    }
    ::unsetenv("VESK_STUB_FDS");
    ::close(inherited);
}

TEST_F(ShellLauncherStartTest, WithoutATerminalABatchRunsDetachedIntoALog) {
    test::installStubTool(tools, "stub");
    // Two commands, which is the count the log must report. The first is written with .exe but
    // installed as plain "stub", so the runner has to find it without the ending; the second
    // copies the file the stub made into the parent folder, where it is checked as x.bsp.
    tmp.write("tools/vesk.bat", "stub.exe x\r\nCOPY x.bsp ..\r\n");
    enum class Case { NoneOnPath, Disabled, NoDisplay };
    // The order counts: the xterm installed in the second pass stays, and DISPLAY is removed only
    // in the last one. So each pass has a single new reason for having no usable terminal.
    for (const Case c : {Case::NoneOnPath, Case::Disabled, Case::NoDisplay}) {
        fs::deleteFile(tools + "/stub-calls.log");
        // The wait below looks for the summary in this log, and one left from the previous pass
        // would end it at once.
        fs::deleteFile(tools + "/vesk.log");
        fs::deleteFile(tmp / "x.bsp");
        if (c != Case::NoneOnPath)
            test::installStubTool(bin, "xterm");
        if (c == Case::NoDisplay)
            ::unsetenv("DISPLAY");
        ShellLauncher launcher(test::batchRunnerPath());
        if (c == Case::Disabled)
            launcher.disableTerminal();
        const LaunchResult result = launcher.open(tools + "/vesk.bat", "", tools);
        ASSERT_TRUE(result.started) << result.error;
        expectNoChildLeft();
        // open() returns while the batch is still running, so the test waits for the summary with
        // the count of commands.
        ASSERT_TRUE(test::eventually(
            [&] { return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos; }));
        const std::string log = tmp.read("tools/vesk.log");
        EXPECT_NE(log.find("2 command(s), 0 failed."), std::string::npos) << log;
        EXPECT_EQ(test::stubCalls(tools), Args{tools + "|stub|x"});
        EXPECT_EQ(tmp.read("x.bsp"), "bsp by stub\n");
        // xterm is on PATH in the last two passes, so an empty record there shows it was passed
        // over and not merely absent.
        EXPECT_TRUE(test::stubCalls(bin).empty()) << "no terminal was to be started";
    }
}

TEST_F(ShellLauncherStartTest, ABatchRunsInTheTerminalFoundOrChosen) {
    tmp.write("tools/vesk.bat", "ECHO\r\n");
    // What follows the terminal's own option in each row: the runner, -C with the folder to work
    // in, then the batch file.
    const std::string runnerTail = "|{runner}|-C|{tools}|{tools}/vesk.bat";
    const struct {
        const char* name;
        Args onPath;
        const char* terminalVariable;  // "" unset
        const char* chosen;            // "" found at run time
        std::string call;
    } cases[] = {
        {"$TERMINAL first", {"myterm", "xterm"}, "myterm", "", "{tools}|myterm|-e" + runnerTail},
        {"$TERMINAL naming a known one",
         {"gnome-terminal"},
         "gnome-terminal",
         "",
         "{tools}|gnome-terminal|--" + runnerTail},
        {"x-terminal-emulator before the others",
         {"xterm", "x-terminal-emulator"},
         "",
         "",
         "{tools}|x-terminal-emulator|-e" + runnerTail},
        {"a known one", {"xfce4-terminal"}, "", "", "{tools}|xfce4-terminal|-x" + runnerTail},
        {"one taking the command bare", {"kitty"}, "", "", "{tools}|kitty" + runnerTail},
        {"the chosen one wins",
         {"konsole", "myterm"},
         "myterm",
         "konsole",
         "{tools}|konsole|-e" + runnerTail},
    };
    // The option before the command depends on the terminal's name, even when $TERMINAL supplies
    // it: gnome-terminal takes "--", xfce4-terminal "-x", kitty none, and a name such as myterm
    // gets "-e".
    for (const auto& c : cases) {
        fs::deleteFile(bin + "/stub-calls.log");
        // Empties "bin" so that a terminal from an earlier row cannot be found before the one this
        // row expects.
        for (const std::string& name : fs::listFiles(bin, "*"))
            fs::deleteFile(bin + "/" + name);
        for (const std::string& name : c.onPath)
            test::installStubTool(bin, name);
        if (*c.terminalVariable != '\0')
            ::setenv("TERMINAL", c.terminalVariable, 1);
        if (*c.terminalVariable == '\0')
            ::unsetenv("TERMINAL");
        ShellLauncher launcher(test::batchRunnerPath());
        if (*c.chosen != '\0')
            launcher.useTerminal(c.chosen);
        const LaunchResult result = launcher.open(tools + "/vesk.bat", "", tools);
        ASSERT_TRUE(result.started) << c.name << ": " << result.error;
        expectNoChildLeft();
        EXPECT_EQ(onlyCall(bin), expand(c.call)) << c.name;
    }
}

// A compile in a terminal hands the runner the Half-Life folder, as the
// console does, so the tools get it as WADROOT; other batches and a run with
// no folder get no such option.
TEST_F(ShellLauncherStartTest, ABatchRunGetsTheHalfLifeFolderForTheTools) {
    // The folder passed in the first row holds a space and must reach the runner as one argument.
    const std::string runnerHead = "{tools}|xterm|-e|{runner}|-C|{tools}";
    const struct {
        const char* name;
        std::optional<std::string> halfLife;  // nullopt: open(), not openBatch()
        std::string call;
    } cases[] = {
        {"with a folder", "/games/half life",
         runnerHead + "|--half-life|/games/half life|{tools}/vesk.bat"},
        {"without one", "", runnerHead + "|{tools}/vesk.bat"},
        {"opened as any file", std::nullopt, runnerHead + "|{tools}/vesk.bat"},
    };
    tmp.write("tools/vesk.bat", "ECHO\r\n");
    test::installStubTool(bin, "xterm");
    for (const auto& c : cases) {
        fs::deleteFile(bin + "/stub-calls.log");
        ShellLauncher launcher(test::batchRunnerPath());
        // An empty string still goes through openBatch() and must leave the option out, rather
        // than pass it with an empty value.
        const LaunchResult result =
            c.halfLife ? launcher.openBatch(tools + "/vesk.bat", tools, *c.halfLife)
                       : launcher.open(tools + "/vesk.bat", "", tools);
        ASSERT_TRUE(result.started) << c.name << ": " << result.error;
        expectNoChildLeft();
        EXPECT_EQ(onlyCall(bin), expand(c.call)) << c.name;
    }

    // Run for real, detached: the tool sees the folder as WADROOT, and the
    // user's own WADROOT stays.
    tmp.write("tools/vesk.bat", "showroot\r\n");
    // Writes to the current folder, so root.txt appears in "tools" only if the batch runs there.
    // echo is built into the shell, so the narrowed PATH does not matter to the script.
    tmp.write("tools/showroot", "#!/bin/sh\necho \"root=[$WADROOT]\" > root.txt\n");
    ASSERT_EQ(::chmod((tmp / "tools/showroot").c_str(), 0755), 0);
    // SetUp() has unset WADROOT, so the first pass runs without one. The value set in the second
    // stays until TearDown(), so the empty case has to come first.
    for (const char* user : {"", "/mine"}) {
        fs::deleteFile(tools + "/root.txt");
        fs::deleteFile(tools + "/vesk.log");
        if (*user != '\0')
            ::setenv("WADROOT", user, 1);
        ShellLauncher launcher(test::batchRunnerPath());
        launcher.disableTerminal();
        const LaunchResult result = launcher.openBatch(tools + "/vesk.bat", tools, "/games/hl");
        ASSERT_TRUE(result.started) << result.error;
        expectNoChildLeft();
        ASSERT_TRUE(test::eventually(
            [&] { return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos; }));
        // Expects "root=[/games/hl]" in the first pass and "root=[/mine]" in the second.
        EXPECT_EQ(tmp.read("tools/root.txt"),
                  std::string("root=[") + (*user != '\0' ? user : "/games/hl") + "]\n");
    }
}

}  // namespace
}  // namespace vesk::platform
