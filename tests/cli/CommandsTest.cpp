// `vesk compile` and `vesk check` through their entry point, with the real
// batch runner and the stub tools.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CliFixture.h"
#include "history/Repository.h"

namespace vesk::test {
namespace {

// Every path below folder, for "nothing is written".
std::set<std::string> tree(const std::string& folder) {
    std::set<std::string> paths;
    // opendir fails on a plain file, which gives an empty set and so ends the recursion there. The
    // set holds paths without contents: it shows files that appear or vanish, not files that are
    // rewritten.
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            // Following "." or ".." would lead the recursion back to this folder or above it.
            if (name == "." || name == "..")
                continue;
            std::string path = folder;
            path.append("/").append(name);
            paths.insert(path);
            paths.merge(tree(path));
        }
        ::closedir(dir);
    }
    return paths;
}

using CommandsTest = CliFixture;

// An empty code means that the command line did not take the call and the window is to open. That
// is expected for no arguments, for toolkit options such as -platform, and for a bare map name. A
// help option wins even after a command, its map or another option.
TEST_F(CommandsTest, HelpAndVersionPrintAndExitZeroAndAnythingElseOpensTheWindow) {
    struct Case {
        std::vector<std::string> args;
        std::optional<int> code;
        std::string out;
    };
    const Case cases[] = {
        {{"--help"}, 0, "Usage: vesk\n"},
        {{"-h"}, 0, "vesk compile [OPTION]... MAP..."},
        {{"--version"}, 0, "vesk 0."},
        {{"compile", "--help"}, 0, "Usage: vesk\n"},
        {{"check", "castle.map", "-h"}, 0, "Usage: vesk\n"},
        {{"compile", "--json", "--help"}, 0, "Usage: vesk\n"},
        {{}, std::nullopt, ""},
        {{"-platform", "offscreen"}, std::nullopt, ""},
        {{"castle.map"}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, c.code) << ::testing::PrintToString(c.args);
        // An empty expectation needs its own comparison, because find("") succeeds on any text.
        if (c.out.empty())
            EXPECT_EQ(o.out, "");
        else
            EXPECT_NE(o.out.find(c.out), std::string::npos) << o.out;
        EXPECT_EQ(o.err, "");
    }
}

TEST_F(CommandsTest, BadUsageExitsTwoWithItsReasonAndWritesNothing) {
    const std::string castle = map("castle.map");
    tmp.write("prog/good.stg", "");
    // Taken after the map and the settings file are in place, so whatever is added later comes
    // from the runs themselves.
    const std::set<std::string> before = tree(tmp.path());
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    // saveState is not called here, so no tools folder is known in any of these runs. The cases
    // before the last must therefore report their own mistake ahead of the missing folder. The map
    // given twice is spelled in two ways, the second through maps/../maps, so comparing the
    // argument texts would not find it. For --jobs, 0 and 65 lie just outside the range of 1 to
    // 64.
    const Case cases[] = {
        {{"compile"}, "no map given to compile"},
        {{"check"}, "no map given to check"},
        {{"compile", "--bogus", castle}, "unknown option --bogus for compile"},
        {{"check", "--jobs", "2", castle}, "unknown option --jobs for check"},
        {{"check", "--keep-going", castle}, "unknown option --keep-going for check"},
        {{"compile", "missing.map"}, "no map file missing.map"},
        {{"compile", maps}, "no map file " + maps},
        {{"compile", castle, maps + "/../maps/castle.map"}, "is given twice"},
        {{"compile", "--settings", "nothing", castle}, "no stored settings nothing"},
        {{"compile", "--tools", tmp / "none", castle}, "no folder " + tmp / "none"},
        {{"compile", "--bsp", castle, castle}, "no folder " + castle},
        {{"compile", "--jobs", "0", castle}, "--jobs takes a number from 1 to 64, not '0'"},
        {{"compile", "-j", "x", castle}, "not 'x'"},
        {{"compile", "--jobs=65", castle}, "not '65'"},
        {{"compile", "--json=yes", castle}, "option --json takes no value"},
        {{"compile", castle, "--junit"}, "option --junit needs a value"},
        {{"compile", "--junit", tmp / "none/report.xml", castle}, "cannot write the JUnit"},
        {{"--help", "compile"}, "unexpected argument compile"},
        // No tools folder in the state (there is no state file yet).
        {{"compile", castle}, "no tools folder"},
    };
    for (const Case& c : cases) {
        const Outcome o = run(c.args);
        EXPECT_EQ(o.code, 2) << ::testing::PrintToString(c.args);
        // rfind with position 0 matches at the very start or not at all, so nothing may be printed
        // before the program's name.
        EXPECT_EQ(o.err.rfind("vesk: ", 0), 0u) << o.err;
        EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        EXPECT_NE(o.err.find("Try 'vesk --help'"), std::string::npos) << o.err;
        EXPECT_EQ(o.out, "");
    }
    // One comparison after the loop covers all the cases, as none of them may leave a file behind,
    // not even the one that names a report.
    EXPECT_EQ(tree(tmp.path()), before);
}

TEST_F(CommandsTest, CompileRunsEachStepPrintsItAndRecordsTheRun) {
    saveState([](FakeForm& f) { f.setChecked(controls::btnFast, true); });
    const std::string castle = map("castle.map");
    const Outcome o = run({"compile", castle});
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // COPY is listed twice because the run has two copy steps. The first copies something, and the
    // second finds nothing, as a sealed map leaves no point file. With the four tools that makes
    // the six steps counted in the history below.
    for (const char* line : {"castle.map: qcsg.exe done in ", "castle.map: qbsp2.exe done in ",
                             "castle.map: vis.exe done in ", "castle.map: qrad.exe done in ",
                             "castle.map: COPY done in ", "castle.map: COPY nothing to copy",
                             "castle.map: Succeeded in "})
        EXPECT_NE(o.out.find(line), std::string::npos) << line << "\n" << o.out;
    EXPECT_TRUE(tmp.exists("hl/maps/castle.bsp"));
    EXPECT_NE(tmp.read("maps/castle.vesk.log").find("vis"), std::string::npos);
    // The batch of a command line run lies beside the map as castle.vesk.bat, and the vesk.bat in
    // the tools folder is not written.
    EXPECT_FALSE(tmp.exists("tools/vesk.bat"));

    // Opens the history from the program's folder after the run has returned, so it reads what was
    // stored and shares no object with the run.
    history::Repository history(prog);
    const auto runs = history.list();
    // Must stop the test when it fails, because the lines below index runs[0].
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].map, castle);
    EXPECT_EQ(runs[0].outcome, history::Outcome::Success);
    const auto recorded = history.get(runs[0].id);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->batch, tmp.read("maps/castle.vesk.bat"));
    EXPECT_EQ(recorded->steps.size(), 6u);
    // The log kept is the run's log file, whole.
    EXPECT_EQ(history.log(runs[0].id), tmp.read("maps/castle.vesk.log"));
}

// The tools get the Half-Life folder as WADROOT, as in the window's runs,
// unless the user set one.
TEST_F(CommandsTest, TheToolsGetTheHalfLifeFolderAsWadRootUnlessTheUserSetOne) {
    const std::string halfLife = realPath(tmp / "hl");
    saveState([&](FakeForm& f) { f.setText(controls::edHalfLife, halfLife + "/hl.exe"); });
    // Replaces the CSG stub by a script that writes down the WADROOT it sees. Its relative file
    // name also shows the working folder: the result is looked for in tools/, so the tools have to
    // run there.
    tmp.write("tools/qcsg", "#!/bin/sh\necho \"root=[$WADROOT]\" > wadroot.txt\n");
    // Without the execute bit the script could not be started as a tool.
    ASSERT_EQ(::chmod((tools + "/qcsg").c_str(), 0755), 0);
    const std::string castle = map("castle.map");
    ::unsetenv("WADROOT");
    // The exit code is not looked at, because the test is about the file that the script leaves.
    // The form holds the path of hl.exe, and the variable must hold the folder around it.
    run({"compile", "--keep-going", castle});
    EXPECT_EQ(tmp.read("tools/wadroot.txt"), "root=[" + halfLife + "]\n");
    {
        // The user's own value has to reach the tool unchanged, although the saved state still
        // names a Half-Life folder. The script overwrites wadroot.txt, so the file shows the
        // second run.
        const ScopedEnv own{{"WADROOT", "/mine"}};
        run({"compile", "--keep-going", castle});
        EXPECT_EQ(tmp.read("tools/wadroot.txt"), "root=[/mine]\n");
    }
}

// Runs the same map under different stub behaviour and compares the exit code, the result and the
// six step states. A failed tool or a leak gives exit code 1 with or without --keep-going. That
// option changes just the later steps: they run instead of being skipped, and the final result
// stays "failed" or "leak".
TEST_F(CommandsTest, TheConsoleRulesDecideEachMapsResult) {
    saveState();
    const std::string castle = map("castle.map");
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> env;
        std::vector<std::string> options;
        int code;
        std::string result;
        std::string states;  // each step's state, in order
    };
    const Case cases[] = {
        {"success: a sealed map leaves no point file",
         {},
         {},
         0,
         "success",
         "done done done done done nothing to copy"},
        {"failed tool",
         {{"VESK_STUB_EXIT_vis", "1"}},
         {},
         1,
         "failed",
         "done done failed skipped skipped skipped"},
        {"failed tool, keep going",
         {{"VESK_STUB_EXIT_vis", "1"}},
         {"--keep-going"},
         1,
         "failed",
         "done done failed done done nothing to copy"},
        {"leak",
         {{"VESK_STUB_MODE_qbsp2", "leak"}},
         {},
         1,
         "leak",
         "done leak skipped skipped skipped skipped"},
        {"leak, keep going",
         {{"VESK_STUB_MODE_qbsp2", "leak"}},
         {"--keep-going"},
         1,
         "leak",
         "done leak done done done nothing to copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on a map without the files an earlier one left.
        for (const char* ext : {".bsp", ".pts", ".err"})
            std::remove((maps + "/castle" + ext).c_str());
        // Lives for one pass of the loop, so the variables of a case go with it.
        ScopedEnv scoped{};
        for (const auto& [key, value] : c.env) {
            ::setenv(key.c_str(), value.c_str(), 1);
            // setenv is called directly here, so the key has to be entered by hand for the scope
            // to know of it.
            scoped.keys.push_back(key);
        }
        std::vector<std::string> args{"compile", "--json"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(castle);
        const Outcome o = run(args);
        EXPECT_EQ(o.code, c.code) << o.out << o.err;
        EXPECT_NE(o.out.find(R"("result": ")" + c.result + '"'), std::string::npos) << o.out;
        std::string states;
        const std::string state = R"("state": ")";
        // Collects the value after each "state": marker, up to the next quote, and joins the
        // values with blanks. Two steps with the states done and leak give "done leak". The search
        // goes on one character past the last match, which keeps it from finding the same marker
        // again.
        for (size_t at = o.out.find(state); at != std::string::npos;
             at = o.out.find(state, at + 1)) {
            const size_t start = at + state.size();
            states +=
                (states.empty() ? "" : " ") + o.out.substr(start, o.out.find('"', start) - start);
        }
        EXPECT_EQ(states, c.states) << o.out;
        // The progress lines of a plain run begin with the map's name and a colon. One of them in
        // this output would spoil it for a JSON parser.
        EXPECT_EQ(o.out.find("castle.map: "), std::string::npos) << "--json prints only JSON";
    }
}

// The two maps must overlap in time and still not mix. Each batch and each log names its own map
// and not the other, and both runs end up in the one history.
TEST_F(CommandsTest, JobsRunMapsSideBySideEachWithItsOwnBatchAndOutput) {
    saveState();
    tmp.mkdir("meet");
    // Each map's CSG waits until the other's has started too: the compile
    // ends only when the two overlap.
    ScopedEnv meet{{"VESK_STUB_MEET_qcsg", tmp / "meet" + ":2"}};
    const std::string castle = map("castle.map");
    const std::string tower = map("tower.map");
    const Outcome o = run({"compile", "--jobs", "2", castle, tower});
    ASSERT_EQ(o.code, 0) << o.out << o.err;
    // Goes through the pair in both directions, so a mix-up is found whichever of the two files it
    // lands in.
    for (const auto& [own, other] : {std::pair{"castle", "tower"}, std::pair{"tower", "castle"}}) {
        const std::string batch = tmp.read("maps/" + std::string{own} + ".vesk.bat");
        const std::string log = tmp.read("maps/" + std::string{own} + ".vesk.log");
        EXPECT_NE(batch.find(maps + "/" + own), std::string::npos) << batch;
        EXPECT_EQ(batch.find(other), std::string::npos) << batch;
        EXPECT_NE(log.find(maps + "/" + own), std::string::npos) << log;
        EXPECT_EQ(log.find(other), std::string::npos) << log;
    }
    // A batch in the shared tools folder would be common to both runs, and one could overwrite it
    // while the other still needs it.
    EXPECT_FALSE(tmp.exists("tools/vesk.bat"));
    EXPECT_EQ(history::Repository(prog).count(), 2u);
}

TEST_F(CommandsTest, CheckPrintsTheReportAndExitsOneOnProblems) {
    // The window's WAD list names a file that does not exist, and so does the wad key of
    // textured.map. The map from map() has no wad key, so it must pass under the same saved state.
    saveState([](FakeForm& f) { f.setItems(controls::listWAD, {"/nowhere/halflife.wad"}); });
    tmp.write("maps/textured.map",
              "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\nowhere\\halflife.wad\"\n}\n");
    const std::string castle = map("castle.map");
    const Outcome clean = run({"check", castle});
    // Exit code 1 stands for problems found in the map, as opposed to 2 for a wrong command line.
    // The clean run prints text and this one JSON, so both forms of the report are covered.
    const Outcome bad = run({"check", "--json", maps + "/textured.map"});
    EXPECT_EQ(clean.code, 0) << clean.out << clean.err;
    EXPECT_NE(clean.out.find("Checking " + castle), std::string::npos) << clean.out;
    EXPECT_NE(clean.out.find("castle.map: No problems"), std::string::npos) << clean.out;
    EXPECT_EQ(bad.code, 1) << bad.out << bad.err;
    EXPECT_NE(bad.out.find("\"result\": \"problems\""), std::string::npos) << bad.out;
    EXPECT_NE(bad.out.find("halflife.wad"), std::string::npos) << bad.out;
}

}  // namespace
}  // namespace vesk::test
