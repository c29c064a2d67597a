/*
 * Checks the browse handlers, which ask a dialog for a file or folder and put the answer in an
 * edit of the form. Answers are queued in the fake session and taken in order, a null one standing
 * for a cancelled dialog. Choosing a map can also refresh the version list, which the tests feed
 * with files in a temporary program folder.
 */
#include "handlers/Browse.h"

#include <gtest/gtest.h>

#include "FakeSession.h"
#include "TempDir.h"

namespace vesk::handlers {
namespace {

using test::ScriptedDialogs;

class Browse : public ::testing::Test, protected test::FakeSession {
protected:
    // The program folder is handed over with a closing slash. The version files written by the
    // tests lie under vc inside it.
    Browse() { session.programDir = programDir.path() + "/"; }

    test::CurrentDirectoryGuard cwd;
    test::TempDir programDir;
    test::TempDir maps;
};

TEST_F(Browse, FileBrowsesSetTitleFilterAndTheirEdit) {
    const struct {
        void (*handler)(core::Session&);
        const char* title;
        int filterIndex;
        core::Control<core::Edit> edit;
    } cases[] = {
        {btnMAPClick, "Select MAP File", 1, controls::edMAP},
        {btnHalfLifeExeClick, "Select Half-Life EXE File", 3, controls::edHalfLife},
        {btnLightsClick, "Select RAD File", 4, controls::edLights},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The name is built from the edit's own name, so each row expects a different path.
        const std::string chosen = maps / (std::string(c.edit.name) + ".file");
        form.setText(c.edit, "before");
        // Two calls follow, and the first takes the null answer, so the old text must survive that
        // call.
        dialogs.fileAnswers = {std::nullopt, chosen};
        c.handler(session);  // cancelled
        EXPECT_EQ(form.text(c.edit), "before");
        c.handler(session);
        EXPECT_EQ(form.text(c.edit), chosen);
        const auto& request = dialogs.fileRequests.back();
        EXPECT_EQ(request.kind, core::FileDialogKind::Open);
        EXPECT_EQ(request.title, c.title);
        EXPECT_EQ(request.filterIndex, c.filterIndex);
    }
}

TEST_F(Browse, TheSharedDialogOffersTheNameLastChosenByAnyHandler) {
    // The second dialog is cancelled, as just the name it offers matters. It belongs to another
    // handler with another filter, yet starts from the map chosen before.
    dialogs.fileAnswers = {maps / "castle.map", std::nullopt};
    btnMAPClick(session);
    btnHalfLifeExeClick(session);
    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[1].offeredName, maps / "castle.map");
    EXPECT_EQ(dialogs.fileRequests[1].filterIndex, 3);
}

TEST_F(Browse, ChoosingAMapRefreshesTheVersionListOnlyWithVersionControlOn) {
    maps.write("castle.map", "map");
    programDir.write("vc/castle/castle001.map", "v1");
    programDir.write("vc/castle/castle002.map", "v2");

    // The version files already exist, so an empty list after this choice is due to the unticked
    // box and not to a lack of versions.
    form.setChecked(controls::btnVC, false);
    dialogs.fileAnswers = {maps / "castle.map"};
    btnMAPClick(session);
    EXPECT_TRUE(form.items(controls::listFile).empty());
    EXPECT_EQ(session.vc.mapName, "");

    form.setChecked(controls::btnVC, true);
    dialogs.fileAnswers = {std::nullopt};
    btnMAPClick(session);  // cancelled: no refresh
    EXPECT_TRUE(form.items(controls::listFile).empty());

    dialogs.fileAnswers = {maps / "castle.map"};
    btnMAPClick(session);
    // The newest version comes first, and the next number is one above the highest found: 2 + 1 =
    // 3.
    EXPECT_EQ(form.items(controls::listFile), (std::vector<std::string>{"castle002", "castle001"}));
    EXPECT_EQ(session.vc.nextNumber, 3);
}

TEST_F(Browse, DirectoryBrowsesFillTheirEditOnlyOnOk) {
    const struct {
        void (*handler)(core::Session&);
        core::Control<core::Edit> edit;
    } cases[] = {{btnBSPDirClick, controls::edBSP}, {btnToolsDirClick, controls::edTools}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        form.setText(c.edit, "before");
        dialogs.directoryAnswers = {std::nullopt, "/opt/half-life/valve/maps"};
        c.handler(session);
        EXPECT_EQ(form.text(c.edit), "before");
        c.handler(session);
        EXPECT_EQ(form.text(c.edit), "/opt/half-life/valve/maps");
    }
    // Two handlers called twice each make four requests, so the cancelled calls did ask.
    EXPECT_EQ(dialogs.directoryRequests, 4);
}

}  // namespace
}  // namespace vesk::handlers
