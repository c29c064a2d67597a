/*
 * Checks the WAD list on three levels: the text format by itself, its file VESK_WADS.cgf, and the
 * buttons that add and remove entries. parseWadList and formatWadList convert between text and
 * entries, and SaveWadList and LoadWadList carry the result between listWAD and the file. Empty
 * entries are kept throughout, so an empty list and a list with one empty entry stay different: no
 * bytes against one CRLF.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "OrdinaryUser.h"
#include "SettingsFixture.h"
#include "platform/Error.h"
#include "settings/WadListText.h"

namespace vesk::test {
namespace {

using namespace settings;
using WadList = SettingsFixture;
using Entries = std::vector<std::string>;

TEST(WadListText, CutsLinesAtEveryKindOfLineEnd) {
    // CRLF, LF and CR each end a line, and a final line end starts no further entry. In a.wad LF
    // CR LF the LF ends a.wad and the CRLF ends an empty line, which gives two entries. A NUL ends
    // the text; those cases pass their length, 22 and 6, because a plain literal would stop at the
    // NUL before parsing began.
    const std::pair<std::string, Entries> cases[] = {
        {"", {}},
        {"\r\n", {""}},
        {"a.wad\r\nb.wad\r\n", {"a.wad", "b.wad"}},
        {"a.wad\nb.wad", {"a.wad", "b.wad"}},
        {"a.wad\rb.wad\r", {"a.wad", "b.wad"}},
        {"a.wad\r\n\r\nb.wad\r\n", {"a.wad", "", "b.wad"}},
        {"a.wad\n\r\n", {"a.wad", ""}},
        {"a.wad\n\nb.wad", {"a.wad", "", "b.wad"}},
        {std::string("a.wad\r\nb.w\0ad\r\nc.wad\r\n", 22), {"a.wad", "b.w"}},
        {std::string("\0a.wad", 6), {}},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        EXPECT_EQ(parseWadList(text), expected);
    }
    EXPECT_EQ(formatWadList({}), "");
    EXPECT_EQ(formatWadList({"a.wad", "", "b.wad"}), "a.wad\r\n\r\nb.wad\r\n");
}

TEST_F(WadList, FileKeepsTheEntriesInOrder) {
    const Entries cases[] = {{}, {"/wads/halflife.wad", "", "/wads/xeno.wad"}, {""}};
    for (const Entries& entries : cases) {
        SCOPED_TRACE(testing::PrintToString(entries));
        form.setItems(controls::listWAD, entries);
        SaveWadList(session);
        EXPECT_EQ(tmp.read("VESK_WADS.cgf"), formatWadList(entries));
        // A stale entry shows that the load replaces the list and does not add to it.
        form.setItems(controls::listWAD, {"stale.wad"});
        LoadWadList(session);
        EXPECT_EQ(form.items(controls::listWAD), entries);
    }
    // A hand-edited file with LF lines and no final line end.
    tmp.write("VESK_WADS.cgf", "/a.wad\n\n/b.wad");
    LoadWadList(session);
    EXPECT_EQ(form.items(controls::listWAD), (Entries{"/a.wad", "", "/b.wad"}));
    SaveWadList(session);
    EXPECT_EQ(tmp.read("VESK_WADS.cgf"), "/a.wad\r\n\r\n/b.wad\r\n");
}

TEST_F(WadList, MissingFileEmptiesTheList) {
    form.setItems(controls::listWAD, {"/wads/a.wad"});
    tmp.mkdir("VESK_WADS.cgf");  // a folder is no file
    LoadWadList(session);
    // A missing list empties the control, unlike a failed read, which leaves it alone.
    EXPECT_TRUE(form.items(controls::listWAD).empty());
}

TEST_F(WadList, FileFailuresThrowWithTheirMessages) {
    form.setItems(controls::listWAD, {"/wads/a.wad"});
    tmp.mkdir("VESK_WADS.cgf");
    try {
        SaveWadList(session);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot create file " + (tmp / "VESK_WADS.cgf"));
    }
    tmp.mkdir("other");
    // The first folder already has an entry under the list's name, so the read failure needs a
    // second one. programDir keeps a final slash, as in the fixture.
    session.programDir = tmp / "other/";
    makeUnreadable("other/VESK_WADS.cgf");
    try {
        LoadWadList(session);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (tmp / "other/VESK_WADS.cgf"));
    }
    EXPECT_EQ(form.items(controls::listWAD), Entries{"/wads/a.wad"});
}

TEST_F(WadList, AFileThatCouldNotBeLoadedIsNotReplaced) {
    // Write-only: as a user without root's rights, it cannot be read but could
    // be written.
    tmp.write("VESK_WADS.cgf", "/wads/old.wad\r\n");
    ::chmod(tmp.path().c_str(), 0777);
    ::chmod((tmp / "VESK_WADS.cgf").c_str(), 0222);
    // The folder is open to all users, so even renaming a new file over the old one would be
    // permitted. The refusal must come from the save itself.
    const auto refused = asOrdinaryUser([this] {
        const std::string path = tmp / "VESK_WADS.cgf";
        std::string loadError, saveError;
        try {
            LoadWadList(session);
        } catch (const platform::Error& e) {
            loadError = e.what();
        }
        form.setItems(controls::listWAD, {"/wads/new.wad"});
        try {
            SaveWadList(session);
        } catch (const platform::Error& e) {
            saveError = e.what();
        }
        return loadError == "Cannot open file " + path && saveError == "Cannot create file " + path;
    });
    if (!refused)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(tmp.read("VESK_WADS.cgf"), "/wads/old.wad\r\n");
}

TEST_F(WadList, AddAppendsAPickedFileUnlessListed) {
    struct Case {
        const char* name;
        Entries before;
        std::optional<std::string> picked;
        Entries after;
    };
    // Only a to z are folded. The Latin-1 bytes 0xC9 and 0xE9 differ though t and T match, so the
    // path counts as new, and so do the UTF-8 forms C3 A9 and C3 89.
    const Case cases[] = {
        {"appends at the end", {"/w/b.wad"}, "/w/a.wad", {"/w/b.wad", "/w/a.wad"}},
        {"cancel adds nothing", {"/w/b.wad"}, std::nullopt, {"/w/b.wad"}},
        {"a to z compared without case",
         {"/W/Halflife.WAD"},
         "/w/HALFLIFE.wad",
         {"/W/Halflife.WAD"}},
        {"other letters keep their case",
         {"/w/\xC9t\xE9.wad"},
         "/w/\xC9T\xC9.wad",
         {"/w/\xC9t\xE9.wad", "/w/\xC9T\xC9.wad"}},
        {"UTF-8 letters keep their case",
         {"/w/\xC3\xA9.wad"},
         "/w/\xC3\x89.wad",
         {"/w/\xC3\xA9.wad", "/w/\xC3\x89.wad"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.setItems(controls::listWAD, c.before);
        dialogs.fileAnswers = {c.picked};
        dialogs.fileRequests.clear();
        btnWADAddClick(session);
        EXPECT_EQ(form.items(controls::listWAD), c.after);
        // The dialog opens once even when the pick is cancelled or already listed, as the check
        // comes after it.
        ASSERT_EQ(dialogs.fileRequests.size(), 1u);
        EXPECT_EQ(dialogs.fileRequests[0].kind, core::FileDialogKind::Open);
        EXPECT_EQ(dialogs.fileRequests[0].title, "Select WAD File");
        EXPECT_EQ(dialogs.fileRequests[0].filterIndex, 5);
    }
}

TEST_F(WadList, RemoveTakesOnlyTheSelectedEntry) {
    form.setItems(controls::listWAD, {"/w/a.wad", "/w/b.wad", "/w/c.wad"});
    btnWADDelClick(session);  // nothing selected
    EXPECT_EQ(form.items(controls::listWAD).size(), 3u);
    form.setItemIndex(controls::listWAD, 1);
    btnWADDelClick(session);
    EXPECT_EQ(form.items(controls::listWAD), (Entries{"/w/a.wad", "/w/c.wad"}));
}

}  // namespace
}  // namespace vesk::test
