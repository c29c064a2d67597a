#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace vesk::app {

// The directory picker: a folder list tied to a path label and a drive
// selector. It starts in the process's current directory and makes every
// folder the user opens the current directory, leaving it there when it
// closes, so that the next picker opens where the user last browsed.
class TformDir : public QDialog {
    Q_OBJECT
public:
    explicit TformDir(QWidget* owner = nullptr);

    // Shows a new picker modally; the chosen folder when it closed with OK.
    static std::optional<std::string> pickDirectory(QWidget* owner);

    // The list's current folder, the one OK chooses: an absolute path with
    // native separators, without a trailing separator except for a root.
    std::string directory() const;
    // The list's lines: the path from the root down, one folder per line,
    // then the current folder's subfolders.
    QStringList listTexts() const;
    // The row of the current folder in the list.
    int currentFolderRow() const { return pathRows_ - 1; }
    QString labelText() const;
    // The roots the drive selector offers, in its order.
    QStringList driveTexts() const;

    // The path shortened until fits() accepts it: the folders after the root
    // are replaced, first one first, by "...", and then the root goes too.
    // When nothing fits, the shortest form.
    static QString shortenPath(const QString& path,
                               const std::function<bool(const QString&)>& fits);

public slots:
    // Opens the folder of a list row, as a double click does.
    void openRow(int row);
    // Makes a folder (absolute, or relative to the current one) the current
    // folder. A failure is shown in the error box and the picker stays where
    // it was; then false.
    bool openFolder(const QString& path);
    // Opens the root at an index of the drive selector, as choosing it does.
    void chooseDrive(int index);

private:
    void createControls();
    void fillDrives();
    void changeFolder(const QString& path);
    void showFolder(const QString& folder, const QStringList& subfolders);
    void followDrive();
    QString rowPath(int row) const;

    QLabel* lblDir;
    QListWidget* listDir;
    QComboBox* DriveComboBox1;
    QPushButton* btnOkay;
    QPushButton* btnCancel;

    QString current_;   // the current folder, with Qt's '/' separators
    int pathRows_ = 0;  // rows from the root to the current folder
};

}  // namespace vesk::app
