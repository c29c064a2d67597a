/*
 * Runs one dialog twice against scripted answers, first a chosen file and then a cancel, and
 * checks what is kept between the runs: the name carries over into the second request, and the
 * process's current directory follows the chosen file.
 */
#include "core/FileDialog.h"

#include <gtest/gtest.h>
#include <filesystem>

#include "Fakes.h"
#include "TempDir.h"

namespace vesk::core {
namespace {

TEST(FileDialog, OffersTheLastChosenNameAndMovesTheCurrentDirectory) {
    test::CurrentDirectoryGuard guard;
    test::TempDir dir;
    dir.mkdir("maps");
    test::ScriptedDialogs dialogs;
    FileDialog dialog{dialogs, FileDialogKind::Open};

    // Answers are used in order; nullopt stands for the cancel.
    dialogs.fileAnswers = {dir / "maps/castle.map", std::nullopt};
    dialog.title = "Select MAP File";
    dialog.filterIndex = 1;
    ASSERT_TRUE(dialog.execute());
    EXPECT_EQ(dialog.fileName, dir / "maps/castle.map");
    // Both sides are resolved, since the temporary directory may be reached through a symbolic
    // link.
    EXPECT_EQ(std::filesystem::canonical(std::filesystem::current_path()),
              std::filesystem::canonical(dir / "maps"));

    dialog.title = "Select Half-Life EXE File";
    dialog.filterIndex = 3;
    EXPECT_FALSE(dialog.execute());
    EXPECT_EQ(dialog.fileName, dir / "maps/castle.map");  // a cancel keeps the name

    ASSERT_EQ(dialogs.fileRequests.size(), 2u);
    EXPECT_EQ(dialogs.fileRequests[0].offeredName, "");
    EXPECT_EQ(dialogs.fileRequests[1].title, "Select Half-Life EXE File");
    EXPECT_EQ(dialogs.fileRequests[1].filterIndex, 3);
    EXPECT_EQ(dialogs.fileRequests[1].offeredName, dir / "maps/castle.map");
}

}  // namespace
}  // namespace vesk::core
