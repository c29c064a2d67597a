/*
 * Tests the folder picker against a small sandbox tree. The picker starts in the process's current
 * directory and moves it with each folder opened, so the fixture enters the sandbox before a test
 * builds a window. Its list holds the path from the root down to the current folder and then the
 * subfolders, so rows above currentFolderRow() lead up and rows below it lead down.
 * pickDirectory() and the error box block in a modal loop, so their tests first queue the user's
 * action with onNextModal().
 */
#include "app/TformDir.h"

#include <unistd.h>

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>

#include "TempDir.h"
#include "app/Bytes.h"

namespace vesk::app {
namespace {

// One QApplication for all the tests, on the offscreen platform unless
// another one is asked for.
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
        // QApplication keeps references to argc and argv, so both are members that outlive it.
        app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    // 15 characters and the terminating null fill the array exactly. It is an array because argv
    // needs writable characters.
    char name_[16] = "tform_dir_tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};
// The variable exists to make the registration run before main. GoogleTest owns the environment
// and deletes it.
const auto* const qtEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// Runs the action on the next modal window of type W once it is shown, from
// inside its event loop.
template <class W>
void onNextModal(std::function<void(W*)> action) {
    auto* timer = new QTimer;
    // An interval of zero fires on every pass of the event loop. The timer repeats because the
    // window may not be up on the first pass.
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        if (auto* window = qobject_cast<W*>(QApplication::activeModalWidget())) {
            // Stopped before the action, so that an action which runs events itself is not started
            // a second time.
            timer->stop();
            // Deletion has to wait for the event loop, since this code runs inside the timer's own
            // signal.
            timer->deleteLater();
            action(window);
        }
    });
    timer->start();
}

// Resolves symbolic links, so that the sandbox's path compares equal to the current directory as
// the system reports it. The folder must exist, or this throws.
QString canonical(const std::string& path) {
    return QString::fromStdString(std::filesystem::canonical(path).string());
}

class TformDirTest : public ::testing::Test {
protected:
    TformDirTest() {
        // Mixed case and a hidden name test the sorting; Alpha comes before Alpha/inner so that
        // the parent is there first.
        for (const char* name : {"b", "Alpha", "c", ".hidden", "Alpha/inner"})
            sandbox.mkdir(name);
        sandbox.write("file.txt", "not a folder");
        std::filesystem::current_path(sandbox.path());
        start = canonical(sandbox.path());
    }

    // The list's lines for a folder: its path from the root, then subfolders.
    static QStringList expectedList(const QString& folder, const QStringList& subfolders) {
        // SkipEmptyParts drops the empty piece before the leading slash: /tmp/x with subfolder b
        // gives "/", "tmp", "x", "b".
        QStringList lines{"/"};
        lines << folder.split('/', Qt::SkipEmptyParts) << subfolders;
        return lines;
    }

    // Declared first, so it is constructed before the constructor's body changes the directory and
    // destroyed after the sandbox.
    test::CurrentDirectoryGuard cwd;
    test::TempDir sandbox;
    QString start;
};

TEST_F(TformDirTest, LooksLikeThePicker) {
    TformDir window;
    EXPECT_EQ(window.windowTitle(), "Select Directory");
    EXPECT_EQ(window.size(), QSize(369, 326));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(window.minimumSize(), window.maximumSize());
    EXPECT_TRUE(window.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(window.windowFlags() & Qt::WindowMaximizeButtonHint);

    auto* ok = window.findChild<QPushButton*>("btnOkay");
    auto* cancel = window.findChild<QPushButton*>("btnCancel");
    ASSERT_TRUE(ok && cancel);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_EQ(cancel->text(), "Cancel");
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(window.findChild<QListWidget*>("listDir")->accessibleName(), "Directory");
    ASSERT_FALSE(window.driveTexts().isEmpty());
    EXPECT_EQ(window.driveTexts().first(), "/");
}

TEST_F(TformDirTest, StartsInTheCurrentDirectoryShowingItsPathAndSubfolders) {
    TformDir window;
    EXPECT_EQ(QString::fromStdString(window.directory()), start);
    // Subfolders without regard to case, hidden ones last; files are not listed.
    EXPECT_EQ(window.listTexts(), expectedList(start, {"Alpha", "b", "c", ".hidden"}));
    // With /tmp/x as the start, the rows are "/", "tmp" and "x", so the current folder is row 2.
    EXPECT_EQ(window.listTexts()[window.currentFolderRow()], QDir(start).dirName());
}

// Folder names are bytes: one that is not UTF-8 is listed, opened and
// chosen under its own name, and so is a start inside it.
TEST_F(TformDirTest, FolderNamesThatAreNotUtf8AreKeptByteForByte) {
    // \xE2 before a plain letter is a broken UTF-8 sequence, while \xC2\xA0 is a valid no-break
    // space. The literal is split because the 1 would otherwise be read as part of the hex escape.
    const std::string name =
        "ch\xE2teau\xC2\xA0"
        "1";
    sandbox.mkdir(name + "/in\xE9");
    // Kept and compared as bytes; QString::fromStdString would replace the invalid ones.
    const std::string base = std::filesystem::canonical(sandbox.path()).string();
    {
        TformDir window;
        const QStringList texts = window.listTexts();
        const auto row = texts.indexOf(app::fromBytes(name));
        // A name that is not found gives -1, which fails here too, before the row is used.
        ASSERT_GT(row, window.currentFolderRow());
        window.openRow(static_cast<int>(row));
        EXPECT_EQ(window.directory(), base + "/" + name);
        EXPECT_EQ(std::filesystem::current_path().string(), base + "/" + name);
        EXPECT_EQ(window.listTexts().last(), app::fromBytes("in\xE9"));
        // A bare name is taken relative to the folder just opened. This also leaves the current
        // directory there for the next picker.
        ASSERT_TRUE(window.openFolder(app::fromBytes("in\xE9")));
    }
    TformDir again;
    EXPECT_EQ(again.directory(), base + "/" + name + "/in\xE9");
    // The row just above the current folder is its parent.
    again.openRow(again.currentFolderRow() - 1);
    EXPECT_EQ(again.directory(), base + "/" + name);
}

TEST_F(TformDirTest, OpeningFoldersMovesTheCurrentDirectory) {
    TformDir window;
    // Alpha sorts first, so it is the row right after the current folder.
    const int alpha = window.currentFolderRow() + 1;
    ASSERT_EQ(window.listTexts()[alpha], "Alpha");

    // A highlighted folder is not opened.
    window.findChild<QListWidget*>("listDir")->setCurrentRow(alpha);
    EXPECT_EQ(QString::fromStdString(window.directory()), start);

    window.openRow(alpha);
    EXPECT_EQ(QString::fromStdString(window.directory()), start + "/Alpha");
    EXPECT_EQ(QDir::currentPath(), start + "/Alpha");
    EXPECT_EQ(window.listTexts(), expectedList(start + "/Alpha", {"inner"}));
    EXPECT_EQ(window.labelText(), start + "/Alpha");

    // A row of the path above opens that folder.
    window.openRow(window.currentFolderRow() - 1);
    EXPECT_EQ(QString::fromStdString(window.directory()), start);
    EXPECT_EQ(QDir::currentPath(), start);

    // A root is chosen with its separator, from the list or the drive selector.
    window.openRow(0);
    EXPECT_EQ(window.directory(), "/");
    EXPECT_EQ(window.listTexts().first(), "/");
    EXPECT_EQ(window.currentFolderRow(), 0);
    // Leaves the root again by an absolute path, so that chooseDrive(0) has something to change.
    window.openFolder(start);
    window.chooseDrive(0);
    EXPECT_EQ(window.directory(), "/");
    EXPECT_EQ(QDir::currentPath(), "/");
}

TEST_F(TformDirTest, OkRightAwayGivesTheStartFolderAndCancelKeepsWhereItLeftOff) {
    // Queued first, because pickDirectory() returns only when the window is closed.
    onNextModal<TformDir>([](TformDir* w) { w->findChild<QPushButton*>("btnOkay")->click(); });
    EXPECT_EQ(TformDir::pickDirectory(nullptr), start.toStdString());

    onNextModal<TformDir>([](TformDir* w) {
        w->openFolder("Alpha");
        w->openFolder("inner");
        w->findChild<QPushButton*>("btnCancel")->click();
    });
    // Cancel gives no folder, yet the moves made before it stay in the current directory, where
    // the next picker starts.
    EXPECT_EQ(TformDir::pickDirectory(nullptr), std::nullopt);
    EXPECT_EQ(QDir::currentPath(), start + "/Alpha/inner");
    EXPECT_EQ(TformDir().directory(), (start + "/Alpha/inner").toStdString());

    onNextModal<TformDir>([](TformDir* w) {
        w->chooseDrive(0);
        w->findChild<QPushButton*>("btnOkay")->click();
    });
    EXPECT_EQ(TformDir::pickDirectory(nullptr), "/");
}

TEST_F(TformDirTest, EnterIsOkWhileEscapeAndTheCloseBoxCancel) {
    const struct {
        const char* name;
        std::function<void(TformDir*)> act;
        bool chosen;
    } cases[] = {
        {"Enter in the list",
         [](TformDir* w) {
             // Sent to the list and not to the window, so the key has to take effect from there.
             QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
             QApplication::sendEvent(w->findChild<QListWidget*>("listDir"), &enter);
         },
         true},
        {"Escape",
         [](TformDir* w) {
             QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
             QApplication::sendEvent(w->findChild<QListWidget*>("listDir"), &escape);
         },
         false},
        {"close box", [](TformDir* w) { w->close(); }, false},
    };
    for (const auto& c : cases) {
        onNextModal<TformDir>(c.act);
        EXPECT_EQ(TformDir::pickDirectory(nullptr).has_value(), c.chosen) << c.name;
    }
}

TEST_F(TformDirTest, ShortensALongPathFromTheFolderAfterTheRoot) {
    // The path has 22 characters. At width 20 the form with user still has 21, so user goes too,
    // leaving 16. At 10 the leading slash is given up, and at 3 the last form stays although it
    // does not fit.
    const QString path = "/home/user/maps/castle";
    const struct {
        int width;
        QString shown;
    } cases[] = {
        {22, path},
        {21, "/.../user/maps/castle"},
        {20, "/.../maps/castle"},
        {11, "/.../castle"},
        {10, ".../castle"},
        {3, ".../castle"},
    };
    for (const auto& c : cases) {
        // Counting characters instead of pixels makes the widths exact whatever the font.
        const auto fits = [&](const QString& text) { return text.size() <= c.width; };
        EXPECT_EQ(TformDir::shortenPath(path, fits), c.shown) << c.width;
    }
    // A single folder after the root leaves nothing to drop, so the path stays whole even when
    // nothing fits.
    EXPECT_EQ(TformDir::shortenPath("/castle", [](const QString&) { return false; }), "/castle");

    // The label of a deep folder.
    const std::string deep =
        "a-rather-long-folder-name-for-maps/another-long-folder-name/"
        "and-one-more-folder-with-a-long-name/castle";
    std::filesystem::create_directories(sandbox / deep);
    TformDir window;
    window.openFolder(QString::fromStdString(deep));
    const QLabel* label = window.findChild<QLabel*>("lblDir");
    EXPECT_TRUE(window.labelText().startsWith("/.../")) << window.labelText().toStdString();
    EXPECT_TRUE(window.labelText().endsWith("/castle"));
    // Here the measure is real: pixels in the label's own font against its width.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(window.labelText()), label->width());
    // Only the label is shortened; directory() keeps the full path.
    EXPECT_EQ(QString::fromStdString(window.directory()),
              start + "/" + QString::fromStdString(deep));
}

TEST_F(TformDirTest, AFolderThatCannotBeOpenedIsReportedAndThePickerStays) {
    std::vector<std::string> targets = {sandbox / "missing", sandbox / "file.txt"};
    // A folder that can be entered but not read; permission bits do not stop
    // the superuser.
    if (::geteuid() != 0) {
        sandbox.mkdir("locked");
        // With execute permission alone, changing into the folder works but listing it fails. A
        // picker that has already moved must therefore go back, which the checks in the loop
        // require.
        std::filesystem::permissions(sandbox / "locked", std::filesystem::perms::owner_exec);
        targets.push_back(sandbox / "locked");
    }
    TformDir window;
    // Moves off the start folder, so that staying put can be told from falling back to the start.
    window.openFolder("Alpha");
    const QStringList before = window.listTexts();
    for (const std::string& target : targets) {
        QString caption, text;
        // Queued before openFolder(), which blocks while the error box is up; the captured locals
        // are therefore still alive when the action runs.
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            caption = box->windowTitle();
            text = box->text();
            box->accept();
        });
        EXPECT_FALSE(window.openFolder(QString::fromStdString(target)));
        EXPECT_EQ(caption, "VESK");
        EXPECT_EQ(text.toStdString(), "Cannot open directory " + target + ".");
        EXPECT_EQ(QString::fromStdString(window.directory()), start + "/Alpha");
        EXPECT_EQ(QDir::currentPath(), start + "/Alpha");
        EXPECT_EQ(window.listTexts(), before);
    }
    // Gives the permissions back, so that the folder can be read when the sandbox is cleared.
    if (::geteuid() != 0)
        std::filesystem::permissions(sandbox / "locked", std::filesystem::perms::owner_all);
}

}  // namespace
}  // namespace vesk::app
