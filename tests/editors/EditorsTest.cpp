/*
 * Drives the open, save and clipboard handlers of the batch and lights areas through a fake
 * session. A test queues the answer a dialog will give, calls a handler, then reads the area, the
 * recorded dialog requests, the clipboard or the files in a temporary directory. Failures leave
 * the handlers as platform errors, which the tests compare by message. Several tests fill both
 * areas first, so that a handler that touched the wrong one would show.
 */
#include "editors/Editors.h"

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "FakeSession.h"
#include "OrdinaryUser.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "platform/Error.h"

namespace vesk::editors {
namespace {

using Handler = void (*)(core::Session&);

std::string fixture(const std::string& name) {
    return std::string{VESK_FIXTURES_DIR} + "/editors/" + name;
}

// The message of the platform error a call throws; empty when it throws none.
template <class F>
std::string errorOf(F&& call) {
    // Another type of exception passes through and fails the test, so an unexpected failure is not
    // taken for "no error".
    try {
        call();
    } catch (const platform::Error& e) {
        return e.what();
    }
    return {};
}

// TEST_F derives each test from this class, so the protected base lets the test bodies use
// session, form, dialogs and clipboard by their bare names.
class Editors : public ::testing::Test, protected test::FakeSession {
protected:
    // Opens a file into an area through the open handler.
    void open(Handler handler, const std::string& path) {
        // The answer has to be queued first, because the handler asks its dialog during the call.
        dialogs.fileAnswers.emplace_back(path);
        handler(session);
    }
    // Saves an area to a file in the sandbox through the save handler.
    std::string save(Handler handler, const std::string& name) {
        dialogs.fileAnswers.emplace_back(dir / name);
        handler(session);
        // The result comes from the disk, not from the area, so callers compare the bytes that
        // were really written.
        return dir.read(name);
    }

    test::CurrentDirectoryGuard cwd;
    test::TempDir dir;
};

TEST_F(Editors, BatchFilesRoundTripWithCrLfBreaks) {
    const struct {
        const char* file;
        std::string text;
    } cases[] = {
        {"lf_only.bat", "@echo off\r\nqcsg.exe castle\r\nqbsp2.exe castle\r\n"},
        {"cr_only.bat", "qcsg.exe castle\r\nvis.exe castle\r\n"},
        {"no_final_break.bat", "qcsg.exe castle\r\nqbsp2.exe castle"},
    };
    for (const auto& c : cases) {
        // The old text shows that opening replaces the contents instead of adding to them.
        form.setText(controls::memoBAT, "old text");
        open(btnBATOpenClick, fixture(c.file));
        EXPECT_EQ(form.text(controls::memoBAT), c.text) << c.file;
        EXPECT_EQ(save(saveBatchPage, c.file), c.text) << c.file;
    }
    // Three files, each opened and then saved, give six requests. The assertion also guards the
    // indexing below.
    ASSERT_EQ(dialogs.fileRequests.size(), 6u);
    // Opens sit at even indexes and their saves right after them, so i = 2 checks requests 2 and 3
    // of the second file.
    for (size_t i = 0; i < 6; i += 2) {
        EXPECT_EQ(dialogs.fileRequests[i].kind, core::FileDialogKind::Open);
        EXPECT_EQ(dialogs.fileRequests[i].title, "Open BAT File");
        EXPECT_EQ(dialogs.fileRequests[i].filterIndex, 2);
        EXPECT_EQ(dialogs.fileRequests[i + 1].kind, core::FileDialogKind::Save);
        EXPECT_EQ(dialogs.fileRequests[i + 1].title, "Save BAT File");
        EXPECT_EQ(dialogs.fileRequests[i + 1].filterIndex, 2);
    }
}

TEST_F(Editors, GeneratedBatchIsSavedAsHeldOverAnExistingFileUnderTheTypedName) {
    const std::string generated = "qcsg.exe castle\r\nqbsp2.exe castle\r\n";
    form.setText(controls::memoBAT, generated);
    // The old file is longer than the new text, so a save that did not cut it short would leave
    // its tail behind.
    dir.write("mybatch", "an older and longer batch that is replaced\r\n");
    EXPECT_EQ(save(saveBatchPage, "mybatch"), generated);
    // The name typed has no extension, and the save must not add one.
    EXPECT_FALSE(dir.exists("mybatch.bat"));
}

TEST_F(Editors, OpeningTheSameTextLeavesTheAreaUntouched) {
    // This is what no_final_break.bat reads as once its breaks are converted, so the open has
    // nothing to change.
    form.setText(controls::memoBAT, "qcsg.exe castle\r\nqbsp2.exe castle");
    form.select(controls::memoBAT, 0, 4);
    open(btnBATOpenClick, fixture("no_final_break.bat"));
    EXPECT_EQ(form.selectedText(controls::memoBAT), "qcsg");  // setText would have cleared it
}

TEST_F(Editors, RadEditorReadsRichOrPlainTextAndSavesPlainLines) {
    open(btnRADOpenClick, fixture("lights.rtf"));
    // C3 A9 is the UTF-8 form of an accented e. The last line has no break, so the save below has
    // to add one.
    const std::string lights =
        "// torch \xC3\xA9t\xC3\xA9\r\ntorch01 255 200 100 150\r\nlamp\t128 128 255 80";
    EXPECT_EQ(form.text(controls::memoRAD), lights);
    EXPECT_EQ(save(btnRADSaveClick, "castle.rad"), lights + "\r\n");

    open(btnRADOpenClick, fixture("plain.rad"));
    EXPECT_EQ(form.text(controls::memoRAD), "light1 255 128 64 300\r\nlight2 10 20 30 40\r\n");
    // This text already ends in CR LF, so it is saved without a further break.
    EXPECT_EQ(save(btnRADSaveClick, "plain.rad"), form.text(controls::memoRAD));

    ASSERT_EQ(dialogs.fileRequests.size(), 4u);
    EXPECT_EQ(dialogs.fileRequests[0].title, "Open RAD File");
    EXPECT_EQ(dialogs.fileRequests[0].filterIndex, 4);
    EXPECT_EQ(dialogs.fileRequests[1].title, "Save RAD File");
    EXPECT_EQ(dialogs.fileRequests[1].filterIndex, 4);
    EXPECT_EQ(form.text(controls::memoBAT), "");  // the other area is not touched
}

TEST_F(Editors, CancelledDialogsChangeNothing) {
    dir.write("keep.bat", "kept");
    // Both areas are refilled for each handler, so a change made by one cannot hide behind
    // another.
    for (Handler handler : {btnBATOpenClick, saveBatchPage, btnRADOpenClick, btnRADSaveClick}) {
        form.setText(controls::memoBAT, "batch");
        form.setText(controls::memoRAD, "lights");
        dialogs.fileAnswers.emplace_back(std::nullopt);
        handler(session);
        EXPECT_EQ(form.text(controls::memoBAT), "batch");
        EXPECT_EQ(form.text(controls::memoRAD), "lights");
    }
    EXPECT_EQ(dir.read("keep.bat"), "kept");
    // The one entry is keep.bat: a cancelled save leaves no new file behind, not even an empty
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST_F(Editors, ClipboardCommandsActOnTheirOwnAreaOnly) {
    const struct {
        core::Control<core::Area> area;
        core::Control<core::Area> other;
        Handler cut, copy, paste;
    } editors[] = {
        {controls::memoBAT, controls::memoRAD, btnCutClick, btnCopyClick, pasteIntoBatchPage},
        {controls::memoRAD, controls::memoBAT, btnRADCutClick, btnRADCopyClick, btnRADPasteClick},
    };
    for (const auto& e : editors) {
        SCOPED_TRACE(e.area.name);
        form.setText(e.other, "other area");
        // This selection is read again at the end of the pass, since text alone would not show
        // that the other area had been disturbed.
        form.select(e.other, 0, 5);

        form.setText(e.area, "vis.exe\r\nrad.exe");
        // Seven characters of "vis.exe" plus CR and LF make nine, so the selection takes the first
        // line with its break.
        form.select(e.area, 0, 9);
        e.copy(session);
        EXPECT_EQ(clipboard.value, "vis.exe\r\n");
        EXPECT_EQ(form.text(e.area), "vis.exe\r\nrad.exe");

        // The arguments are start and length: offset 9 is just past the first break, and three
        // characters cover "rad".
        form.select(e.area, 9, 3);
        e.cut(session);
        EXPECT_EQ(clipboard.value, "rad");
        EXPECT_EQ(form.text(e.area), "vis.exe\r\n.exe");

        // The selected "vis" is replaced, and the pasted LF becomes CR LF on the way in, so the
        // area keeps its rule for breaks.
        form.select(e.area, 0, 3);
        clipboard.value = "csg\nbsp";  // a lone LF from another program
        e.paste(session);
        EXPECT_EQ(form.text(e.area), "csg\r\nbsp.exe\r\n.exe");

        // With nothing selected, cut and copy do nothing; paste inserts at the caret.
        form.select(e.area, 0, 0);
        // This value does two jobs: it would be lost if an empty selection were copied, and it is
        // the text then pasted at offset 0.
        clipboard.value = "kept";
        e.cut(session);
        e.copy(session);
        EXPECT_EQ(clipboard.value, "kept");
        EXPECT_EQ(form.text(e.area), "csg\r\nbsp.exe\r\n.exe");
        e.paste(session);
        EXPECT_EQ(form.text(e.area), "keptcsg\r\nbsp.exe\r\n.exe");

        EXPECT_EQ(form.text(e.other), "other area");
        EXPECT_EQ(form.selectedText(e.other), "other");
    }
}

TEST_F(Editors, FailuresAreReportedAndTheAreaKeepsItsText) {
    // The paths are built up front because each one is used both as the dialog's answer and inside
    // the expected message.
    const std::string missing = dir / "missing.bat";
    const std::string noFolder = dir / "no/such/folder/out.bat";
    const std::string fifo = dir / "pipe.bat";
    dir.mkdir("a folder");
    // A named pipe exists as a path but blocks a plain open until the other end is opened, so a
    // careless handler would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    const struct {
        Handler handler;
        std::string path;
        std::string message;
    } cases[] = {
        {btnBATOpenClick, missing, "Cannot open file " + missing},
        {btnRADOpenClick, missing, "Cannot open file " + missing},
        {btnBATOpenClick, dir / "a folder", "Cannot open file " + (dir / "a folder")},
        {saveBatchPage, noFolder, "Cannot create file " + noFolder},
        {btnRADSaveClick, noFolder, "Cannot create file " + noFolder},
        {saveBatchPage, dir / "a folder", "Cannot create file " + (dir / "a folder")},
        // Neither waits for a writer nor reads without end.
        {btnBATOpenClick, fifo, "Cannot open file " + fifo},
        {btnRADOpenClick, fifo, "Cannot open file " + fifo},
        {btnBATOpenClick, "/dev/zero", "Cannot open file /dev/zero"},
        {btnRADOpenClick, "/dev/zero", "Cannot open file /dev/zero"},
        {saveBatchPage, fifo, "Cannot create file " + fifo},
        {btnRADSaveClick, fifo, "Cannot create file " + fifo},
    };
    for (const auto& c : cases) {
        // Both areas are refilled before each row, so text lost in one row is not blamed on the
        // next.
        form.setText(controls::memoBAT, "batch");
        form.setText(controls::memoRAD, "lights");
        dialogs.fileAnswers.emplace_back(c.path);
        EXPECT_EQ(errorOf([&] { c.handler(session); }), c.message);
        EXPECT_EQ(form.text(controls::memoBAT), "batch");
        EXPECT_EQ(form.text(controls::memoRAD), "lights");
    }
    // A save into a missing folder fails without creating the folders on the way.
    EXPECT_FALSE(std::filesystem::exists(noFolder));
    // The refused saves must also leave the pipe in place, not put a regular file under its name.
    EXPECT_EQ(std::filesystem::status(fifo).type(), std::filesystem::file_type::fifo);
}

TEST_F(Editors, SavesGoThroughLinksAndLeaveProtectedFilesAlone) {
    dir.write("real/lights.rad", "old");
    // A relative link target is resolved from the folder that holds the link, so this points at
    // real/lights.rad inside the sandbox.
    std::filesystem::create_symlink("real/lights.rad", dir / "lights.rad");
    form.setText(controls::memoRAD, "new");
    EXPECT_EQ(save(btnRADSaveClick, "lights.rad"), "new\r\n");
    // Writing a new file and renaming it over this name would have turned the link into a regular
    // file. As it is still a link, the text read back came from its target.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "lights.rad"));

    // As a user without root's rights, in a folder open to all.
    dir.write("kept.bat", "kept");
    ::chmod(dir.path().c_str(), 0777);
    ::chmod((dir / "kept.bat").c_str(), 0444);
    form.setText(controls::memoBAT, "batch");
    dialogs.fileAnswers.emplace_back(dir / "kept.bat");
    // Root may write to a read-only file, so the save has to run under another user. The folder is
    // writable for that user, who could delete and recreate the file; the refusal shows that the
    // save respects the mode of the file itself.
    const auto refused = test::asOrdinaryUser([this] {
        return errorOf([&] { saveBatchPage(session); }) ==
               "Cannot create file " + (dir / "kept.bat");
    });
    // An empty result means the switch of user was not possible, which says nothing about the
    // save, so the test is skipped instead of failed.
    if (!refused)
        GTEST_SKIP() << "cannot run as an ordinary user";
    EXPECT_TRUE(*refused);
    EXPECT_EQ(dir.read("kept.bat"), "kept");
}

TEST_F(Editors, FilesBeyondTheAreaCapacityAreRefused) {
    // A sparse file one byte over the capacity costs no disk space.
    dir.write("huge.bat", "");
    std::filesystem::resize_file(dir / "huge.bat", kMemoCapacity + 1);
    for (Handler handler : {btnBATOpenClick, btnRADOpenClick}) {
        form.setText(controls::memoBAT, "batch");
        form.setText(controls::memoRAD, "lights");
        dialogs.fileAnswers.emplace_back(dir / "huge.bat");
        // The refusal has its own message, unlike the "Cannot open file" given for paths that
        // cannot be read.
        EXPECT_EQ(errorOf([&] { handler(session); }), "Text exceeds memo capacity");
        EXPECT_EQ(form.text(controls::memoBAT), "batch");
        EXPECT_EQ(form.text(controls::memoRAD), "lights");
    }

    // The text counts too: LF breaks grow into CR LF breaks.
    dir.write("grows.bat", "a\nb\nc");
    // The file has five bytes, and its two LF breaks gain one byte each, giving seven. A limit of
    // 7 is met exactly and accepted; with 6 the file itself would fit but its text does not.
    EXPECT_EQ(readAreaFile(dir / "grows.bat", batchTextFromBytes, 7), "a\r\nb\r\nc");
    EXPECT_EQ(errorOf([&] { readAreaFile(dir / "grows.bat", batchTextFromBytes, 6); }),
              "Text exceeds memo capacity");
}

}  // namespace
}  // namespace vesk::editors
