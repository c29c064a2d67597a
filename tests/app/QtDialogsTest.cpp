// The Qt side of the dialogs: what each box shows and what it answers.
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "MainWindowFixture.h"
#include "app/QtServices.h"
#include "app/TformSetName.h"

namespace vesk::test {
namespace {

// Runs inspect on the modal window that the next call opens.
std::string canonicalPath(const TempDir& dir) {
    // Resolves symbolic links, so that a path offered to a dialog can be compared as a string with
    // the one that comes back. The folder must exist, or canonical throws.
    return std::filesystem::canonical(dir.path()).string();
}

// Call it before the call that opens the box, as that call blocks until the box closes. The zero
// timer fires inside the box's own event loop, and inspect has to close the box there or the test
// hangs.
template <class Box>
void whenShown(std::function<void(Box*)> inspect) {
    // Keeps a copy of inspect, because whenShown has returned long before the timer fires.
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspect(box);
    });
}

TEST(QtDialogs, FileDialogsCarryTitleFilterAndOfferedName) {
    TempDir dir;
    dir.write("maps/castle.map", "map");
    app::QtDialogs dialogs(nullptr);

    whenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Select MAP File");
        EXPECT_EQ(d->selectedNameFilter(), "MAP Files (*.map)");
        EXPECT_EQ(d->fileMode(), QFileDialog::ExistingFile);
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptOpen);
        // Both sides are made canonical, since the temporary folder may be reached through a link.
        EXPECT_EQ(QDir(d->directory()).canonicalPath(),
                  QDir(QString::fromStdString(dir / "maps")).canonicalPath());
        // accept is protected in QFileDialog, so it is called by name through the meta-object
        // system.
        QMetaObject::invokeMethod(d, "accept");  // the offered name is selected already
    });
    const auto chosen =
        dialogs.pickFile(core::FileDialogKind::Open, "Select MAP File", 1, dir / "maps/castle.map");
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(QDir(QString::fromStdString(*chosen)).canonicalPath(),
              QDir(QString::fromStdString(dir / "maps/castle.map")).canonicalPath());

    whenShown<QFileDialog>([&](QFileDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Save BAT File");
        EXPECT_EQ(d->selectedNameFilter(), "BAT Files (*.bat)");
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        // With this option set, the dialog does not ask before an existing file is chosen for
        // saving.
        EXPECT_TRUE(d->testOption(QFileDialog::DontConfirmOverwrite));
        d->reject();
    });
    // A rejected dialog gives an empty optional, not an empty name.
    EXPECT_FALSE(dialogs.pickFile(core::FileDialogKind::Save, "Save BAT File", 2, "").has_value());
}

// A file name that is not UTF-8, offered to either kind of dialog, is the
// name chosen, byte for byte.
TEST(QtDialogs, AnOfferedNameThatIsNotUtf8IsChosenByteForByte) {
    TempDir dir;
    // The byte E2 followed by "t" is not valid UTF-8, so a plain conversion to QString and back
    // would lose it.
    const std::string name = "ch\xE2teau.map";
    dir.write(name, "map");
    const std::string offered = canonicalPath(dir) + "/" + name;
    app::QtDialogs dialogs(nullptr);
    for (const auto kind : {core::FileDialogKind::Open, core::FileDialogKind::Save}) {
        whenShown<QFileDialog>([](QFileDialog* d) { QMetaObject::invokeMethod(d, "accept"); });
        EXPECT_EQ(dialogs.pickFile(kind, "Select MAP File", 1, offered), offered);
    }
    // A missing file is still refused by the open dialog.
    whenShown<QFileDialog>([](QFileDialog* d) {
        // Accepting a missing file opens a warning from within accept, so the handler for that box
        // has to be queued before accept is called.
        whenShown<QMessageBox>([d](QMessageBox* box) {
            box->accept();
            // Waits until the warning has closed before rejecting the file dialog. With d as
            // context, the call is dropped if the dialog is gone by then.
            QTimer::singleShot(0, d, [d] { d->reject(); });
        });
        QMetaObject::invokeMethod(d, "accept");
    });
    EXPECT_FALSE(dialogs
                     .pickFile(core::FileDialogKind::Open, "Select MAP File", 1,
                               canonicalPath(dir) + "/gone\xE9.map")
                     .has_value());
}

// "All Files" also shows files whose names have no dot.
TEST(QtDialogs, AllFilesMatchesNamesWithoutADot) {
    const QString all = app::dialogNameFilters().last();
    ASSERT_TRUE(all.startsWith("All Files ("));
    // "All Files (" is 11 characters long. Cutting those and the closing bracket from "All Files
    // (*)" leaves the pattern "*".
    const QStringList patterns = all.mid(11).chopped(1).split(' ');
    for (const char* name : {"hl_linux", "castle.map", "README"}) {
        const bool shown = std::any_of(patterns.begin(), patterns.end(), [&](const QString& p) {
            // The expression is anchored and must match the whole name, so a pattern "*.*" would
            // fail for "README".
            return QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                .match(name)
                .hasMatch();
        });
        EXPECT_TRUE(shown) << name;
    }
}

TEST(QtDialogs, TheSettingsNameIsTakenWholeOnOkOnly) {
    app::QtDialogs dialogs(nullptr);
    // Longer than the 32767 characters that a QLineEdit takes by default, so the name would be cut
    // if the dialog left that limit in place. The accented letter at the end shows that the tail
    // survives.
    const QString name = QString(40000, 'n') + QString::fromUtf8("\xC3\xA9");
    for (const bool ok : {true, false}) {
        whenShown<app::TformSetName>([&](app::TformSetName* d) {
            d->edName()->setText(name);
            ok ? d->accept() : d->reject();
        });
        const auto answer = dialogs.askSettingsName();
        if (ok)
            EXPECT_EQ(answer, std::string(40000, 'n') + "\xC3\xA9");
        else
            EXPECT_FALSE(answer.has_value());
    }
}

TEST(QtDialogs, MessagesAndConfirmations) {
    app::QtDialogs dialogs(nullptr);
    whenShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->windowTitle(), "VESK");
        EXPECT_EQ(box->text(), "Error copying file");
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        box->button(QMessageBox::Ok)->click();
    });
    dialogs.message("Error copying file");

    for (const bool ok : {true, false}) {
        whenShown<QMessageBox>([ok](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Clear Versions");
            EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
            // The default button is the one that Enter presses, so Enter confirms.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::Ok));
            // OK must answer true and Cancel false.
            box->button(ok ? QMessageBox::Ok : QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(dialogs.confirm("You are about to delete", "Clear Versions"), ok);
    }
}

}  // namespace
}  // namespace vesk::test
