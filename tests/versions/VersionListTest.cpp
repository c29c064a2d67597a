/*
 * Checks how stored versions are named and listed, how the version control switch drives the
 * controls and the timer, and how the editor file beside a map is found. RefreshVersionList takes
 * the map from edMAP, fills session.vc and rebuilds listFile, so the tests set up files and form
 * first, call it, then read both results. ApplyVcState and btnVCClick act on controls and timer
 * and leave the list as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "VersionFixture.h"
#include "platform/FileSystem.h"

namespace vesk::test {
namespace {

using namespace versions;

TEST(VersionStore, NamesVersionsWithThreeDigitsInTheMapsFolder) {
    // The path rules are passed in, so backslash paths can be checked on a host that uses slashes.
    // The map name appears twice in the result, as the folder and as the start of the file name.
    const VersionStore store(platform::PathRules::windows(), "D:\\tools\\", "castle");
    EXPECT_EQ(store.mapFile(7), "D:\\tools\\vc\\castle\\castle007.map");
    EXPECT_EQ(store.editorFile(7), "D:\\tools\\vc\\castle\\castle007.rmf");
    const std::pair<int, const char*> numbers[] = {{1, "001"}, {42, "042"}, {999, "999"}};
    for (const auto& [n, text] : numbers)
        EXPECT_EQ(VersionStore::numberText(n), text);
    EXPECT_EQ(store.versionName(42), "castle042");
}

using VersionList = VersionFixture;

TEST_F(VersionList, NoMapLeavesAnEmptyListAndEmptyValues) {
    // A folder with a map's name exists on disk but must count as no map, just like an empty or
    // missing path.
    tmp.mkdir("maps/folder.map");
    const std::string cases[] = {"", mapPath("missing.map"), mapPath("folder.map")};
    for (const auto& edMap : cases) {
        SCOPED_TRACE(edMap);
        // Stale values are planted in the list, the selection and session.vc, so a refresh that
        // merely returned early would fail. The number 7, for example, has to fall back to 1.
        form.setItems(controls::listFile, {"castle001"});
        form.setItemIndex(controls::listFile, 0);
        session.vc = {"old.map", "/old/", "old", 7, 99};
        form.setText(controls::edMAP, edMap);
        RefreshVersionList(session);
        EXPECT_TRUE(list().empty());
        EXPECT_EQ(form.itemIndex(controls::listFile), -1);
        EXPECT_EQ(session.vc.mapFile, "");
        EXPECT_EQ(session.vc.mapDir, "");
        EXPECT_EQ(session.vc.mapName, "");
        EXPECT_EQ(session.vc.nextNumber, 1);
        EXPECT_EQ(session.vc.mapAge, 0);
        // Zero is the stamp for "no map", which is why a real file must have a stamp above it.
        EXPECT_EQ(MapFileAge(session), 0);
    }
}

// The next number is the highest found plus one, capped at 999: {1, 2, 5} gives 6 and {999} stays
// at 999. Probing runs over exact names from 001 up, so 000, the four-digit 0004 and, where file
// names are case-sensitive, Castle005 are not seen.
TEST_F(VersionList, ListsVersionsHighestFirstByProbingTheirNames) {
    const struct {
        const char* name;
        std::vector<std::string> files;  // in the version folder; none: no folder
        Names expected;
        int nextNumber;
    } cases[] = {
        {"no version folder", {}, {}, 1},
        {"gaps stay",
         {"castle001.map", "castle002.map", "castle005.map"},
         {"castle005", "castle002", "castle001"},
         6},
        {"999 is the last", {"castle999.map"}, {"castle999"}, 999},
        {".rmf alone is no version",
         {"castle001.map", "castle001.rmf", "castle007.rmf"},
         {"castle001"},
         2},
        {"other names unseen",
         {"castle000.map", "castle0004.map", "notes.txt", "castle003.map", "Castle005.map"},
         {"castle003"},
         4},
    };
    writeMap("castle.map", "map");
    useMap();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(tmp / "prog/vc/castle");
        for (const auto& file : c.files)
            storeFile(file);
        // The old row and its selection must be replaced, not added to.
        form.setItems(controls::listFile, {"stale"});
        form.setItemIndex(controls::listFile, 0);
        RefreshVersionList(session);
        EXPECT_EQ(list(), c.expected);
        EXPECT_EQ(form.itemIndex(controls::listFile), -1);
        EXPECT_EQ(session.vc.nextNumber, c.nextNumber);
        EXPECT_EQ(session.vc.mapFile, mapPath());
        // The folder keeps its trailing slash, so a file name can be appended directly.
        EXPECT_EQ(session.vc.mapDir, tmp / "maps/");
        EXPECT_EQ(session.vc.mapName, "castle");
        EXPECT_EQ(session.vc.mapAge, MapFileAge(session));
        EXPECT_GT(session.vc.mapAge, 0);
    }
}

TEST_F(VersionList, StampsOrderAtFullResolutionAndNoDateReadsAsMissing) {
    // Ascending moments: the epoch itself, two writes a nanosecond apart,
    // and dates past 2043 (whose packed 32-bit stamps would turn negative).
    const std::pair<std::int64_t, long> moments[] = {
        {0, 0},
        {kBaseSeconds, 0},
        {kBaseSeconds, 1},
        {kBaseSeconds + 1, 0},
        {2'524'608'000, 0},  // 2050
        {7'258'118'400, 0},  // 2200
    };
    useMap();
    // Starting from 0 makes the first row demand a stamp above zero for a file dated at the epoch,
    // so plain Unix seconds would not pass. The rows must stay ascending, as each is compared with
    // the one before.
    std::int64_t previous = 0;
    for (const auto& [seconds, nanoseconds] : moments) {
        SCOPED_TRACE(seconds);
        // Two rows differ by a single nanosecond. A stamp cut to whole seconds would make them
        // equal and fail the strict comparison.
        writeMap("castle.map", "map", seconds, nanoseconds);
        const std::int64_t age = MapFileAge(session);
        EXPECT_GT(age, previous);
        previous = age;
        // A filled mapName shows that the refresh accepted the file whatever its date, the epoch
        // included.
        RefreshVersionList(session);
        EXPECT_EQ(session.vc.mapName, "castle");
        EXPECT_EQ(session.vc.mapAge, age);
    }
}

// The store folder depends on the map's name and not on its directory: maps/castle.map and
// other/castle.map both lead to prog/vc/castle.
TEST_F(VersionList, MapsOfOneNameInTwoFoldersShareTheirVersions) {
    writeMap("castle.map", "one");
    tmp.write("other/castle.map", "two");
    storeFile("castle001.map");
    storeFile("castle002.map");
    for (const std::string& map : {mapPath(), tmp / "other/castle.map"}) {
        form.setText(controls::edMAP, map);
        RefreshVersionList(session);
        EXPECT_EQ(list(), (Names{"castle002", "castle001"}));
    }
}

TEST_F(VersionList, LeavingTheMapEditRefreshesOnlyWithVersionControlOn) {
    writeMap("castle.map", "map");
    storeFile("castle001.map");
    useMap();
    // The path is valid and a version is stored, so an empty list and mapName can come only from
    // the refresh being skipped.
    form.setChecked(controls::btnVC, false);
    edMAPExit(session);
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(session.vc.mapName, "");
    btnVCClick(session);  // switching it on again does not refresh either
    EXPECT_TRUE(list().empty());

    form.setChecked(controls::btnVC, true);
    edMAPExit(session);
    EXPECT_EQ(list(), (Names{"castle001"}));
}

TEST_F(VersionList, VersionControlSwitchEnablesControlsAndRunsTheTimerOnlyWithAuto) {
    const core::ControlInfo vcControls[] = {controls::listFile,      controls::btnVCUpdate,
                                            controls::btnVCRollback, controls::btnVCAuto,
                                            controls::btnVCDelete,   controls::btnVCRefresh,
                                            controls::btnVCClear,    controls::edVCTimer,
                                            controls::udVCTimer,     controls::btnVCOverwrite};
    // The timer needs both switches: with AUTO down but version control off it stays stopped, and
    // with version control on but AUTO up it does too.
    const struct {
        bool vc, autoDown, enabled, timerOn;
    } cases[] = {{false, true, false, false},
                 {true, false, true, false},
                 {true, true, true, true},
                 {false, false, false, false}};
    form.setItems(controls::listFile, {"castle001"});
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "VC " << c.vc << " AUTO " << c.autoDown);
        form.setChecked(controls::btnVC, c.vc);
        form.setChecked(controls::btnVCAuto, c.autoDown);
        btnVCClick(session);
        for (const core::ControlInfo& control : vcControls)
            EXPECT_EQ(form.enabled(control), c.enabled) << control;
        // The switch itself stays enabled in every row, since otherwise version control could not
        // be turned on again.
        EXPECT_TRUE(form.enabled(controls::btnVC));
        EXPECT_EQ(timer.enabled(), c.timerOn);
        EXPECT_EQ(list(), (Names{"castle001"}));  // a disabled list keeps its items
    }
}

TEST_F(VersionList, ARunningTimerKeepsItsCountdownWhenTheStateIsAppliedAgain) {
    form.setChecked(controls::btnVC, true);
    form.setChecked(controls::btnVCAuto, true);
    ApplyVcState(session);
    timer.advance(400);
    // Counted after the first call, so the start that call may cause is not held against the
    // second.
    const int restarts = timer.restarts;
    ApplyVcState(session);
    EXPECT_EQ(timer.restarts, restarts);
    // 400 of 1000 have passed, leaving 600. A restart would bring back the full 1000, and repeated
    // calls could then put off the tick indefinitely.
    EXPECT_EQ(timer.remaining(), 600);
}

// An extension in the same case as the map's wins, so Castle.MAP picks Castle.RMF over Castle.rmf.
// Failing that, any case of the extension will do, as with castle.Rmf.
TEST_F(VersionList, FindsTheEditorFileBesideTheMapWhateverTheCaseOfItsExtension) {
    const struct {
        const char* map;
        std::vector<std::string> present;
        const char* found;  // "" for none
    } cases[] = {
        {"castle.map", {"castle.rmf"}, "castle.rmf"},
        {"Castle.MAP", {"Castle.rmf", "Castle.RMF"}, "Castle.RMF"},
        {"castle.map", {"castle.Rmf"}, "castle.Rmf"},
        {"castle.map", {"CASTLE.rmf"}, ""},  // the stem is kept as written
        {"castle.map", {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        // The map itself is not written, so the lookup works from its path alone. In the row
        // without files the maps folder does not exist at all, and the result must still be none.
        std::filesystem::remove_all(tmp / "maps");
        for (const auto& name : c.present)
            tmp.write("maps/" + name, "rmf");
        const auto found = platform::findEditorFile(mapPath(c.map));
        EXPECT_EQ(found.value_or(""), *c.found ? mapPath(c.found) : "");
        // editorFileFor gives a path even when nothing is found. The stem has 6 letters, so
        // substr(0, 6) turns castle.map into castle.rmf, also when CASTLE.rmf is the file present.
        const std::string expected =
            *c.found ? mapPath(c.found) : mapPath(std::string{c.map}.substr(0, 6) + ".rmf");
        EXPECT_EQ(platform::editorFileFor(mapPath(c.map)), expected);
    }
}

}  // namespace
}  // namespace vesk::test
