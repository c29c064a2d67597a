/*
 * Drives SaveStateFile and LoadStateFile against vesk.ini and VESK_WADS.cgf in a temporary folder
 * and compares the bytes on disk, the controls of a fake form and the error messages. A save goes
 * from the form through the schema's rows to the ini and then writes the WAD list; a load takes
 * the two files in the same order, so a failure in the second leaves the effects of the first
 * behind. Round trips load into a second form whose session shares programDir with the first, so a
 * control's value can arrive there only by way of the disk.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include <functional>
#include <set>

#include "IniReference.h"
#include "SettingsFixture.h"
#include "handlers/SettingsLoad.h"
#include "platform/Error.h"
#include "platform/IniFile.h"
#include "settings/WadListText.h"

namespace vesk::test {
namespace {

using namespace settings;
using namespace handlers;
using StateFile = SettingsFixture;

TEST_F(StateFile, SchemaBindsEachControlOnceAndEachKeyOncePerSection) {
    const auto rows = ParameterSchema();
    // Adding or removing a row means changing this number and the 89 entries that
    // AwkwardValuesSurviveSaveLoadSave counts in a saved file.
    ASSERT_EQ(rows.size(), 89u);
    std::set<std::string_view> controls;
    std::set<std::pair<std::string_view, std::string_view>> keys;
    for (const SchemaRow& row : rows) {
        EXPECT_TRUE(controls.insert(row.control.name()).second) << row.control;
        EXPECT_TRUE(keys.insert({row.section, row.key}).second) << row.section << "/" << row.key;
    }
    // The comparison runs both ways: the four tool sections fill the indexes below kToolRowCount
    // and nothing else stands there. Stored settings depend on this, since they hold just that
    // first part of the table.
    for (size_t i = 0; i < rows.size(); ++i) {
        const bool tool = rows[i].section == "qcsg" || rows[i].section == "qbsp2" ||
                          rows[i].section == "vis" || rows[i].section == "qrad";
        EXPECT_EQ(tool, i < kToolRowCount) << rows[i].control;
    }
    // Loading reads every row once.
    auto order = loadOrder(rows.size());
    EXPECT_EQ(std::set<size_t>(order.begin(), order.end()).size(), rows.size());
    EXPECT_EQ(order.size(), rows.size());
}

TEST_F(StateFile, NewFileMatchesTheFixtureByteForByte) {
    SaveStateFile(session);
    EXPECT_EQ(tmp.read("vesk.ini"), fixture("new-window.ini"));
    EXPECT_TRUE(tmp.exists("VESK_WADS.cgf"));
    EXPECT_EQ(tmp.read("VESK_WADS.cgf"), "");
}

// The inode and last-write stamp of a file in the sandbox: both stay only
// when the file is neither replaced nor written.
std::pair<ino_t, std::int64_t> identityOf(const TempDir& dir, const char* name) {
    struct stat st {};
    // A missing file gives zeros, so a file that appears or vanishes between two calls counts as
    // changed too.
    if (::stat((dir / name).c_str(), &st) != 0)
        return {0, 0};
    // Seconds and nanoseconds become one count of nanoseconds: 1,000,000 s and 0 ns give 10^15.
    // Present-day times, near 2 x 10^18, still fit a signed 64-bit number.
    return {st.st_ino,
            static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

TEST_F(StateFile, SaveRewritesOnlyTheFilesWhoseBytesChange) {
    form.setItems(controls::listWAD, {"/wads/a.wad"});
    SaveStateFile(session);
    struct Case {
        const char* what;
        std::function<void()> change;
        bool iniChanges;
        bool wadsChange;
    };
    // The cases build on one another, as form and files carry over: in the last one edMAP still
    // holds castle.map, which is already on disk, so only the WAD list differs.
    const Case cases[] = {
        {"nothing changed", [] {}, false, false},
        {"a value", [&] { form.setText(controls::edMAP, "/maps/castle.map"); }, true, false},
        {"the WAD list", [&] { form.setItems(controls::listWAD, {"/wads/b.wad"}); }, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Old stamps, so that a rewrite within the clock's step still shows.
        for (const char* name : {"vesk.ini", "VESK_WADS.cgf"}) {
            const timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, (tmp / name).c_str(), old, 0), 0);
        }
        const auto iniBefore = identityOf(tmp, "vesk.ini");
        const auto wadsBefore = identityOf(tmp, "VESK_WADS.cgf");
        c.change();
        SaveStateFile(session);
        // A save that renames a new file into place shows in the inode, one that writes in place
        // shows in the stamp; the pair covers both.
        EXPECT_EQ(identityOf(tmp, "vesk.ini") != iniBefore, c.iniChanges);
        EXPECT_EQ(identityOf(tmp, "VESK_WADS.cgf") != wadsBefore, c.wadsChange);
        EXPECT_EQ(tmp.read("VESK_WADS.cgf"), formatWadList(form.items(controls::listWAD)));
        FakeForm loaded = FakeForm::withNewWindowDefaults();
        core::Session s{loaded, dialogs, clipboard, timer, launcher};
        s.programDir = session.programDir;
        LoadStateFile(s);
        EXPECT_EQ(loaded.text(controls::edMAP), form.text(controls::edMAP));
    }
}

TEST_F(StateFile, HandWrittenFileKeepsAllButTheChangedValues) {
    tmp.write("vesk.ini", fixture("hand-written.ini"));
    LoadStateFile(session);
    EXPECT_TRUE(form.checked(controls::btnGlview));
    EXPECT_EQ(form.text(controls::edQCSGThreads), "4");
    EXPECT_EQ(form.text(controls::edSubdivide), "240");
    EXPECT_EQ(form.text(controls::edLights), "  /maps/my lights.rad");
    EXPECT_EQ(form.text(controls::edMAP), "/maps/castle.map");
    EXPECT_EQ(form.position(controls::udVCTimer), 7);
    EXPECT_TRUE(form.checked(controls::btnZHLT));
    EXPECT_EQ(session.toolNames,
              (core::ToolNames{"hlcsg.exe", "hlbsp.exe", "hlvis.exe", "hlrad.exe"}));

    form.setChecked(controls::btnQBSPChart, true);
    form.setText(controls::edMAP, "/maps/keep.map");
    form.setPosition(controls::udVCTimer, 12);
    SaveStateFile(session);
    EXPECT_EQ(tmp.read("vesk.ini"), fixture("hand-written-saved.ini"));
}

// Saves src's window and loads it into a new window; every row must arrive.
void expectRoundTrip(SettingsFixture& f, const std::string& what) {
    SCOPED_TRACE(what);
    SaveStateFile(f.session);
    FakeForm loaded = FakeForm::withNewWindowDefaults();
    core::Session other{loaded, f.dialogs, f.clipboard, f.timer, f.launcher};
    other.programDir = f.session.programDir;
    LoadStateFile(other);
    // All rows are compared, not only those the caller changed, so a value that landed in the
    // wrong control shows there as well. rowValue turns the three kinds into text, so one
    // comparison serves them.
    for (const SchemaRow& row : ParameterSchema())
        EXPECT_EQ(rowValue(loaded, row), rowValue(f.form, row)) << row.control;
}

TEST_F(StateFile, EveryRowRoundTripsToItsOwnControl) {
    // One bool at a time away from its default, so that controls with the same
    // caption or key in another section cannot stand in for each other.
    for (const SchemaRow& row : ParameterSchema()) {
        if (row.kind != ValueKind::Bool)
            continue;
        // Turned against the row's own default, so a switch that starts on is stored as 0 and one
        // that starts off as 1; a load that did nothing would leave the default and fail.
        form.setChecked(core::SwitchControl{row.control}, !row.control.newWindowChecked());
        expectRoundTrip(*this, std::string(row.control.name()));
        form.setChecked(core::SwitchControl{row.control}, row.control.newWindowChecked());
    }
    int n = 0;
    // Each text gets its own number, value 1, value 2 and so on, so two text controls that swapped
    // their keys would not compare equal.
    for (const SchemaRow& row : ParameterSchema())
        if (row.kind == ValueKind::Text)
            form.setText(core::TextControl{row.control}, "value " + std::to_string(++n));
    form.setPosition(controls::udVCTimer, 17);
    expectRoundTrip(*this, "texts");
}

TEST_F(StateFile, AwkwardValuesSurviveSaveLoadSave) {
    const std::string longPath = "/maps/" + std::string(3000, 'd') + "/castle.map";
    form.setText(controls::edMAP, longPath);
    form.setText(controls::edCLine, "  ");
    form.setText(controls::edBSP, "\"/quoted dir\"");
    form.setText(controls::edTools, " lead and trail ");
    // Written as it stands, this text would open a [buttons] section of its own and switch version
    // control off with VCON=0.
    form.setText(controls::edHalfLife, "hl.exe\r\n[buttons]\r\nVCON=0");
    SaveStateFile(session);
    const std::string first = tmp.read("vesk.ini");

    FakeForm loaded = FakeForm::withNewWindowDefaults();
    core::Session other{loaded, dialogs, clipboard, timer, launcher};
    other.programDir = session.programDir;
    LoadStateFile(other);
    EXPECT_EQ(loaded.text(controls::edMAP), longPath);
    EXPECT_EQ(loaded.text(controls::edCLine), "  ");
    EXPECT_EQ(loaded.text(controls::edBSP), "\"/quoted dir\"");
    EXPECT_EQ(loaded.text(controls::edTools), " lead and trail ");
    // A line break cannot smuggle in a key: it is stored as blanks.
    EXPECT_EQ(loaded.text(controls::edHalfLife), "hl.exe  [buttons]  VCON=0");
    EXPECT_TRUE(loaded.checked(controls::btnVC));
    // One entry for each of the 89 rows: the text with the line breaks added none. CR and LF each
    // became one blank, hence the two blanks around [buttons].
    EXPECT_EQ(platform::ini::entries(first).size(), 89u);

    SaveStateFile(other);
    EXPECT_EQ(tmp.read("vesk.ini"), first);
}

TEST_F(StateFile, LoadKeepsWhatTheFileLacksOrCannotRead) {
    struct Case {
        const char* name;
        std::string ini;
        std::function<void(FakeForm&)> before;
        std::function<void(const FakeForm&)> after;
    };
    // A load overlays the form: a missing key or a bool that is no number leaves the control as
    // before() set it, while a key with an empty text clears the control. The minutes are the
    // exception: they go to 5 if the key is missing or unreadable, and a number outside 1 to 60 is
    // moved to the nearer end.
    const Case cases[] = {
        {"no file", "", [](FakeForm& f) { f.setText(controls::edMAP, "kept"); },
         [](const FakeForm& f) {
             EXPECT_EQ(f.text(controls::edMAP), "kept");
             EXPECT_EQ(f.position(controls::udVCTimer), 5);
         }},
        {"empty text clears, missing text keeps", "[files]\r\nbsp=\r\n",
         [](FakeForm& f) {
             f.setText(controls::edMAP, "kept");
             f.setText(controls::edBSP, "cleared");
         },
         [](const FakeForm& f) {
             EXPECT_EQ(f.text(controls::edMAP), "kept");
             EXPECT_EQ(f.text(controls::edBSP), "");
         }},
        {"no buttons section: toggles keep, spinner goes to 5", "[files]\r\nmap=m\r\n",
         [](FakeForm& f) {
             f.setChecked(controls::btnQCSG, false);
             f.setChecked(controls::btnZHLT, true);
             f.setPosition(controls::udVCTimer, 9);
         },
         [](const FakeForm& f) {
             EXPECT_FALSE(f.checked(controls::btnQCSG));
             EXPECT_TRUE(f.checked(controls::btnZHLT));
             EXPECT_TRUE(f.checked(controls::btnRUN));
             EXPECT_EQ(f.position(controls::udVCTimer), 5);
         }},
        {"words and empties keep bools", "[qcsg]\r\nglview=true\r\nv=\r\nchart=-1\r\nlow=0x0\r\n",
         [](FakeForm& f) {
             f.setChecked(controls::btnGlview, true);
             f.setChecked(controls::btnQCSGV, true);
             f.setChecked(controls::btnQCSGLow, true);
         },
         [](const FakeForm& f) {
             // true and the empty value give no number, so both switches stay on. -1 is not zero
             // and turns Chart on, and 0x0 is read as zero and turns Low off.
             EXPECT_TRUE(f.checked(controls::btnGlview));
             EXPECT_TRUE(f.checked(controls::btnQCSGV));
             EXPECT_TRUE(f.checked(controls::btnQCSGChart));
             EXPECT_FALSE(f.checked(controls::btnQCSGLow));
         }},
        {"minutes above the range", "[buttons]\r\nVCTimer=99\r\n", [](FakeForm&) {},
         [](const FakeForm& f) { EXPECT_EQ(f.position(controls::udVCTimer), 60); }},
        {"minutes below the range", "[buttons]\r\nVCTimer=-3\r\n", [](FakeForm&) {},
         [](const FakeForm& f) { EXPECT_EQ(f.position(controls::udVCTimer), 1); }},
        {"minutes unreadable", "[buttons]\r\nVCTimer=ten\r\n",
         [](FakeForm& f) { f.setPosition(controls::udVCTimer, 30); },
         [](const FakeForm& f) { EXPECT_EQ(f.position(controls::udVCTimer), 5); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeForm f = FakeForm::withNewWindowDefaults();
        core::Session s{f, dialogs, clipboard, timer, launcher};
        s.programDir = session.programDir;
        if (c.ini.empty())
            std::remove((tmp / "vesk.ini").c_str());
        else
            tmp.write("vesk.ini", c.ini);
        c.before(f);
        LoadStateFile(s);
        c.after(f);
    }
}

TEST_F(StateFile, LoadRunsTheHandlersOfVersionControlOnly) {
    // btnVC's click applies the state at once, before the load ends; seen here
    // because the WAD list that follows it fails to load.
    tmp.write("vesk.ini", "[buttons]\r\nVCON=0\r\nZHLT=1\r\nVCTimer=7\r\n");
    makeUnreadable("VESK_WADS.cgf");
    try {
        LoadStateFile(session);
        // FAIL returns from the test and is not caught below, so the checks after the catch run
        // only once the error has come.
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (tmp / "VESK_WADS.cgf"));
    }
    EXPECT_FALSE(form.checked(controls::btnVC));
    EXPECT_FALSE(form.enabled(controls::listFile));
    EXPECT_FALSE(form.enabled(controls::btnVCUpdate));
    // The new minutes reached the timer through the edit's change handler.
    EXPECT_EQ(timer.interval(), 7 * 60 * 1000);
    // ZHLT was set without the switch: the switch would have saved the file.
    EXPECT_TRUE(form.checked(controls::btnZHLT));
    // A save would also have added the rows this short file lacks, so unchanged bytes mean that
    // none took place.
    EXPECT_EQ(tmp.read("vesk.ini"), "[buttons]\r\nVCON=0\r\nZHLT=1\r\nVCTimer=7\r\n");
}

TEST_F(StateFile, UnchangedMinutesLeaveTheTimerAlone) {
    tmp.write("vesk.ini", "[buttons]\r\nVCTimer=5\r\n");
    const int before = timer.interval();
    LoadStateFile(session);
    EXPECT_EQ(timer.interval(), before);
    EXPECT_TRUE(timer.enabled());  // version control on, AUTO down
}

TEST_F(StateFile, FailedWriteStopsTheSaveAtThatRow) {
    tmp.mkdir("vesk.ini");
    form.setItems(controls::listWAD, {"/wads/halflife.wad"});
    try {
        SaveStateFile(session);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_EQ(std::string(e.what()), "Unable to write to " + (tmp / "vesk.ini"));
    }
    // The WAD list is written after the ini, and even an empty one makes a file, so its absence
    // shows that the save ended at the ini.
    EXPECT_FALSE(tmp.exists("VESK_WADS.cgf"));
}

// What a folder entry is: its type, and for a link where it points.
std::string describe(const std::string& path) {
    struct stat st {};
    // lstat looks at the entry itself; stat would follow a link and describe the device behind it.
    if (::lstat(path.c_str(), &st) != 0)
        return "missing";
    if (S_ISLNK(st.st_mode)) {
        std::array<char, 256> target{};
        // readlink adds no final NUL, so the text is built from the count it returns. A failure
        // gives -1, which max turns into an empty target, and a target beyond 256 bytes would be
        // cut.
        const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
        return "link to " +
               std::string(target.data(), static_cast<size_t>(std::max<ssize_t>(n, 0)));
    }
    return S_ISFIFO(st.st_mode) ? "fifo" : S_ISDIR(st.st_mode) ? "folder" : "file";
}

// Calls op and gives the message of the error it raises; "" for none.
std::string errorOf(const std::function<void()>& op) {
    try {
        op();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return "";
}

TEST_F(StateFile, FilesThatCannotBeReadAreNeitherReadWithoutEndNorReplaced) {
    struct Case {
        const char* file;
        const char* kind;
        std::function<void(const std::string& path)> make;
        bool loadFails;  // the WAD list reports what it cannot read
    };
    const auto fifo = [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0666), 0); };
    // Reading /dev/zero reaches no end, and opening a FIFO for reading normally waits for a
    // writer, so a load that did not first check the kind of file would not come back.
    const auto zero = [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); };
    const auto folder = [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0777), 0); };
    const auto unreadable = [](const std::string& p) {
        ASSERT_EQ(::symlink("/proc/self/mem", p.c_str()), 0);
    };
    // An ini that cannot be read counts as absent and the load goes on. The WAD list raises an
    // error instead, except for a folder, which is taken as no file and gives an empty list.
    const Case cases[] = {
        {"vesk.ini", "fifo", fifo, false},
        {"vesk.ini", "device", zero, false},
        {"vesk.ini", "unreadable", unreadable, false},
        {"VESK_WADS.cgf", "fifo", fifo, true},
        {"VESK_WADS.cgf", "device", zero, true},
        {"VESK_WADS.cgf", "folder", folder, false},
        {"VESK_WADS.cgf", "unreadable", unreadable, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.kind);
        TempDir dir;
        const std::string path = dir / c.file;
        c.make(path);
        const std::string before = describe(path);
        FakeForm f = FakeForm::withNewWindowDefaults();
        f.setText(controls::edMAP, "kept");
        core::Session s{f, dialogs, clipboard, timer, launcher};
        s.programDir = dir.path() + "/";
        const bool isIni = std::string(c.file) == "vesk.ini";

        EXPECT_EQ(errorOf([&] { LoadStateFile(s); }),
                  c.loadFails ? "Cannot open file " + path : "");
        EXPECT_EQ(f.text(controls::edMAP), "kept");
        // As at exit: the list it could not load is not written over the file.
        f.setItems(controls::listWAD, {"/wads/new.wad"});
        // In the WAD cases the ini is saved first and succeeds, so the message names the list; in
        // the others the save ends at the ini.
        EXPECT_EQ(errorOf([&] { SaveStateFile(s); }),
                  (isIni ? "Unable to write to " : "Cannot create file ") + path);
        // A save that renamed a regular file over the entry would turn the link or fifo into a
        // file.
        EXPECT_EQ(describe(path), before);
    }
}

}  // namespace
}  // namespace vesk::test
