#include "app/QtServices.h"

#include <sys/stat.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <utility>

#include "app/Bytes.h"
#include "app/TformDir.h"
#include "app/TformSetName.h"
#include "platform/Error.h"

namespace vesk::app {

namespace {

ErrorBoxHandler& errorBoxHandler() {
    static ErrorBoxHandler handler;
    return handler;
}

QString qs(const std::string& text) {
    return fromBytes(text);
}

bool isExistingFile(const QString& path) {
    struct stat status {};
    return ::stat(toBytes(path).c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

// Qt's file dialog checks that an opened file exists under the UTF-8 form
// of its name, and so refuses a file whose name is not UTF-8 (offered by
// its byte-exact name). Such a selection, when it exists byte for byte, is
// accepted here; everything else gets the dialog's own handling.
class FileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        if (fileMode() == QFileDialog::ExistingFile && files.size() == 1 &&
            !QFileInfo::exists(files.first()) && isExistingFile(files.first())) {
            // Past the file dialog's own check, to the plain dialog's accept.
            QDialog::accept();  // NOLINT(bugprone-parent-virtual-call)
            return;
        }
        QFileDialog::accept();
    }
};

}  // namespace

QStringList dialogNameFilters() {
    const QStringList parts = QString(core::kDialogFilter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
#ifndef _WIN32
        // Names without a dot are files too.
        if (patterns == "*.*")
            patterns = "*";
#endif
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters;
}

std::optional<std::string> QtDialogs::pickFile(core::FileDialogKind kind, const std::string& title,
                                               int filterIndex, const std::string& offeredName) {
    FileDialog dialog(owner_, qs(title));
    const bool open = kind == core::FileDialogKind::Open;
    dialog.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setOption(QFileDialog::ReadOnly, false);
    const QStringList filters = dialogNameFilters();
    dialog.setNameFilters(filters);
    if (filterIndex >= 1 && filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters[filterIndex - 1]);
    }
    dialog.setDirectory(QDir::current());
    if (!offeredName.empty()) {
        const QFileInfo offered(qs(offeredName));
        if (offered.dir().exists())
            dialog.setDirectory(offered.dir());
        dialog.selectFile(offered.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return toBytes(QDir::toNativeSeparators(dialog.selectedFiles().first()));
}

std::optional<std::string> QtDialogs::pickDirectory() {
    return TformDir::pickDirectory(owner_);
}

std::optional<std::string> QtDialogs::askSettingsName() {
    return TformSetName::askName(owner_);
}

void QtDialogs::message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, "VESK", qs(text), QMessageBox::Ok, owner_);
    box.exec();
}

bool QtDialogs::confirm(const std::string& text, const std::string& caption) {
    QMessageBox box(QMessageBox::NoIcon, qs(caption), qs(text),
                    QMessageBox::Ok | QMessageBox::Cancel, owner_);
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Cancel);
    return box.exec() == QMessageBox::Ok;
}

// The areas hold CR LF line breaks; the system clipboard holds LF ones.
std::string QtClipboard::text() const {
    QString text = QApplication::clipboard()->text();
    text.replace("\r\n", "\n");
    text.replace("\n", "\r\n");
    return toBytes(text);
}

void QtClipboard::setText(const std::string& text) {
    QString value = qs(text);
    value.replace("\r\n", "\n");
    QApplication::clipboard()->setText(value);
}

void showErrorBox(QWidget* owner, const std::string& message) {
    if (errorBoxHandler()) {
        errorBoxHandler()(platform::errorBoxText(message));
        return;
    }
    QMessageBox box(QMessageBox::Critical, "VESK", qs(platform::errorBoxText(message)),
                    QMessageBox::Ok, owner);
    box.exec();
}

ErrorBoxHandler setErrorBoxHandler(ErrorBoxHandler handler) {
    return std::exchange(errorBoxHandler(), std::move(handler));
}

}  // namespace vesk::app
