/*
 * Checks which four tool names a session runs with. vesk.ini can hold two sets, [tools] and
 * [ztools], and btnZHLT picks one; loading and clicking the switch copy that set's keys over
 * session.toolNames, and a key the file lacks leaves the name that was there. The outcome thus
 * depends on the names before the call, and tests that stand for a restart first put kDefault
 * back.
 */
#include <gtest/gtest.h>

#include "SettingsFixture.h"
#include "handlers/SettingsLoad.h"
#include "platform/Error.h"

namespace vesk::test {
namespace {

using namespace settings;
using namespace handlers;
using ToolSet = SettingsFixture;

// The order of the keys and the CRLF ends matter, since the tests search a saved file for this
// whole block.
const std::string kTools =
    "[tools]\r\nqcsgName=qcsg.exe\r\nqbsp2Name=qbsp2.exe\r\nvisName=vis.exe\r\nqradName=qrad."
    "exe\r\n";
const std::string kZtools =
    "[ztools]\r\nqcsgName=hlcsg.exe\r\nqbsp2Name=hlbsp.exe\r\nvisName=hlvis.exe\r\nqradName=hlrad."
    "exe\r\n";
const core::ToolNames kDefault = core::defaultToolNames();
const core::ToolNames kZhlt{"hlcsg.exe", "hlbsp.exe", "hlvis.exe", "hlrad.exe"};

TEST_F(ToolSet, LoadTakesTheSetThatZhltSelects) {
    struct Case {
        const char* name;
        std::string ini;
        core::ToolNames expected;
    };
    // With only the CSG key present, the first name comes from the file and the other three stay
    // at the defaults. A key with an empty value is not missing: it makes the name empty.
    const Case cases[] = {
        {"neither section, ZHLT on", "[buttons]\r\nZHLT=1\r\n", kDefault},
        {"ztools, ZHLT on", kZtools + "[buttons]\r\nZHLT=1\r\n", kZhlt},
        {"ztools, ZHLT off", kZtools + "[buttons]\r\nZHLT=0\r\n", kDefault},
        {"only the CSG key",
         "[ztools]\r\nqcsgName=C:\\zhlt\\hlcsg.exe\r\n[buttons]\r\nZHLT=1\r\n",
         {"C:\\zhlt\\hlcsg.exe", "qbsp2.exe", "vis.exe", "qrad.exe"}},
        {"an empty name", "[tools]\r\nvisName=\r\n", {"qcsg.exe", "qbsp2.exe", "", "qrad.exe"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.toolNames = kDefault;
        form.setChecked(controls::btnZHLT, false);
        tmp.write("vesk.ini", c.ini);
        LoadStateFile(session);
        EXPECT_EQ(session.toolNames, c.expected);
    }
}

TEST_F(ToolSet, SwitchAlternatesBetweenCompleteSets) {
    tmp.write("vesk.ini", kTools + kZtools);
    LoadStateFile(session);
    EXPECT_EQ(session.toolNames, kDefault);
    // Ends with the switch on, so the reload below, which starts with it off, has to take ZHLT=1
    // from the file.
    for (const bool zhlt : {true, false, true}) {
        form.setChecked(controls::btnZHLT, zhlt);
        btnZHLTClick(session);
        EXPECT_EQ(session.toolNames, zhlt ? kZhlt : kDefault);
    }
    // The state file carries the last choice, and the hand-written sets, to the next start.
    const std::string ini = tmp.read("vesk.ini");
    EXPECT_NE(ini.find("ZHLT=1"), std::string::npos);
    EXPECT_EQ(ini.find(kTools + kZtools), 0u);
    session.toolNames = kDefault;
    form.setChecked(controls::btnZHLT, false);
    LoadStateFile(session);
    EXPECT_EQ(session.toolNames, kZhlt);
}

TEST_F(ToolSet, WithoutStandardSetTheZhltNamesStayUntilRestart) {
    tmp.write("vesk.ini", kZtools);
    LoadStateFile(session);
    form.setChecked(controls::btnZHLT, true);
    btnZHLTClick(session);
    EXPECT_EQ(session.toolNames, kZhlt);
    form.setChecked(controls::btnZHLT, false);
    btnZHLTClick(session);
    // Switching off reads [tools], which this file does not have, so there is nothing to replace
    // the names with.
    EXPECT_EQ(session.toolNames, kZhlt);
    // The next start begins from the start-up names, with ZHLT stored as 0.
    session.toolNames = kDefault;
    LoadStateFile(session);
    EXPECT_EQ(session.toolNames, kDefault);
}

TEST_F(ToolSet, SwitchKeepsTheWadListAndStopsOnAFailedSave) {
    tmp.write("vesk.ini", kZtools);
    form.setItems(controls::listWAD, {"/wads/a.wad", "", "/wads/b.wad"});
    form.setChecked(controls::btnZHLT, true);
    btnZHLTClick(session);
    EXPECT_EQ(form.items(controls::listWAD),
              (std::vector<std::string>{"/wads/a.wad", "", "/wads/b.wad"}));

    std::remove((tmp / "vesk.ini").c_str());
    tmp.mkdir("vesk.ini");
    form.setChecked(controls::btnZHLT, false);
    form.setItems(controls::listWAD, {"/wads/new.wad"});
    EXPECT_THROW(btnZHLTClick(session), platform::Error);
    // The error reaches the caller, and the clicked switch, the names in use and the unsaved list
    // entry stay as they were before the call.
    EXPECT_FALSE(form.checked(controls::btnZHLT));
    EXPECT_EQ(session.toolNames, kZhlt);
    EXPECT_EQ(form.items(controls::listWAD), std::vector<std::string>{"/wads/new.wad"});
}

// "Use these names" stores the names in the keys of the set in use; the rest
// of the state file stays, and the next load takes them.
TEST_F(ToolSet, StoredNamesGoIntoTheKeysOfTheSetInUse) {
    const core::ToolNames sdhlt{"hlcsg", "hlbsp", "hlvis", "hlrad"};
    for (const bool zhlt : {false, true}) {
        SCOPED_TRACE(zhlt);
        std::string before = "; mine\r\n";
        before.append(kTools).append(kZtools);
        tmp.write("vesk.ini", before);
        form.setChecked(controls::btnZHLT, zhlt);
        storeToolNames(session, sdhlt);
        EXPECT_EQ(session.toolNames, sdhlt);
        const std::string ini = tmp.read("vesk.ini");
        EXPECT_EQ(ini.find("; mine\r\n"), 0u);
        const std::string stored =
            "qcsgName=hlcsg\r\nqbsp2Name=hlbsp\r\nvisName=hlvis\r\nqradName=hlrad\r\n";
        // The header is part of the search, which ties the new names to the right section.
        EXPECT_NE(ini.find((zhlt ? "[ztools]\r\n" : "[tools]\r\n") + stored), std::string::npos)
            << ini;
        EXPECT_NE(ini.find(zhlt ? kTools : kZtools), std::string::npos) << ini;
        // Start-up names again, while btnZHLT keeps its position, so the new names can only come
        // from the section just written.
        session.toolNames = kDefault;
        LoadStateFile(session);
        EXPECT_EQ(session.toolNames, sdhlt);
    }
}

}  // namespace
}  // namespace vesk::test
