/*
 * Takes versions of a map by calling btnVCUpdateClick against real files in a temporary folder,
 * then compares the store folder, the listFile items and the dialog messages with what the click
 * should leave. A test writes its maps, puts a path in edMAP with useMap and clicks, in that
 * order, because the click works from the form's current text. Messages pile up in dialogs within
 * one test, so a test that expects the same message twice clears them between clicks.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FileSizeLimit.h"
#include "VersionFixture.h"

namespace vesk::test {
namespace {

using namespace versions;
namespace stdfs = std::filesystem;

using TakeVersion = VersionFixture;

TEST_F(TakeVersion, FirstUpdateCreatesTheFolderAndCopiesMapAndEditorFile) {
    writeMap("castle.map", "map one");
    writeMap("castle.rmf", "rmf one");
    useMap();
    btnVCUpdateClick(session);
    EXPECT_EQ(stored("castle001.map"), "map one");
    EXPECT_EQ(stored("castle001.rmf"), "rmf one");
    EXPECT_EQ(list(), (Names{"castle001"}));
    EXPECT_EQ(form.itemIndex(controls::listFile), -1);
    // The list is rebuilt after the copy: with 001 now the highest stored number, the next one is
    // 1 + 1 = 2, and no row is selected.
    EXPECT_EQ(session.vc.nextNumber, 2);
    EXPECT_EQ(session.vc.mapAge, MapFileAge(session));
    EXPECT_TRUE(dialogs.messages.empty());
}

// The number written follows from the highest one stored: {1, 2, 5} gives 5 + 1 = 6, while
// overwrite on {1, 2, 3, 4, 5} reuses 5. Names hold three digits, so 999 is the ceiling and is
// rewritten in either mode.
TEST_F(TakeVersion, WritesAfterTheNewestOrWithOverwriteOverIt) {
    const struct {
        const char* name;
        std::vector<int> stored;
        bool overwrite;
        int written;
    } cases[] = {
        {"adds after the newest", {1, 2, 3, 4, 5}, false, 6},
        {"overwrite rewrites the newest", {1, 2, 3, 4, 5}, true, 5},
        {"overwrite with no version", {}, true, 1},
        {"gaps are never filled", {1, 2, 5}, false, 6},
        {"999 is rewritten", {999}, false, 999},
        {"overwrite at 999 rewrites 999", {998, 999}, true, 999},
    };
    writeMap("castle.map", "new");
    useMap();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows share one map name, so the folder goes first. For the row without stored versions
        // this also makes the click create the folder again.
        stdfs::remove_all(tmp / "prog/vc/castle");
        for (int n : c.stored)
            storeFile("castle" + VersionStore::numberText(n) + ".map", "old");
        form.setChecked(controls::btnVCOverwrite, c.overwrite);
        btnVCUpdateClick(session);

        EXPECT_EQ(stored("castle" + VersionStore::numberText(c.written) + ".map"), "new");
        // The written number is added just when it is new. It is not below the newest, so
        // appending keeps the order ascending, and reversing {1, 2, 5, 6} gives the list's order
        // 6, 5, 2, 1.
        std::vector<int> expected = c.stored;
        if (std::find(expected.begin(), expected.end(), c.written) == expected.end())
            expected.push_back(c.written);
        Names names;
        const std::vector<int> newestFirst(expected.rbegin(), expected.rend());
        for (const int number : newestFirst) {
            names.push_back("castle" + VersionStore::numberText(number));
            if (number != c.written) {
                EXPECT_EQ(stored(names.back() + ".map"), "old") << names.back();
            }
        }
        EXPECT_EQ(list(), names);
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(TakeVersion, AMapWithoutEditorFileCopiesTheMapAloneAndKeepsAStoredEditorFile) {
    writeMap("castle.map", "new");
    useMap();
    btnVCUpdateClick(session);
    EXPECT_TRUE(isStored("castle001.map"));
    EXPECT_FALSE(isStored("castle001.rmf"));

    // Overwrite targets 001 again. Since no .rmf lies beside the map, the stored one must be
    // neither replaced nor deleted.
    storeFile("castle001.rmf", "old rmf");
    form.setChecked(controls::btnVCOverwrite, true);
    btnVCUpdateClick(session);
    EXPECT_EQ(stored("castle001.map"), "new");
    EXPECT_EQ(stored("castle001.rmf"), "old rmf");
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(TakeVersion, WithoutAMapNothingChangesAndNothingIsShown) {
    for (const std::string& edMap : {std::string{}, mapPath("missing.map")}) {
        SCOPED_TRACE(edMap);
        form.setText(controls::edMAP, edMap);
        btnVCUpdateClick(session);
        EXPECT_TRUE(stdfs::is_empty(tmp / "prog/vc"));
        EXPECT_TRUE(list().empty());
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST_F(TakeVersion, AMissingStoreRootIsReportedAndEachCopyFailsOnItsOwn) {
    stdfs::remove_all(tmp / "prog/vc");
    writeMap("castle.map", "map");
    writeMap("castle.rmf", "rmf");
    useMap();
    btnVCUpdateClick(session);
    // One message for the folder, then one for the map and one for the .rmf: a failed step does
    // not stop those after it. The / binds tighter than +, so the path is built before it is
    // joined to the text.
    EXPECT_EQ(dialogs.messages, (Names{"Could not create directory\n" + tmp / "prog/vc/castle",
                                       "Error copying file", "Error copying file"}));
    EXPECT_TRUE(list().empty());
    EXPECT_FALSE(tmp.exists("prog/vc"));
}

TEST_F(TakeVersion, AFailedCopyLeavesTheStoredVersionWholeAndNothingHalfWritten) {
    const std::string big(size_t{256} * 1024, 'n');
    writeMap("castle.map", big);
    writeMap("castle.rmf", "small rmf");
    useMap();
    storeFile("castle001.map", "old map");
    form.setChecked(controls::btnVCOverwrite, true);
    {
        // The map's 256 * 1024 characters are four times this limit, while "small rmf" has 9 and
        // fits. The block ends the limit's lifetime before the checks run.
        const FileSizeLimit limit(rlim_t{64} * 1024);
        btnVCUpdateClick(session);
    }
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_EQ(stored("castle001.map"), "old map");
    EXPECT_EQ(stored("castle001.rmf"), "small rmf");  // the next step still ran
    // Listing the whole folder catches a partial file under any name. Directory iteration has no
    // fixed order, hence the sort.
    Names files;
    for (const auto& entry : stdfs::directory_iterator(tmp / "prog/vc/castle"))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (Names{"castle001.map", "castle001.rmf"}));
}

TEST_F(TakeVersion, CopyFileOrWarnReplacesTheTargetOrSaysSo) {
    tmp.write("a", "source");
    tmp.write("b", "target");
    CopyFileOrWarn(session, tmp / "a", tmp / "b");
    EXPECT_EQ(tmp.read("b"), "source");
    EXPECT_TRUE(dialogs.messages.empty());
    // A missing source must be noticed before the target is harmed: b still holds the text from
    // the first copy.
    CopyFileOrWarn(session, tmp / "missing", tmp / "b");
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_EQ(tmp.read("b"), "source");
}

TEST_F(TakeVersion, AFifoIsCopiedAsAFailureAndLeavesNoEmptyVersion) {
    // Opening a named pipe for reading normally blocks until a writer appears, so a copy that
    // simply opened it would hang here instead of failing. No .rmf lies beside pipe.map, which is
    // why one message is expected.
    ASSERT_EQ(::mkfifo(mapPath("pipe.map").c_str(), 0666), 0);
    writeMap("castle.map", "map");
    ASSERT_EQ(::mkfifo(mapPath("castle.rmf").c_str(), 0666), 0);
    useMap("pipe.map");
    btnVCUpdateClick(session);
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_TRUE(stdfs::is_empty(tmp / "prog/vc/pipe"));
    EXPECT_TRUE(list().empty());

    dialogs.messages.clear();
    useMap();
    btnVCUpdateClick(session);
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_EQ(stored("castle001.map"), "map");
    EXPECT_FALSE(isStored("castle001.rmf"));
}

TEST_F(TakeVersion, AMapNameThatKeysNoFolderOfItsOwnWritesNothing) {
    // ".map" has no name; "..map" and "...map" would key the store's root and
    // the program's folder. Version-like files planted there stay untouched.
    const struct {
        const char* map;
        const char* name;
    } cases[] = {{".map", ""}, {"..map", "."}, {"...map", ".."}};
    // These are the paths that the three names would yield for version 1: "" gives vc/001.map, "."
    // gives vc/./.001.map and ".." gives vc/../..001.map, which is prog/..001.map.
    tmp.write("prog/..001.map", "planted");
    tmp.write("prog/vc/.001.map", "planted");
    tmp.write("prog/vc/001.map", "planted");
    const auto everything = [this] {
        Names names;
        for (const auto& entry : stdfs::recursive_directory_iterator(tmp / "prog"))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const Names before = everything();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.map);
        dialogs.messages.clear();
        writeMap(c.map, "map");
        // Swaps the last three characters, so "..map" becomes "..rmf" and an editor file is there
        // to be copied too. The single expected message shows that neither copy is tried.
        writeMap(std::string(c.map).replace(std::string(c.map).size() - 3, 3, "rmf"), "rmf");
        useMap(c.map);
        btnVCUpdateClick(session);
        EXPECT_EQ(dialogs.messages,
                  (Names{"Could not create directory\n" + tmp / "prog/vc/" + c.name}));
        EXPECT_TRUE(list().empty());
        // A yes is queued, yet clearing must stop before it asks, so the answer cannot lead to a
        // deletion.
        dialogs.confirmAnswers = {true};
        btnVCClearClick(session);
        EXPECT_TRUE(dialogs.confirmations.empty());
        EXPECT_EQ(everything(), before);
    }
}

}  // namespace
}  // namespace vesk::test
