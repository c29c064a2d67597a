/*
 * Clicks the roll-back, delete and clear buttons' handlers on real files in a temporary folder,
 * then checks what is left on disk, in the version list and in the session. The three suite names
 * are aliases of one fixture, so each test starts from the same current map and stored versions.
 * Answers to questions are queued in dialogs before the click, and a callback can write files or
 * advance the timer while a question is open. A selection is an index into the list as last
 * refreshed, so a test that changes the set of versions by hand refreshes the list before it
 * selects.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "FileSizeLimit.h"
#include "OrdinaryUser.h"
#include "VersionFixture.h"

namespace vesk::test {
namespace {

using namespace versions;
namespace stdfs = std::filesystem;

const char* const kRollbackText =
    "ROLL-BACK will overwrite your\nMAP and RMF files\nAre you damn sure?";
const char* const kClearText =
    "You are about to delete\nALL backed-up versions.\nAre you damn sure?";

Names filesIn(const std::string& folder) {
    Names names;
    for (const auto& entry : stdfs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order. Sorting is by byte value, so capitals come before
    // small letters in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
}

// castle.map and castle.rmf beside it, versions 1 to 3 each with its .rmf,
// and the list refreshed.
class StoredVersions : public VersionFixture {
protected:
    // The files come first and the refresh last, so that the list and the session's next number
    // start from all three versions.
    StoredVersions() {
        writeMap("castle.map", "current map");
        writeMap("castle.rmf", "current rmf");
        for (int n = 1; n <= 3; ++n)
            storeVersion(n);
        useMap();
        RefreshVersionList(session);
    }
    // The number is part of the contents, so a restored file tells which version it came from:
    // version 2 holds "map 2" and "rmf 2".
    void storeVersion(int n) {
        const std::string name = "castle" + VersionStore::numberText(n);
        storeFile(name + ".map", "map " + std::to_string(n));
        storeFile(name + ".rmf", "rmf " + std::to_string(n));
    }
    // Turns a name into its place in the list, which runs from newest to oldest: castle002 of
    // three is index 1. A name not listed fails the test, but ASSERT_NE returns only from this
    // helper, so the caller runs on with the old selection.
    void select(const std::string& version) {
        const auto items = list();
        const auto it = std::find(items.begin(), items.end(), version);
        ASSERT_NE(it, items.end()) << version;
        form.setItemIndex(controls::listFile, static_cast<int>(it - items.begin()));
    }
    const Names allThree{"castle003", "castle002", "castle001"};
};

using RollBack = StoredVersions;

TEST_F(RollBack, ConfirmedRestoresTheSelectedVersionAndLeavesTheStoreAlone) {
    select("castle002");
    dialogs.confirmAnswers = {true};
    btnVCRollbackClick(session);
    // Fatal, because the next lines index the first confirmation.
    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    EXPECT_EQ(dialogs.confirmations[0].text, kRollbackText);
    EXPECT_EQ(dialogs.confirmations[0].caption, "Roll-Back Files");
    EXPECT_EQ(tmp.read("maps/castle.map"), "map 2");
    EXPECT_EQ(tmp.read("maps/castle.rmf"), "rmf 2");
    EXPECT_EQ(list(), allThree);
    EXPECT_EQ(stored("castle003.map"), "map 3");
    // Restoring version 2 does not wind the numbering back: the newest is still 3, so the next is
    // 4.
    EXPECT_EQ(session.vc.nextNumber, 4);
    EXPECT_EQ(form.itemIndex(controls::listFile), -1);
    // The recorded stamp is that of the map just restored, so a timer tick does not take the
    // roll-back itself for a new edit.
    EXPECT_EQ(session.vc.mapAge, MapFileAge(session));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RollBack, AVersionWithoutEditorFileRestoresTheMapAlone) {
    stdfs::remove(tmp / storePath("castle002.rmf"));
    select("castle002");
    dialogs.confirmAnswers = {true};
    btnVCRollbackClick(session);
    EXPECT_EQ(tmp.read("maps/castle.map"), "map 2");
    EXPECT_EQ(tmp.read("maps/castle.rmf"), "current rmf");
}

// Index 1 is castle002. With nothing selected the question must not come up at all; the queued
// "no" is then left unused and replaced in the next round.
TEST_F(RollBack, StopsWithoutASelectionOrWhenCancelled) {
    const struct {
        const char* name;
        int selected;
        std::size_t questions;
    } cases[] = {{"nothing selected", -1, 0}, {"cancelled", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.confirmations.clear();
        form.setItemIndex(controls::listFile, c.selected);
        dialogs.confirmAnswers = {false};
        btnVCRollbackClick(session);
        EXPECT_EQ(dialogs.confirmations.size(), c.questions);
        EXPECT_EQ(tmp.read("maps/castle.map"), "current map");
        EXPECT_EQ(form.itemIndex(controls::listFile), c.selected);  // the list was not rebuilt
    }
}

// The tick stores the edited map as castle004 and rebuilds the list, which drops the selection.
// The confirmed roll-back must therefore look at the selection after the answer; with one
// remembered from before, it would overwrite the edit with version 1.
TEST_F(RollBack, ATickWhileTheQuestionIsOpenLeavesNothingToRestore) {
    ApplyVcState(session);
    edVCTimerChange(session);
    timer.onTick = [this] { timerVCTimer(session); };
    select("castle001");
    dialogs.confirmAnswers = {true};
    dialogs.whileConfirmOpen = [this] {
        // The later stamp is what makes the tick see a change; advancing by exactly the remaining
        // time fires it once.
        writeMap("castle.map", "edited", kBaseSeconds + 60);
        timer.advance(timer.remaining());
    };
    btnVCRollbackClick(session);
    EXPECT_EQ(tmp.read("maps/castle.map"), "edited");
    EXPECT_EQ(tmp.read("maps/castle.rmf"), "current rmf");
    EXPECT_EQ(stored("castle004.map"), "edited");
    EXPECT_EQ(form.itemIndex(controls::listFile), -1);
}

TEST_F(RollBack, AFailedCopyLeavesTheMapWholeAndTheEditorFileIsStillRestored) {
    // 256 KiB cannot be written under the 64 KiB limit below, while the five bytes of "rmf 2" can,
    // so just the map's copy fails.
    storeFile("castle002.map", std::string(size_t{256} * 1024, 'v'));
    select("castle002");
    dialogs.confirmAnswers = {true};
    {
        const FileSizeLimit limit(rlim_t{64} * 1024);
        btnVCRollbackClick(session);
    }
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_EQ(tmp.read("maps/castle.map"), "current map");
    EXPECT_EQ(tmp.read("maps/castle.rmf"), "rmf 2");
    // The failed copy leaves no partial or temporary file beside the map.
    EXPECT_EQ(filesIn(tmp / "maps"), (Names{"castle.map", "castle.rmf"}));
}

TEST_F(RollBack, AProtectedMapIsKeptAndALinkedMapIsWrittenThrough) {
    // As a user without root's rights: the map may not be written, its
    // editor file may, and both folders are open.
    ::chmod(tmp.path().c_str(), 0755);
    ::chmod((tmp / "maps").c_str(), 0777);
    ::chmod(mapPath("castle.map").c_str(), 0444);
    ::chmod(mapPath("castle.rmf").c_str(), 0666);
    select("castle002");
    dialogs.confirmAnswers = {true};
    // Root ignores the mode bits, so the click has to run without its rights for the read-only map
    // to refuse the write. An empty result means that the switch of user did not work.
    const auto shown = asOrdinaryUser([this] {
        btnVCRollbackClick(session);
        return dialogs.messages == Names{"Error copying file"};
    });
    if (!shown)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_TRUE(*shown);
    EXPECT_EQ(tmp.read("maps/castle.map"), "current map");
    EXPECT_EQ(tmp.read("maps/castle.rmf"), "rmf 2");
    EXPECT_EQ(filesIn(tmp / "maps"), (Names{"castle.map", "castle.rmf"}));

    // Both files as links into another folder: the links stay, their targets
    // get the version.
    tmp.write("real/castle.map", "linked map");
    tmp.write("real/castle.rmf", "linked rmf");
    for (const char* name : {"castle.map", "castle.rmf"}) {
        stdfs::remove(mapPath(name));
        // A relative target is resolved from the folder of the link, so from maps it leads to
        // real/castle.map. The old file is removed first because create_symlink fails on a name
        // that exists.
        stdfs::create_symlink(stdfs::path("../real") / name, mapPath(name));
    }
    RefreshVersionList(session);
    select("castle003");
    dialogs.confirmAnswers = {true};
    btnVCRollbackClick(session);
    // is_symlink looks at the name itself without following it, so a roll-back that put a new file
    // in the link's place would fail here.
    for (const char* name : {"castle.map", "castle.rmf"})
        EXPECT_TRUE(stdfs::is_symlink(mapPath(name))) << name;
    EXPECT_EQ(tmp.read("real/castle.map"), "map 3");
    EXPECT_EQ(tmp.read("real/castle.rmf"), "rmf 3");
}

// Stored files get small extensions whatever the map's are, so restoring has to go from
// Castle001.map back to Castle.MAP. The fixture's castle.map lies beside it throughout and must be
// neither changed into the target nor joined by a Castle.map, which needs a file system that tells
// case apart.
TEST_F(RollBack, AMapNamedInCapitalsIsVersionedAndRestoredUnderItsOwnNames) {
    writeMap("Castle.MAP", "map one");
    writeMap("Castle.RMF", "rmf one");
    useMap("Castle.MAP");
    btnVCUpdateClick(session);
    EXPECT_EQ(stored("Castle001.map", "Castle"), "map one");
    EXPECT_EQ(stored("Castle001.rmf", "Castle"), "rmf one");

    writeMap("Castle.MAP", "map two", kBaseSeconds + 60);
    writeMap("Castle.RMF", "rmf two", kBaseSeconds + 60);
    select("Castle001");
    dialogs.confirmAnswers = {true};
    btnVCRollbackClick(session);
    EXPECT_EQ(tmp.read("maps/Castle.MAP"), "map one");
    EXPECT_EQ(tmp.read("maps/Castle.RMF"), "rmf one");
    EXPECT_EQ(filesIn(tmp / "maps"),
              (Names{"Castle.MAP", "Castle.RMF", "castle.map", "castle.rmf"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

using Delete = StoredVersions;

// The next number is one above the highest left: without 3 it is 3 again, without 2 it is still 4,
// and with nothing left it is 1.
TEST_F(Delete, DeletesTheSelectedVersionAndItsNumberIsNotReusedBelowTheNewest) {
    const struct {
        std::vector<int> stored;
        const char* deleted;
        Names left;
        const char* nextUpdate;
    } cases[] = {
        {{1, 2, 3}, "castle003", {"castle002", "castle001"}, "castle003"},
        {{1, 2, 3}, "castle002", {"castle003", "castle001"}, "castle004"},
        {{1}, "castle001", {}, "castle001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deleted);
        // Each round builds its own store, free of the version the last UPDATE added.
        stdfs::remove_all(tmp / "prog/vc/castle");
        for (int n : c.stored)
            storeVersion(n);
        RefreshVersionList(session);
        select(c.deleted);
        btnVCDeleteClick(session);
        EXPECT_EQ(list(), c.left);
        EXPECT_FALSE(isStored(std::string{c.deleted} + ".map"));
        EXPECT_FALSE(isStored(std::string{c.deleted} + ".rmf"));
        // Deleting even the last version leaves the empty folder; Clear is what removes it.
        EXPECT_TRUE(tmp.exists("prog/vc/castle"));
        btnVCUpdateClick(session);
        EXPECT_EQ(list().front(), c.nextUpdate);
    }
    EXPECT_TRUE(dialogs.confirmations.empty());
}

TEST_F(Delete, NothingSelectedDeletesNothing) {
    btnVCDeleteClick(session);
    EXPECT_EQ(list(), allThree);
    // Three versions of two files each.
    EXPECT_EQ(filesIn(tmp / "prog/vc/castle").size(), 6u);
}

using Clear = StoredVersions;

// Leaves 1, 2 and 5 whole, a gap at 3 and 4, and a lone .rmf at 7. Stopping at the first gap, or
// at 5 as the highest listed, would leave files behind and with them the folder.
TEST_F(Clear, ConfirmedDeletesEveryVersionFileByNumberAndThenTheFolder) {
    stdfs::remove(tmp / storePath("castle003.map"));
    stdfs::remove(tmp / storePath("castle003.rmf"));
    storeVersion(5);
    storeFile("castle007.rmf");  // no .map: not listed, deleted all the same
    RefreshVersionList(session);
    dialogs.confirmAnswers = {true};
    btnVCClearClick(session);
    ASSERT_EQ(dialogs.confirmations.size(), 1u);
    EXPECT_EQ(dialogs.confirmations[0].text, kClearText);
    EXPECT_EQ(dialogs.confirmations[0].caption, "Clear Versions");
    EXPECT_FALSE(tmp.exists("prog/vc/castle"));
    EXPECT_TRUE(list().empty());
    EXPECT_EQ(session.vc.nextNumber, 1);

    btnVCUpdateClick(session);
    EXPECT_EQ(list(), (Names{"castle001"}));
}

TEST_F(Clear, TemporaryFilesOfDeadWritersGoAndThenTheFolder) {
    // A copy killed midway left its temporary file; a live writer holds its own.
    const std::string stale = ".vesk-0123456789abcdef.tmp";
    const std::string held = ".vesk-00000000000000aa.tmp";
    storeFile(stale, "half a copy");
    storeFile(held, "a copy under way");
    // An flock lock belongs to this open of the file, so it also holds against another open in the
    // same process. Reading access is enough to take it.
    const int writer = ::open((tmp / storePath(held)).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX), 0);
    RefreshVersionList(session);
    EXPECT_EQ(list(), allThree);
    EXPECT_FALSE(isStored(stale));

    dialogs.confirmAnswers = {true, true};
    btnVCClearClick(session);
    // The versions are gone, but the locked file stays and keeps the folder.
    EXPECT_EQ(filesIn(tmp / "prog/vc/castle"), (Names{held}));
    ::close(writer);
    // Closing the descriptor released the lock, so the second Clear finds two files without a
    // writer and can remove both.
    storeFile(stale, "half a copy");
    btnVCClearClick(session);
    EXPECT_FALSE(tmp.exists("prog/vc/castle"));
}

// The folder is removed only when empty, never with its contents, so a foreign file survives. The
// list is empty even though the folder still exists.
TEST_F(Clear, AFileOfAnotherNameKeepsTheFolder) {
    storeFile("notes.txt", "notes");
    dialogs.confirmAnswers = {true};
    btnVCClearClick(session);
    EXPECT_EQ(filesIn(tmp / "prog/vc/castle"), (Names{"notes.txt"}));
    EXPECT_TRUE(list().empty());
}

TEST_F(Clear, WithoutAFolderACurrentMapOrAnOkDeletesNothingButRebuildsTheList) {
    const struct {
        const char* name;
        std::function<void()> setup;
        std::size_t questions;
        Names listed;
    } cases[] = {
        {"cancelled", [] {}, 1, allThree},
        {"no version folder",
         [this] {
             useMap("keep.map");
             writeMap("keep.map", "keep");
         },
         0,
         {}},
        {"no current map", [this] { form.setText(controls::edMAP, ""); }, 0, {}},
    };
    // Files named by a bare number in the store's root: version control never
    // writes them, and Clear without a map must not touch the root.
    tmp.write("prog/vc/001.map", "not a version");
    tmp.write("prog/vc/001.rmf", "not a version");
    // The rounds build on each other: the second switches to keep.map and the third empties the
    // map's name, so the cancelled one, which needs castle.map, comes first.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.confirmations.clear();
        c.setup();
        RefreshVersionList(session);
        // Planted after the refresh, so that only a rebuild by the click itself can remove the
        // entry and its selection.
        form.setItems(controls::listFile, {"stale"});
        form.setItemIndex(controls::listFile, 0);
        // Where no question is expected, a "yes" is queued anyway: if one were asked, the deletion
        // would go ahead and the file checks below would show it.
        dialogs.confirmAnswers = {true, true};
        if (c.questions > 0)
            dialogs.confirmAnswers = {false};
        btnVCClearClick(session);
        EXPECT_EQ(dialogs.confirmations.size(), c.questions);
        EXPECT_EQ(list(), c.listed);
        EXPECT_EQ(form.itemIndex(controls::listFile), -1);
        EXPECT_EQ(filesIn(tmp / "prog/vc/castle").size(), 6u);
        EXPECT_EQ(filesIn(tmp / "prog/vc"), (Names{"001.map", "001.rmf", "castle"}));
    }
}

// The files to delete must be found after the answer. A set gathered before the question would
// miss castle004, and that file would keep the folder.
TEST_F(Clear, AVersionTakenWhileTheQuestionIsOpenGoesWithTheOthers) {
    ApplyVcState(session);
    edVCTimerChange(session);
    timer.onTick = [this] { timerVCTimer(session); };
    dialogs.confirmAnswers = {true};
    dialogs.whileConfirmOpen = [this] {
        writeMap("castle.map", "edited", kBaseSeconds + 60);
        timer.advance(timer.remaining());
        // Proves that the tick did store a version; otherwise the test would pass without trying
        // the case.
        EXPECT_TRUE(isStored("castle004.map"));
    };
    btnVCClearClick(session);
    EXPECT_FALSE(tmp.exists("prog/vc/castle"));
    EXPECT_TRUE(list().empty());
}

}  // namespace
}  // namespace vesk::test
