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

std::string brushWith(const std::vector<std::string>& textures) {
    std::string text = "{\n";
    for (const std::string& texture : textures)
        text += "( 0 0 0 ) ( 0 1 0 ) ( 1 0 0 ) " + texture + " 0 0 0 1 1\n";
    return text + "}\n";
}

// A sandbox where everything a compile needs is in place.
class PreFlight : public ::testing::Test {
protected:
    PreFlight() {
        tmp.write("hl/hl_linux", "");
        tmp.write("hl/valve/halflife.wad", wadBytes({"BRICK"}));
        tmp.mkdir("hl/valve/maps");
        tmp.mkdir("tools");
        writeMap({"BRICK"});
        settings.mapFile = tmp / "maps/castle.map";
        settings.bspFolder = tmp / "hl/valve/maps";
        settings.toolsFolder = tmp / "tools";
        settings.halfLifeProgram = tmp / "hl/hl_linux";
    }

    void writeMap(const std::vector<std::string>& textures) {
        tmp.write(
            "maps/castle.map",
            "{\n\"classname\" \"worldspawn\"\n\"wad\" \"\\half-life\\valve\\halflife.wad\"\n" +
                brushWith(textures) + "}\n");
    }

    TempDir tmp;
    CheckSettings settings;
};

TEST_F(PreFlight, NothingToSayWhenAllIsInPlace) {
    const CheckResult result = runChecks(settings);
    EXPECT_EQ(result.problems, Lines{});
    EXPECT_NE(
        result.report.find("\\half-life\\valve\\halflife.wad: " + (tmp / "hl/valve/halflife.wad") +
                           " (in the Half-Life folder, 1 textures)"),
        std::string::npos)
        << result.report;
    EXPECT_NE(result.report.find("No problems found."), std::string::npos);
}

TEST_F(PreFlight, ListsEachMissingThing) {
    struct Case {
        void (*change)(CheckSettings&, const TempDir&);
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
        {[](CheckSettings& s, const TempDir&) { s.toolsFolder.clear(); },
         "No tools folder is chosen."},
        {[](CheckSettings& s, const TempDir& t) { s.toolsFolder = t / "toolz"; },
         "The tools folder <tmp>/toolz does not exist."},
        {[](CheckSettings& s, const TempDir& t) { s.mapFile = t / "hl/valve/halflife.wad"; },
         "The map <tmp>/hl/valve/halflife.wad cannot be read: line 1: expected '{' to start an "
         "entity, found 'WAD3"},
    };
    for (const Case& c : cases) {
        CheckSettings changed = settings;
        c.change(changed, tmp);
        std::string expected = c.problem;
        if (const auto at = expected.find("<tmp>"); at != std::string::npos)
            expected.replace(at, 5, tmp.path());
        SCOPED_TRACE(expected);
        const Lines problems = runChecks(changed).problems;
        EXPECT_EQ(problems.size(), c.count) << testing::PrintToString(problems);
        EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [&](const std::string& p) {
            return p.substr(0, expected.size()) == expected;
        })) << testing::PrintToString(problems);
    }
}

// With more than a few of one kind, the list stays short and counts the rest.
TEST_F(PreFlight, MissingWadsAndTexturesAreListedShortAndInFull) {
    std::vector<std::string> textures{"BRICK"};
    for (int i = 0; i < 12; ++i)
        textures.push_back("lost" + std::string(1, static_cast<char>('a' + i)));
    textures.emplace_back("losta");
    writeMap(textures);
    settings.halfLifeProgram.clear();  // no Half-Life folder: the WAD is not found
    const CheckResult result = runChecks(settings);
    ASSERT_EQ(result.problems.size(), 12u) << testing::PrintToString(result.problems);
    EXPECT_EQ(result.problems[0], "WAD not found: \\half-life\\valve\\halflife.wad");
    EXPECT_EQ(result.problems[1], "Texture BRICK is in no WAD (1 face).");
    EXPECT_EQ(result.problems[2], "Texture losta is in no WAD (2 faces).");
    EXPECT_EQ(result.problems[11], "... and 3 more textures in no WAD.");
    EXPECT_NE(result.report.find("  lostl (1 face)\n"), std::string::npos) << result.report;
}

TEST_F(PreFlight, TheToolSourcesAreJoinedWhenSet) {
    CheckSources sources;
    sources.toolProblems = [] { return Lines{"The BSP tool rejects -fast."}; };
    sources.toolReport = [] { return std::string("  qcsg: found"); };
    const CheckResult result = runChecks(settings, sources);
    EXPECT_EQ(result.problems, Lines{"The BSP tool rejects -fast."});
    EXPECT_NE(result.report.find("Tools\n  qcsg: found\n"), std::string::npos) << result.report;
    EXPECT_EQ(runChecks(settings).report.find("Tools\n"), std::string::npos);
}

TEST_F(PreFlight, AToolsFolderThatCannotBeWrittenIsAProblem) {
    ASSERT_EQ(::chmod(tmp.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod((tmp / "tools").c_str(), 0555), 0);
    const auto said = asOrdinaryUser([&] {
        const Lines problems = runChecks(settings).problems;
        return problems == Lines{"The tools folder " + (tmp / "tools") + " is not writable."};
    });
    ::chmod((tmp / "tools").c_str(), 0755);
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
