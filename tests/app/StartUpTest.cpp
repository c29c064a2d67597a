/*
 * Tests how the main window starts, closes and reports errors. Most tests go through the fixture:
 * window() gives the window working in the sandbox programDir, closeWindow() ends it so that its
 * state reaches vesk.ini, and the next window() starts again over the same files. The last test
 * runs the real binary in a child process and judges it from outside, by its files, working
 * directory and exit status.
 */
#include <sys/wait.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>

#include "ErrorBoxes.h"
#include "MainWindowFixture.h"
#include "TestPaths.h"

namespace vesk::test {
namespace {

namespace stdfs = std::filesystem;

class StartUp : public MainWindowFixture {};

TEST_F(StartUp, MakesTheVersionStoreRootAndKeepsAnExistingOne) {
    window();
    EXPECT_TRUE(stdfs::is_directory(programDir / "vc"));
    closeWindow();

    // Written while no window is open, so the second start meets a filled store; a start that made
    // the root afresh would lose this file.
    programDir.write("vc/castle/castle001.map", "version one");
    window();
    EXPECT_EQ(programDir.read("vc/castle/castle001.map"), "version one");
}

TEST_F(StartUp, WorksInTheProgramFolderWhereverItWasStarted) {
    TempDir elsewhere;
    // Leaves for another folder before the window is built, so that the match below can only come
    // from the start itself.
    stdfs::current_path(elsewhere.path());
    auto& w = window();
    EXPECT_EQ(stdfs::canonical(stdfs::current_path()), stdfs::canonical(programDir.path()));
    EXPECT_EQ(w.session().programDir, programDir.path() + "/");
    EXPECT_EQ(w.session().toolNames, core::defaultToolNames());
}

TEST_F(StartUp, ListsTheStoredSettingsAndSelectsTheFirst) {
    // The third row writes its files out of order and adds notes.txt, so it checks the sorting and
    // the .stg filter together.
    const struct {
        std::vector<std::string> files;
        std::vector<std::string> listed;
    } cases[] = {
        {{}, {}},
        {{"castle.stg"}, {"castle.stg"}},
        {{"zeta.stg", "Alpha.stg", "beta.stg", "notes.txt"}, {"Alpha.stg", "beta.stg", "zeta.stg"}},
    };
    for (const auto& c : cases) {
        TempDir folder;
        for (const auto& name : c.files)
            folder.write(name, "");
        // Each case needs a folder of its own, so the window is built here and not by window().
        // The files must exist first, because the list is expected full straight after
        // construction.
        app::TformMain w(testEnvironment(dialogs, clipboard, launcher, folder / "vesk"));
        EXPECT_EQ(w.items(controls::listSettings), c.listed);
        EXPECT_EQ(w.itemIndex(controls::listSettings), c.listed.empty() ? -1 : 0);
    }
}

TEST_F(StartUp, ClosingSavesTheWindowState) {
    window().setText(controls::edMAP, "/maps/castle.map");
    closeWindow();
    EXPECT_NE(programDir.read("vesk.ini").find("map=/maps/castle.map"), std::string::npos);
    window();
    EXPECT_EQ(window().text(controls::edMAP), "/maps/castle.map");
}

TEST_F(StartUp, AnEscapingErrorIsShownInTheErrorBoxAndTheProgramGoesOn) {
    // Without this the error would be recorded, as in the next test, and the timer would find no
    // modal box.
    RealErrorBox realBox;
    window().setText(controls::edTools, programDir / "no-such-folder");
    window().setText(controls::edMAP, programDir / "castle.map");
    QString caption, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Queued before the click, which does not return until the box is closed. The timer fires
    // inside the box's event loop, reads the box and accepts it.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        text = box->text();
        icon = box->icon();
        box->accept();
    });
    qobject_cast<QAbstractButton*>(window().control(controls::btnCompile))->click();
    EXPECT_EQ(caption, "VESK");
    EXPECT_EQ(icon, QMessageBox::Critical);
    EXPECT_EQ(text.toStdString(),
              "Cannot create file " + (programDir / "no-such-folder") + "/vesk.bat.");
    EXPECT_TRUE(launcher.calls.empty());
    // The window goes on working.
    window().setText(controls::edCLine, "-dev");
    EXPECT_EQ(window().text(controls::edCLine), "-dev");
}

// Under the tests the error box is recorded, not shown, and the record is
// emptied by taking it.
TEST_F(StartUp, TheTestsRecordTheErrorBoxInsteadOfShowingIt) {
    window().setText(controls::edTools, programDir / "no-such-folder");
    window().setText(controls::edMAP, programDir / "castle.map");
    qobject_cast<QAbstractButton*>(window().control(controls::btnCompile))->click();
    const std::vector<std::string> expected = {"Cannot create file " +
                                               (programDir / "no-such-folder") + "/vesk.bat."};
    EXPECT_EQ(takeErrorBoxes(), expected);
    EXPECT_TRUE(takeErrorBoxes().empty());
    EXPECT_TRUE(launcher.calls.empty());
}

// The real program, copied into a sandbox, started with arguments that it
// must ignore, and asked to end as a session manager would.
TEST(Program, IgnoresArgumentsWorksInItsFolderAndSavesOnTermination) {
    TempDir folder;
    stdfs::copy_file(stdfs::path(VESK_BINARY_DIR) / "vesk", folder / "vesk");
    const std::string exe = folder / "vesk";
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // The child moves to / so that being in the sandbox later is the program's own doing. If execl
    // fails, _exit ends the child at once, so that it does not run on as a second copy of the
    // tests.
    if (pid == 0) {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::chdir("/");
        ::execl(exe.c_str(), exe.c_str(), "--settings", "castle.map", "-x", nullptr);
        ::_exit(127);
    }
    // Wait (bounded) until start-up has made the version store's root.
    for (int i = 0; i < 600 && !stdfs::is_directory(folder / "vc"); ++i) {
        // 600 rounds of 50 ms wait about 30 seconds at most.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // The handler of the signal is in place before the window is built.
    ASSERT_TRUE(stdfs::is_directory(folder / "vc"));
    // This link exists only while the child does, so it is read before the signal is sent.
    const auto cwd = stdfs::read_symlink("/proc/" + std::to_string(pid) + "/cwd");
    EXPECT_EQ(stdfs::canonical(cwd), stdfs::canonical(folder.path()));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // False if the signal itself killed the child, so this shows that SIGTERM led to an ordinary
    // exit.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(folder.exists("vesk.ini"));
}

}  // namespace
}  // namespace vesk::test
