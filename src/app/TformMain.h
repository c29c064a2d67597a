#pragma once

#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>

#include "core/Form.h"
#include "core/Session.h"

class QAbstractButton;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTabWidget;
class QTimer;
class QToolButton;

namespace vesk::app {

class ConsoleRuns;
class QtTimer;

// The main window. Its controls are the program's data model; the core reads
// and writes them by name through the Form interface, and every handler is a
// guarded one-line call into the core.
class TformMain : public QWidget, public core::Form {
    Q_OBJECT
public:
    // What the window talks to. Services left unset are the real Qt ones; the
    // executable path, when empty, is the running program's.
    struct Environment {
        core::Dialogs* dialogs = nullptr;
        core::Clipboard* clipboard = nullptr;
        platform::Launcher* launcher = nullptr;
        std::string executablePath;
        // The batch runner COMPILE starts in the compile console; empty: the
        // one beside the program, unless a launcher is given, which then
        // gets the batches.
        std::string batchRunner;
    };

    TformMain();
    explicit TformMain(Environment environment);
    ~TformMain() override;

    core::Session& session() { return *session_; }
    // Where COMPILE runs its batches; nullptr when they all go to the launcher.
    ConsoleRuns* consoleRuns() const { return consoleRuns_.get(); }
    QTimer& timerVC();
    // The control of that name, or nullptr.
    QWidget* control(std::string_view name) const;

    // Form
    bool checked(std::string_view control) const override;
    void setChecked(std::string_view control, bool value) override;
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, std::string_view value) override;
    std::vector<std::string> items(std::string_view control) const override;
    void setItems(std::string_view control, const std::vector<std::string>& items) override;
    void addItem(std::string_view control, std::string_view item) override;
    void removeItem(std::string_view control, int index) override;
    int itemIndex(std::string_view control) const override;
    void setItemIndex(std::string_view control, int index) override;
    int position(std::string_view control) const override;
    void setPosition(std::string_view control, int value) override;
    bool enabled(std::string_view control) const override;
    void setEnabled(std::string_view control, bool value) override;
    std::string selectedText(std::string_view control) const override;
    void replaceSelection(std::string_view control, std::string_view text) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using Operation = void (*)(core::Session&);

    void createWindow();
    void createFilesPage(QWidget* page);
    void createPathRows(QWidget* page);
    void createActions(QWidget* page);
    void createVersionGroup(QWidget* page);
    void createStoredSettingsGroup(QWidget* page);
    void createParamsPage(QWidget* page);
    void createRadPage(QWidget* page);
    void createBatPage(QWidget* page);
    void createServices(Environment& environment);
    void connectHandlers();

    // One option of a tool: a check box, or an edit under its label.
    struct OptionControl {
        const char* name;
        const char* caption;
        const char* label;  // the edit's label; nullptr for a check box
        bool blue;          // an option that only the ZHLT tools take
        int x;
        int y;
        int width = 0;  // an edit's width
    };
    void addOptions(QWidget* group, std::initializer_list<OptionControl> options);
    void createEditorBar(QWidget* parent, int y, std::array<const char*, 5> names,
                         std::array<const char*, 5> hints);

    // Control factories: each names the widget and registers it.
    QWidget* add(QWidget* widget, const char* name);
    QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry);
    QLineEdit* addEdit(QWidget* parent, const char* name, QRect geometry, QLabel* label);
    QCheckBox* addCheck(QWidget* parent, const char* name, const QString& caption, QRect geometry);
    QToolButton* addButton(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint, QRect geometry);
    QToolButton* addPictureButton(QWidget* parent, const char* name, const QIcon& icon,
                                  const QString& hint, QRect geometry);
    QToolButton* addToggle(QWidget* parent, const char* name, const QString& caption,
                           const QString& hint, QRect geometry);
    QListWidget* addList(QWidget* parent, const char* name, QRect geometry,
                         const QString& accessibleName);
    QGroupBox* addGroup(QWidget* parent, const char* name, const QString& caption, QRect geometry);

    template <class T>
    T* find(std::string_view name) const;

    // Runs an operation; an error escaping it is shown in the error box.
    void run(Operation operation);

    std::unordered_map<std::string, QWidget*> controls_;
    std::unique_ptr<core::Dialogs> ownDialogs_;
    std::unique_ptr<core::Clipboard> ownClipboard_;
    std::unique_ptr<platform::Launcher> ownLauncher_;
    std::unique_ptr<QtTimer> timer_;
    std::unique_ptr<core::Session> session_;
    std::unique_ptr<ConsoleRuns> consoleRuns_;
    QTabWidget* pages_ = nullptr;
};

}  // namespace vesk::app
