/*
 * Lets the user walk the folder tree and keeps the list, the label, the drive selector and the
 * process's current directory in step. A double click or a chosen drive goes through openFolder to
 * changeFolder, which reads the folder, moves the process there and has showFolder rebuild the
 * view. Errors travel up as platform::Error and end in openFolder, which shows them. current_ and
 * pathRows_ describe the list as last built, and rowPath turns a row back into a path with them.
 */
#include "app/TformDir.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "app/Bytes.h"
#include "app/Pictures.h"
#include "app/QtServices.h"
#include "platform/Error.h"

namespace vesk::app {

namespace {

constexpr int kItemHeight = 16;
constexpr int kIndent = 10;  // pixels per folder level in the list
constexpr int kDepthRole = Qt::UserRole + 1;
#ifdef _WIN32
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseInsensitive;
#else
constexpr Qt::CaseSensitivity kPathCase = Qt::CaseSensitive;
#endif

// A path cut into its root ("/", "C:/", "//server/share/") and the folder
// names after it.
struct SplitPath {
    QString root;
    QStringList names;
};

// Where the root ends depends on how the path begins. "//server/share/a/b" gives the root
// "//server/share/" and the names a and b; "C:/maps" gives "C:/" and maps; "C:" is all root. A
// share path that stops before the separator after the share is all root too, and a relative path
// has an empty one.
SplitPath splitPath(const QString& path, QChar sep) {
    qsizetype rootLength = 0;
    if (path.size() >= 2 && path[0] == sep && path[1] == sep) {  // a network share
        const qsizetype server = path.indexOf(sep, 2);
        const qsizetype share = server < 0 ? -1 : path.indexOf(sep, server + 1);
        rootLength = share < 0 ? path.size() : share + 1;
    } else if (path.startsWith(sep)) {
        rootLength = 1;
    } else if (path.size() >= 2 && path[1] == ':') {
        rootLength = path.size() >= 3 && path[2] == sep ? 3 : 2;
    }
    return {path.left(rootLength), path.mid(rootLength).split(sep, Qt::SkipEmptyParts)};
}

std::filesystem::path fsPath(const QString& path) {
#ifdef _WIN32
    // Windows keeps file names as UTF-16, so the wide string passes every name unchanged;
    // elsewhere a name is its bytes.
    return std::filesystem::path(path.toStdWString());
#else
    return {toBytes(path)};
#endif
}

// The process's current directory, its name byte for byte.
QString currentDirectory() {
    std::error_code error;
    const std::filesystem::path cwd = std::filesystem::current_path(error);
    // An empty string stands for a current directory that cannot be found, such as a deleted one;
    // the constructor then starts at the root.
    return error ? QString() : fromBytes(cwd.string());
}

platform::Error folderError(const QString& folder) {
    return platform::Error::format("Cannot open directory %s",
                                   toBytes(QDir::toNativeSeparators(folder)));
}

// The subfolders of a folder, sorted without regard to letter case, hidden
// ones (a leading dot) after the others. Throws when the folder cannot be read.
QStringList readSubfolders(const QString& folder) {
    std::error_code error;
    std::filesystem::directory_iterator it(fsPath(folder), error);
    if (error)
        throw folderError(folder);
    QStringList names;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            throw folderError(folder);
        std::error_code ignored;
        // is_directory follows symbolic links, so a link to a folder is listed. An entry whose
        // kind cannot be told is left out instead of failing the whole folder.
        if (it->is_directory(ignored))
            names << fromBytes(it->path().filename().string());
    }
    // An iterator that fails to advance becomes the end iterator, so the loop stops before its own
    // check can see the error.
    if (error)
        throw folderError(folder);
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const bool hiddenA = a.startsWith('.'), hiddenB = b.startsWith('.');
        // When just one of the two is hidden, a comes first exactly when b is the hidden one:
        // "maps" before ".cache".
        if (hiddenA != hiddenB)
            return hiddenB;
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

// Mount points a user browses for maps and tools: not the system's own.
bool isBrowsableVolume(const QStorageInfo& volume) {
    if (!volume.isValid() || !volume.isReady() || !QFileInfo(volume.rootPath()).isDir())
        return false;
    const QString root = volume.rootPath();
    // Has to come before the loop, whose "/run" would turn down removable disks mounted under
    // /run/media.
    if (root.startsWith("/run/media/"))
        return true;
    for (const char* system :
         {"/proc", "/sys", "/dev", "/run", "/boot", "/snap", "/var", "/etc", "/tmp", "/usr"}) {
        // The added slash keeps the match to whole names: "/var/lib" is turned down, "/variants"
        // is not.
        if (root == system || root.startsWith(QString(system) + '/'))
            return false;
    }
    return volume.fileSystemType() != "squashfs";
}

QStringList driveRoots() {
#ifdef _WIN32
    QStringList roots;
    for (const QFileInfo& drive : QDir::drives())
        roots << drive.absolutePath();
    return roots;
#else
    QStringList roots;
    for (const QStorageInfo& volume : QStorageInfo::mountedVolumes()) {
        // The root directory is left out here and put in front after the sort, so it is offered
        // first whatever isBrowsableVolume would say of it.
        if (volume.rootPath() != "/" && isBrowsableVolume(volume))
            roots << volume.rootPath();
    }
    // Several file systems can be mounted on one folder, which would then show up more than once.
    roots.removeDuplicates();
    roots.sort(Qt::CaseInsensitive);
    roots.prepend("/");
    return roots;
#endif
}

// Draws each folder indented by its level, in rows of the list's item height.
class FolderDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem indented = option;
        // Moves only the left edge: a folder at level 3 starts 30 pixels in and keeps its right
        // edge.
        indented.rect.adjust(index.data(kDepthRole).toInt() * kIndent, 0, 0, 0);
        QStyledItemDelegate::paint(painter, indented, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize size = QStyledItemDelegate::sizeHint(option, index);
        // The width grows by the same indent as in paint, so that the list can scroll to the end
        // of a deep folder's name.
        return {size.width() + index.data(kDepthRole).toInt() * kIndent, kItemHeight};
    }
};

}  // namespace

TformDir::TformDir(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint |
                         Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("formDir");
    setWindowTitle("Select Directory");
    setWindowIcon(pictures::programIcon());
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    setFont(font);
    setFixedSize(369, 326);
    // The order counts: showFolder below writes into the controls, and its followDrive looks for
    // the root among the drives already filled in.
    createControls();
    fillDrives();

    // Start in the current directory; an unreadable one shows without subfolders.
    const QString cwd = currentDirectory();
    const QString start = cwd.isEmpty() ? QDir::rootPath() : cwd;
    try {
        // The process is in this folder already, so showFolder is called without changeFolder.
        showFolder(QDir::cleanPath(start), readSubfolders(start));
    } catch (const platform::Error&) {
        showFolder(QDir::cleanPath(start), {});
    }

    if (QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TformDir::createControls() {
    lblDir = new QLabel(this);
    lblDir->setObjectName("lblDir");
    lblDir->setGeometry(8, 12, 355, 16);

    listDir = new QListWidget(this);
    listDir->setObjectName("listDir");
    listDir->setGeometry(8, 32, 351, 253);
    // The list does not own its delegate; making it the delegate's parent gets it deleted.
    listDir->setItemDelegate(new FolderDelegate(listDir));
    listDir->setIconSize(QSize(16, 14));
    listDir->setAccessibleName("Directory");
    lblDir->setBuddy(listDir);
    connect(listDir, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { openRow(listDir->row(item)); });

    DriveComboBox1 = new QComboBox(this);
    DriveComboBox1->setObjectName("DriveComboBox1");
    DriveComboBox1->setGeometry(8, 297, 145, 22);
    DriveComboBox1->setAccessibleName("Drive");
    // activated is sent for the user's choices only, so the setCurrentIndex in followDrive does
    // not come back here and open a folder.
    connect(DriveComboBox1, &QComboBox::activated, this, &TformDir::chooseDrive);

    btnOkay = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), "OK", this);
    btnOkay->setObjectName("btnOkay");
    btnOkay->setGeometry(202, 294, 75, 25);
    btnOkay->setDefault(true);
    connect(btnOkay, &QPushButton::clicked, this, &QDialog::accept);

    btnCancel =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), "Cancel", this);
    btnCancel->setObjectName("btnCancel");
    btnCancel->setGeometry(284, 294, 75, 25);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(listDir, DriveComboBox1);
    setTabOrder(DriveComboBox1, btnOkay);
    setTabOrder(btnOkay, btnCancel);
    listDir->setFocus();
}

void TformDir::fillDrives() {
    // Each entry shows native separators but carries the root with '/', the form that chooseDrive
    // opens and followDrive compares with current_.
    for (const QString& root : driveRoots())
        DriveComboBox1->addItem(QDir::toNativeSeparators(root), root);
}

std::optional<std::string> TformDir::pickDirectory(QWidget* owner) {
    TformDir window(owner);
    // A cancelled picker gives no folder, yet the process stays in the folder last opened.
    if (window.exec() != QDialog::Accepted)
        return std::nullopt;
    return window.directory();
}

std::string TformDir::directory() const {
    return toBytes(QDir::toNativeSeparators(current_));
}

QStringList TformDir::listTexts() const {
    QStringList texts;
    for (int row = 0; row < listDir->count(); ++row)
        texts << listDir->item(row)->text();
    return texts;
}

QString TformDir::labelText() const {
    return lblDir->text();
}

QStringList TformDir::driveTexts() const {
    QStringList texts;
    for (int i = 0; i < DriveComboBox1->count(); ++i)
        texts << DriveComboBox1->itemText(i);
    return texts;
}

QString TformDir::shortenPath(const QString& path,
                              const std::function<bool(const QString&)>& fits) {
    if (fits(path))
        return path;
    const QChar sep = QDir::separator();
    const SplitPath split = splitPath(path, sep);
    // With a single name there is no folder to drop, so the path comes back whole even when it
    // does not fit.
    if (split.names.size() < 2)
        return path;
    QString text;
    // "/home/games/maps/old" is tried as "/.../games/maps/old", "/.../maps/old" and "/.../old". If
    // none of them fits, ".../old" is returned without a test.
    for (qsizetype first = 1; first < split.names.size(); ++first) {
        text = split.root + "..." + sep + split.names.mid(first).join(sep);
        if (fits(text))
            return text;
    }
    return QStringLiteral("...") + sep + split.names.last();
}

void TformDir::openRow(int row) {
    if (row >= 0 && row < listDir->count())
        openFolder(rowPath(row));
}

bool TformDir::openFolder(const QString& path) {
    try {
        // absoluteFilePath leaves an absolute path alone and puts a relative one after current_;
        // cleanPath then folds "..": from "/games/maps", "../tools" opens "/games/tools".
        changeFolder(QDir::cleanPath(QDir(current_).absoluteFilePath(path)));
        return true;
    } catch (const platform::Error& error) {
        showErrorBox(this, error.what());
        // A drive chosen by the user is already on show in the selector when opening it fails;
        // this sets it back to the one that holds current_.
        followDrive();
        return false;
    }
}

void TformDir::chooseDrive(int index) {
    if (index >= 0 && index < DriveComboBox1->count())
        openFolder(DriveComboBox1->itemData(index).toString());
}

// Reads the folder before moving there, so that a failure leaves the picker
// and the current directory as they were.
void TformDir::changeFolder(const QString& path) {
    const QStringList subfolders = readSubfolders(path);
    std::error_code error;
    std::filesystem::current_path(fsPath(path), error);
    if (error)
        throw folderError(path);
    // The process's view of the folder, with any symbolic links resolved.
    showFolder(QDir::cleanPath(currentDirectory()), subfolders);
}

void TformDir::showFolder(const QString& folder, const QStringList& subfolders) {
    current_ = folder;
    const SplitPath split = splitPath(folder, '/');
    const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
    const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
    auto addRow = [this](const QIcon& icon, const QString& text, int depth) {
        auto* item = new QListWidgetItem(icon, text, listDir);
        item->setData(kDepthRole, depth);
    };

    // For "/games/maps" the rows are "/", "games" and "maps" at levels 0, 1 and 2. pathRows_
    // becomes 3, which is both the level of the subfolders and the row of the first one, and row 2
    // is made current. pathRows_ has to be set before the subfolders go in and before
    // currentFolderRow is asked.
    listDir->clear();
    addRow(open, QDir::toNativeSeparators(split.root), 0);
    for (qsizetype i = 0; i < split.names.size(); ++i)
        addRow(open, split.names[i], static_cast<int>(i + 1));
    pathRows_ = static_cast<int>(split.names.size() + 1);
    for (const QString& name : subfolders)
        addRow(closed, name, pathRows_);
    listDir->setCurrentRow(currentFolderRow());

    const QString shown = QDir::toNativeSeparators(folder);
    const QFontMetrics metrics = lblDir->fontMetrics();
    const int width = lblDir->width();
    lblDir->setText(shortenPath(
        shown, [&](const QString& text) { return metrics.horizontalAdvance(text) <= width; }));
    // The label may hold a shortened path; the whole one stays within reach of a screen reader.
    listDir->setAccessibleDescription(shown);
    followDrive();
}

// Shows in the drive selector the root that holds the current folder.
void TformDir::followDrive() {
    // The longest root that holds the folder wins: "/" holds "/mnt/disk/maps", but "/mnt/disk" is
    // longer. The slash added to a root keeps "/mnt/disk" from claiming "/mnt/disk2". When no root
    // holds the folder, best stays -1 and the selector shows none.
    int best = -1;
    qsizetype bestLength = -1;
    for (int i = 0; i < DriveComboBox1->count(); ++i) {
        const QString root = DriveComboBox1->itemData(i).toString();
        const bool holds = current_.compare(root, kPathCase) == 0 ||
                           current_.startsWith(root.endsWith('/') ? root : root + '/', kPathCase);
        if (holds && root.size() > bestLength) {
            best = i;
            bestLength = root.size();
        }
    }
    DriveComboBox1->setCurrentIndex(best);
}

QString TformDir::rowPath(int row) const {
    // Rows from pathRows_ on are subfolders of current_. A row above them stands for the root and
    // as many names as its number: in "/games/maps/old", row 0 is "/" and row 2 is "/games/maps".
    if (row >= pathRows_)
        return QDir(current_).filePath(listDir->item(row)->text());
    const SplitPath split = splitPath(current_, '/');
    return split.root + split.names.mid(0, row).join('/');
}

}  // namespace vesk::app
