/*
 * Runs the checks made before a compile on a sandbox folder and compares the problems, the report
 * and the dialog lines they give. The fixture sets up a state without problems; a test then spoils
 * a setting, the map or a file and calls runChecks again. CheckSources adds what the tool checks
 * have to say, and dialogLines shortens a result for display. The last test goes one step back and
 * checks how the settings are read from the form's controls.
 */
#include <sys/stat.h>

#include <algorithm>

#include <gtest/gtest.h>

#include "FakeSession.h"
#include "OrdinaryUser.h"
#include "TempDir.h"
#include "WadBytes.h"
#include "checks/PreFlight.h"

namespace vesk::test {
namespace {

using namespace checks;
using Lines = std::vector<std::string>;

// One face for each name, so a name given twice counts as two faces.
std::string brushWith(const std::vector<std::string>& textures) {
    std::string text = "{\n";
    for (const std::string& texture : textures)
        text += "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) " + texture + " 0 0 0 1 1\n";
    return text + "}\n";
}

// A sandbox where everything a compile needs is in place.
class PreFlight : public ::testing::Test {
protected:
    // The tests rely on this state giving no problems at all: whatever runChecks reports later
    // comes from what the test changed.
    PreFlight() {
        tmp.write("hl/hl_linux", "");
        tmp.write("hl/valve/halflife.wad", wadBytes({"BRICK"}));
        tmp.mkdir("hl/valve/maps");
        tmp.mkdir("tools");
        writeMap({"BRICK"});
        settings.mapFile = tmp / "maps/castle.map";
        settings.bspFolder = tmp / "hl/valve/maps";
        settings.toolsFolder = tmp / "tools";
        // The folder of this program is taken as the Half-Life folder, here hl.
        settings.halfLifeProgram = tmp / "hl/hl_linux";
        // Keeps programs installed on the machine that runs the tests out of the results.
        settings.searchPath = "/nonexistent";
    }

    // The default key is a rooted path that is not in the sandbox as written; it opens only when
    // its last parts, valve/halflife.wad, are looked up under a WADROOT such as hl. Each call
    // replaces castle.map.
    void writeMap(const std::vector<std::string>& textures,
                  const std::string& key = "/Steam/steamapps/common/Half-Life/valve/halflife.wad") {
        tmp.write("maps/castle.map", "{\n\"classname\" \"worldspawn\"\n\"wad\" \"" + key + "\"\n" +
                                         brushWith(textures) + "}\n");
    }

    TempDir tmp;
    CheckSettings settings;
};

// With the Half-Life folder set and WADROOT unset, the runner gives the
// tools WADROOT, through which hlcsg opens the map's rooted key.
TEST_F(PreFlight, NothingToSayWhenAllIsInPlace) {
    const CheckResult result = runChecks(settings);
    EXPECT_EQ(result.problems, Lines{});
    EXPECT_NE(result.report.find("/Steam/steamapps/common/Half-Life/valve/halflife.wad: " +
                                 (tmp / "hl/valve/halflife.wad") + ", through WADROOT, 1 of 1"),
              std::string::npos)
        << result.report;
    EXPECT_NE(result.report.find("No problems found."), std::string::npos);
    // Asserted first, because the lines below index into the sections.
    ASSERT_EQ(result.sections.size(), 4u);
    EXPECT_EQ(result.sections[1].title, "WADs");
    EXPECT_EQ(result.sections[1].rows.at(0).at(2), "through WADROOT");
    // The row names the WAD as the map's key writes it, not by the path that was opened.
    EXPECT_EQ(result.sections[2].rows.at(0),
              (Lines{"BRICK", "1", "/Steam/steamapps/common/Half-Life/valve/halflife.wad"}));
}

// The user's own WADROOT wins over the Half-Life folder, even a wrong one.
TEST_F(PreFlight, TheUsersWadRootIsTheOneTheToolsGet) {
    // This folder is never created, so the key opens nowhere. The file under hl is still found by
    // the looser search, which is why the problem can say what to write instead.
    settings.wadRoot = tmp / "elsewhere";
    EXPECT_EQ(wadRootForTools(settings), tmp / "elsewhere");
    EXPECT_EQ(runChecks(settings).problems.front(),
              "hlcsg cannot open the WAD /Steam/steamapps/common/Half-Life/valve/halflife.wad: it "
              "is at " +
                  (tmp / "hl/valve/halflife.wad") + "; write " + (tmp / "hl/valve/halflife.wad") +
                  " in the map's \"wad\" key instead.");
    // With neither a WADROOT of the user nor a Half-Life program there is nothing to derive one
    // from, and the result is empty.
    settings.wadRoot.reset();
    settings.halfLifeProgram.clear();
    EXPECT_EQ(wadRootForTools(settings), "");
}

// A map whose compile parameters name a wad configuration is checked
// against the WADs of that configuration, beside the hlcsg program.
TEST_F(PreFlight, TheWadConfigurationTakesThePlaceOfTheWadKey) {
    // The "wad" key names a file that does not exist, so an empty problem list shows that the key
    // was not used. The "hlcsg" key is there because a compile parameters entity without it counts
    // as turning hlcsg off.
    tmp.write("maps/castle.map",
              "{\n\"classname\" \"worldspawn\"\n\"wad\" \"gone.wad\"\n" + brushWith({"BRICK"}) +
                  "}\n{\n\"classname\" \"info_compile_parameters\"\n\"hlcsg\" \"1\"\n"
                  "\"wadconfig\" \"mine\"\n}\n");
    // The map gives no "wadcfgfile", so the name wad.cfg in the tools folder is the one looked
    // for.
    tmp.write("tools/wad.cfg", "mine { \"" + (tmp / "hl/valve/halflife.wad") + "\" }\n");
    CheckResult result = runChecks(settings);
    EXPECT_EQ(result.problems, Lines{});
    EXPECT_NE(
        result.report.find("its WADs come from the wad configuration " + (tmp / "tools/wad.cfg")),
        std::string::npos)
        << result.report;

    // The file is there but lacks the group the map asks for, which is reported as a problem of
    // its own.
    tmp.write("tools/wad.cfg", "other { x.wad }\n");
    result = runChecks(settings);
    EXPECT_EQ(result.problems, Lines{"The wad configuration wad.cfg has no group \"mine\"."});
}

TEST_F(PreFlight, ListsEachMissingThing) {
    struct Case {
        // A plain function pointer, so the lambdas cannot capture and get the settings and the
        // sandbox as arguments.
        void (*change)(CheckSettings&, const TempDir&);
        // The start of the expected problem, with <tmp> for the sandbox folder, whose path is
        // known only at run time.
        std::string problem;
        std::size_t count = 1;  // problems in all
    };
    const Case cases[] = {
        {[](CheckSettings& s, const TempDir&) { s.mapFile.clear(); }, "No map file is chosen."},
        {[](CheckSettings& s, const TempDir& t) { s.mapFile = t / "maps/none.map"; },
         "The map file <tmp>/maps/none.map does not exist."},
        {[](CheckSettings& s, const TempDir& t) { s.bspFolder = t / "hl/valve/mapz"; },
         "The BSP folder <tmp>/hl/valve/mapz does not exist."},
        {[](CheckSettings& s, const TempDir& t) { s.halfLifeProgram = t / "gone/hl_linux"; },
         "The Half-Life folder <tmp>/gone does not exist.", 3},  // and its WAD and texture
        {[](CheckSettings& s, const TempDir&) { s.wadList = {"xenon.wad"}; },
         "-wadinclude xenon.wad matches no WAD of the map.", 1},
        {[](CheckSettings& s, const TempDir&) {
             // HalfLife.wad matches the map's halflife.wad whatever the letter case, so just the
             // second entry is a problem.
             s.wadList = {"HalfLife.wad", "xeno.wad"};
             s.wadListIncluded = true;
         },
         "-wadinclude xeno.wad matches no WAD of the map.", 1},
        {[](CheckSettings& s, const TempDir&) { s.toolsFolder.clear(); },
         "No tools folder is chosen."},
        {[](CheckSettings& s, const TempDir& t) { s.toolsFolder = t / "toolz"; },
         "The tools folder <tmp>/toolz does not exist."},
        {[](CheckSettings& s, const TempDir& t) { s.mapFile = t / "hl/valve/halflife.wad"; },
         "The map <tmp>/hl/valve/halflife.wad cannot be read: line 1: expected '{' to start an "
         "entity, found 'WAD3"},
    };
    for (const Case& c : cases) {
        // A fresh copy for each case, so that no change carries over to the next.
        CheckSettings changed = settings;
        c.change(changed, tmp);
        std::string expected = c.problem;
        if (const auto at = expected.find("<tmp>"); at != std::string::npos)
            expected.replace(at, 5, tmp.path());
        SCOPED_TRACE(expected);
        const Lines problems = runChecks(changed).problems;
        // Without WAD inclusion the WAD list is not on the CSG line at all.
        if (changed.wadList == Lines{"xenon.wad"}) {
            // This case runs twice: first with inclusion off, where the unmatched entry must not
            // matter, then with it on for the checks below.
            EXPECT_EQ(problems, Lines{});
            changed.wadListIncluded = true;
        }
        // The count shows that one missing thing does not bring further problems with it, except
        // where the table says so.
        EXPECT_EQ(runChecks(changed).problems.size(), c.count) << testing::PrintToString(problems);
        const Lines found = runChecks(changed).problems;
        // The position in the list does not matter here, and the comparison stops at the end of
        // the expected text; the WAD read as a map, for one, has more after "WAD3".
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& p) {
            return p.substr(0, expected.size()) == expected;
        })) << testing::PrintToString(found);
    }
}

// What stops the compile comes first; then textures, most faces first, and
// the dialog shows the ten heaviest with the totals.
TEST_F(PreFlight, TheDialogPutsWhatStopsTheCompileFirstAndTexturesByWeight) {
    // NULL and AAATRIGGER are in no WAD of the sandbox, yet they must not be counted as missing.
    std::vector<std::string> textures{"BRICK", "NULL", "AAATRIGGER"};
    for (int i = 0; i < 12; ++i)
        textures.push_back("lost" + std::string(1, static_cast<char>('a' + i)));
    for (int i = 0; i < 1500; ++i)
        textures.emplace_back("ROCK_10");
    // A second face for lostl, at the very end of the map, lifts it above the other lost textures.
    textures.emplace_back("lostl");
    writeMap(textures, "/Steam/valve/halflife.wad;gone.wad");
    CheckSources sources;
    // Stands in for the check of the tools; its line must come ahead of the WADs and textures.
    sources.toolProblems = [] {
        return Lines{"The CSG tool qcsg.exe is not in the tools folder."};
    };
    const CheckResult result = runChecks(settings, sources);
    // One tool problem, one WAD and 13 textures: ROCK_10 and the twelve from losta to lostl.
    ASSERT_EQ(result.problems.size(), 15u) << testing::PrintToString(result.problems);
    EXPECT_EQ(result.problems[0], "The CSG tool qcsg.exe is not in the tools folder.");
    EXPECT_EQ(result.problems[1], "hlcsg cannot open the WAD gone.wad.");
    EXPECT_EQ(result.problems[2], "Texture ROCK_10 is in no WAD that hlcsg opens (1,500 faces).");
    EXPECT_EQ(result.problems[3], "Texture lostl is in no WAD that hlcsg opens (2 faces).");
    EXPECT_EQ(result.problems[4], "Texture losta is in no WAD that hlcsg opens (1 face).");
    EXPECT_EQ(result.missingTextures, 13u);
    // 1,500 faces of ROCK_10, 12 from the loop and the extra one of lostl.
    EXPECT_EQ(result.missingFaces, 1513u);

    // The limit counts textures only. The tool and WAD problems are shown in full, then 3
    // textures, a line for the other 10 and a line with the totals.
    const Lines lines = dialogLines(result, 3);
    EXPECT_EQ(lines,
              (Lines{result.problems[0], result.problems[1], result.problems[2], result.problems[3],
                     result.problems[4], "... and 10 more textures in no WAD.",
                     "13 textures on 1,513 faces in no WAD that hlcsg opens."}));
    // Without a limit ten textures are shown: 2 other problems, 10 textures and the 2 closing
    // lines.
    EXPECT_EQ(dialogLines(result).size(), 2u + 10u + 2u);
    // The report still lists a texture with a single face. It counts 1 WAD, as gone.wad was not
    // opened.
    EXPECT_NE(result.report.find("  lostk: 1, in none of the 1 WAD hlcsg opens\n"),
              std::string::npos)
        << result.report;
}

TEST(PreFlightText, CountsGetThousandsSeparators) {
    // 999 and 1000 lie on either side of the first comma, and the last number needs two.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"}, {999, "999"}, {1000, "1,000"}, {10397, "10,397"}, {1234567, "1,234,567"}};
    for (const auto& [count, text] : cases)
        EXPECT_EQ(withThousands(count), text);
}

TEST_F(PreFlight, TheToolSourcesAreJoinedWhenSet) {
    CheckSources sources;
    sources.toolProblems = [] { return Lines{"The BSP tool rejects -fast."}; };
    sources.toolReport = [] { return std::string("  qcsg: found"); };
    const CheckResult result = runChecks(settings, sources);
    EXPECT_EQ(result.problems, Lines{"The BSP tool rejects -fast."});
    EXPECT_NE(result.report.find("Tools\n  qcsg: found\n"), std::string::npos) << result.report;
    // Without sources the section stays in the report and says none.
    EXPECT_NE(runChecks(settings).report.find("Tools\n  none\n"), std::string::npos);
}

TEST_F(PreFlight, AToolsFolderThatCannotBeWrittenIsAProblem) {
    // Lets the ordinary user pass through the sandbox folder to reach the tools folder.
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    // Takes the write permission from everyone, the owner included. Root may write regardless of
    // these bits, so the check has to run as an ordinary user.
    ASSERT_EQ(::chmod((tmp / "tools").c_str(), 0555), 0);
    // The comparison is made inside the call and just its outcome comes back; the result is empty
    // when the user could not be changed.
    const auto said = asOrdinaryUser([&] {
        const Lines problems = runChecks(settings).problems;
        return problems == Lines{"The tools folder " + (tmp / "tools") + " is not writable."};
    });
    ::chmod((tmp / "tools").c_str(), 0755);
    // The skip returns from the test, so the permissions are restored before it; otherwise the
    // tools folder would stay read-only.
    if (!said)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_TRUE(*said);
}

TEST(PreFlightSettings, TheWadListCountsWhenTheCsgLineCarriesIt) {
    FakeSession fake;
    fake.form.setText(controls::edMAP, "/maps/castle.map");
    fake.form.setItems(controls::listWAD, {"/wads/a.wad"});
    EXPECT_EQ(checkSettings(fake.session).mapFile, "/maps/castle.map");
    EXPECT_EQ(checkSettings(fake.session).wadList, Lines{"/wads/a.wad"});
    // The last value is the expected one: the list is included when all three buttons are down,
    // and each further row lifts one of them.
    const bool cases[][4] = {
        // CSG down, ZHLT, inclusion checked: included
        {true, true, true, true},
        {false, true, true, false},
        {true, false, true, false},
        {true, true, false, false},
    };
    for (const auto& c : cases) {
        fake.form.setChecked(controls::btnQCSG, c[0]);
        fake.form.setChecked(controls::btnZHLT, c[1]);
        fake.form.setChecked(controls::btnQCSGWadinclude, c[2]);
        EXPECT_EQ(checkSettings(fake.session).wadListIncluded, c[3]);
    }
}

}  // namespace
}  // namespace vesk::test
