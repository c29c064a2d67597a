/*
 * Drives the store, retrieve and delete buttons for named sets of tool options, kept as .stg files
 * in the session's programDir. Store asks the fake dialogs for a name, writes the tool rows of the
 * form and refreshes listSettings; retrieve and delete act on the entry selected in that list and
 * do nothing without one. The list is therefore what joins the steps: a file has to be listed
 * before it can be loaded or deleted, and an entry can outlive its file.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "IniReference.h"
#include "SettingsFixture.h"
#include "handlers/SettingsLoad.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"

namespace vesk::test {
namespace {

using namespace settings;
using namespace handlers;
using StoredSettings = SettingsFixture;
using Names = std::vector<std::string>;

// Every name in a folder, hidden ones included.
Names allNames(const std::string& folder) {
    Names names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(StoredSettings, StoreWritesTheNamesLastPartWithStg) {
    // The name is what follows the last slash, backslash or colon, with .stg added even if it
    // already ends so: C:castle gives castle.stg and castle.stg gives castle.stg.stg. A last part
    // that is empty or starts with a dot gives the empty name, and then no file is written.
    const std::pair<const char*, const char*> cases[] = {
        {"castle", "castle.stg"},
        {"castle.stg", "castle.stg.stg"},
        {"maps\\castle", "castle.stg"},
        {"../../castle", "castle.stg"},
        {"C:castle", "castle.stg"},
        {" my set ", " my set .stg"},
        {"a.", "a..stg"},
        // Names that leave a hidden file, which the list could not show, give none.
        {"/tmp/", ""},
        {"maps\\", ""},
        {".", ""},
        {"..", ""},
        {".foo", ""},
        {"maps/.castle", ""},
    };
    for (const auto& [typed, file] : cases) {
        SCOPED_TRACE(typed);
        EXPECT_EQ(settingsFileName(typed), file);
        dialogs.nameAnswers = {std::string(typed)};
        btnStoreClick(session);
        const auto written = allNames(tmp.path());
        // The first character is NUL for the empty name, so that case expects an empty folder.
        EXPECT_EQ(written, *file ? Names{file} : Names{});
        for (const auto& name : written)
            std::remove((tmp / name).c_str());
    }
}

TEST_F(StoredSettings, StoreShowsTheNewFileAndSelectsTheFirst) {
    // b.stg sorts before castle.stg, so index 0 below is the first entry and not the one just
    // stored.
    tmp.write("b.stg", "");
    form.setChecked(controls::btnQBSPChart, true);
    form.setText(controls::edChop, "64");
    dialogs.nameAnswers = {"castle"};
    btnStoreClick(session);
    EXPECT_EQ(form.items(controls::listSettings), (Names{"b.stg", "castle.stg"}));
    EXPECT_EQ(form.itemIndex(controls::listSettings), 0);
    EXPECT_EQ(platform::fs::currentDirectory() + "/", session.programDir);
    // The tool rows only, in table order.
    const auto entries = platform::ini::entries(tmp.read("castle.stg"));
    ASSERT_EQ(entries.size(), kToolRowCount);
    for (size_t i = 0; i < kToolRowCount; ++i) {
        EXPECT_EQ(entries[i].section, ParameterSchema()[i].section);
        EXPECT_EQ(entries[i].key, ParameterSchema()[i].key);
        EXPECT_EQ(entries[i].value, rowValue(form, ParameterSchema()[i]));
    }
}

TEST_F(StoredSettings, CancelOrEmptyNameWritesNothing) {
    form.setItems(controls::listSettings, {"stale.stg"});
    for (const std::optional<std::string>& answer :
         {std::optional<std::string>{}, std::optional<std::string>{""}}) {
        dialogs.nameAnswers = {answer};
        btnStoreClick(session);
    }
    EXPECT_EQ(dialogs.nameRequests, 2);
    // The stale entry has no file, so a refresh would have removed it.
    EXPECT_EQ(form.items(controls::listSettings), Names{"stale.stg"});
    EXPECT_EQ(platform::fs::listFiles(tmp.path(), "*"), Names{});
}

TEST_F(StoredSettings, StoreOverAnExistingFileKeepsItsOtherKeys) {
    tmp.write("castle.stg", "; mine\r\n[qrad]\r\nchop=32\r\nnote=keep\r\n[extra]\r\nx=1\r\n");
    form.setText(controls::edChop, "64");
    SaveSettingsFile(session, tmp / "castle.stg");
    const std::string after = tmp.read("castle.stg");
    // Position 0 means that the comment, the section and the unknown key kept their places, with
    // only the value of chop changed.
    EXPECT_EQ(after.find("; mine\r\n[qrad]\r\nchop=64\r\nnote=keep\r\n"), 0u);
    EXPECT_NE(after.find("[extra]\r\nx=1\r\n"), std::string::npos);
    // The two extra entries are note and x; chop is a tool row and took over the line it already
    // had.
    EXPECT_EQ(platform::ini::entries(after).size(), kToolRowCount + 2);
}

TEST_F(StoredSettings, FailedWriteStopsTheStoreBeforeTheListIsRefreshed) {
    // None of these is read or written: no wait for a FIFO's writer, no read
    // without end.
    const std::pair<const char*, std::function<void(const std::string&)>> cases[] = {
        {"folder", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0777), 0); }},
        {"fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); }},
        {"device", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
    };
    for (const auto& [kind, make] : cases) {
        SCOPED_TRACE(kind);
        const std::string name = std::string(kind) + ".stg";
        make(tmp / name);
        // Set by hand, as a refresh leaves out a folder, and retrieve needs a selected entry to
        // try.
        form.setItems(controls::listSettings, {name});
        form.setItemIndex(controls::listSettings, 0);
        form.setText(controls::edChop, "64");
        btnRetrieveClick(session);
        EXPECT_EQ(form.text(controls::edChop), "64");

        dialogs.nameAnswers = {kind};
        try {
            btnStoreClick(session);
            FAIL() << "no error";
        } catch (const platform::Error& e) {
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + (tmp / name));
        }
        EXPECT_EQ(form.items(controls::listSettings), Names{name});
        // symlink_status looks at the link itself, so a device link that the store had replaced
        // with a real file would show.
        EXPECT_FALSE(std::filesystem::is_regular_file(std::filesystem::symlink_status(tmp / name)));
    }
}

TEST_F(StoredSettings, LoadChangesTheToolOptionsOnly) {
    // Stored with the BSP "chart" on and the CSG one off, and other paths.
    form.setChecked(controls::btnQBSPChart, true);
    form.setText(controls::edQRADDlight, "stored");
    SaveSettingsFile(session, tmp / "set.stg");

    FakeForm f = FakeForm::withNewWindowDefaults();
    core::Session s{f, dialogs, clipboard, timer, launcher};
    s.programDir = session.programDir;
    s.toolNames = {"a", "b", "c", "d"};
    // On here but stored as off, so the load has to apply zeros too and must not take the BSP
    // chart, stored as on, for this one.
    f.setChecked(controls::btnQCSGChart, true);
    f.setText(controls::edMAP, "/maps/castle.map");
    f.setChecked(controls::btnQCSG, false);
    f.setChecked(controls::btnZHLT, true);
    f.setItems(controls::listWAD, {"/w/a.wad"});
    btnRetrieveClick(s);  // nothing selected
    EXPECT_EQ(f.text(controls::edQRADDlight), "");

    // Refreshing fills the list and selects its first entry, which is what lets the next click
    // find set.stg.
    RefreshSettingsList(s);
    btnRetrieveClick(s);
    EXPECT_TRUE(f.checked(controls::btnQBSPChart));
    EXPECT_FALSE(f.checked(controls::btnQCSGChart));
    EXPECT_EQ(f.text(controls::edQRADDlight), "stored");
    EXPECT_EQ(f.text(controls::edMAP), "/maps/castle.map");
    EXPECT_FALSE(f.checked(controls::btnQCSG));
    EXPECT_TRUE(f.checked(controls::btnZHLT));
    EXPECT_EQ(s.toolNames, (core::ToolNames{"a", "b", "c", "d"}));
    EXPECT_EQ(f.items(controls::listWAD), Names{"/w/a.wad"});

    // A file that vanished reads as empty: nothing changes.
    std::remove((tmp / "set.stg").c_str());
    f.setText(controls::edQRADDlight, "typed");
    btnRetrieveClick(s);
    EXPECT_EQ(f.text(controls::edQRADDlight), "typed");
}

TEST_F(StoredSettings, DeleteRemovesTheSelectedFileAndSelectsTheFirst) {
    for (const char* name : {"b.stg", "A.stg", "c.STG", ".hidden.stg", "notes.txt"})
        tmp.write(name, "");
    tmp.mkdir("folder.stg");
    RefreshSettingsList(session);
    // The suffix counts in either case, while hidden names, other suffixes and folders are left
    // out.
    EXPECT_EQ(form.items(controls::listSettings), (Names{"A.stg", "b.stg", "c.STG"}));
    EXPECT_EQ(form.itemIndex(controls::listSettings), 0);

    form.setItemIndex(controls::listSettings, 1);
    btnSetDelClick(session);
    EXPECT_FALSE(tmp.exists("b.stg"));
    EXPECT_EQ(form.items(controls::listSettings), (Names{"A.stg", "c.STG"}));
    EXPECT_EQ(form.itemIndex(controls::listSettings), 0);

    // A vanished file: nothing is deleted and the list stays as it was.
    std::remove((tmp / "A.stg").c_str());
    // After the last delete index 0 is A.stg, which is gone from disk. The click does not refresh
    // the list, so the entry stays.
    btnSetDelClick(session);
    EXPECT_EQ(form.items(controls::listSettings), (Names{"A.stg", "c.STG"}));
    form.setItemIndex(controls::listSettings, -1);
    btnSetDelClick(session);
    EXPECT_TRUE(tmp.exists("c.STG"));
}

}  // namespace
}  // namespace vesk::test
