#pragma once

#include <QWidget>
#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>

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
class ToolChecks;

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
        // Whether the tool programs are probed by themselves for the options
        // they accept, with the window marking those they reject. Off, the
        // checks run only when asked for.
        bool checkTools = true;
        // Only the controls, in their new-window state, with nothing behind
        // them: no services, handlers, state file or probes. What start-up
        // adds to the window is measured against this.
        bool controlsOnly = false;
    };

    TformMain();
    explicit TformMain(Environment environment);
    ~TformMain() override;

    // Closes the window as C L O S E does, but stops a running compile
    // without asking: for a request to end from outside (a signal).
    void closeWithoutAsking();

    core::Session& session() { return *session_; }
    // Where COMPILE runs its batches; nullptr when they all go to the launcher.
    ConsoleRuns* consoleRuns() const { return consoleRuns_.get(); }
    // What the installed tools accept, and the marks that show it.
    ToolChecks* toolChecks() const { return toolChecks_.get(); }
    QTimer& timerVC();
    // The control of that name, or nullptr.
    QWidget* control(std::string_view name) const;

    QWidget* control(const core::ControlInfo& c) const { return control(c.name()); }
    // Form's setEnabled, not QWidget's, for a call on the window.
    using core::Form::setEnabled;

protected:
    // Form, keyed by the control's name
    bool readChecked(const core::ControlInfo& control) const override;
    void writeChecked(const core::ControlInfo& control, bool value) override;
    std::string readText(const core::ControlInfo& control) const override;
    void writeText(const core::ControlInfo& control, std::string_view value) override;
    std::vector<std::string> readItems(const core::ControlInfo& control) const override;
    void writeItems(const core::ControlInfo& control,
                    const std::vector<std::string>& items) override;
    void appendItem(const core::ControlInfo& control, std::string_view item) override;
    void eraseItem(const core::ControlInfo& control, int index) override;
    int readItemIndex(const core::ControlInfo& control) const override;
    void writeItemIndex(const core::ControlInfo& control, int index) override;
    int readPosition(const core::ControlInfo& control) const override;
    void writePosition(const core::ControlInfo& control, int value) override;
    bool readEnabled(const core::ControlInfo& control) const override;
    void writeEnabled(const core::ControlInfo& control, bool value) override;
    std::string readSelection(const core::ControlInfo& control) const override;
    void writeSelection(const core::ControlInfo& control, std::string_view text) override;

    bool eventFilter(QObject* watched, QEvent* event) override;
    // With a compile running in the console, asks first, and stops it when
    // the user agrees.
    void closeEvent(QCloseEvent* event) override;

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
        std::variant<core::Control<core::Check>, core::Control<core::Edit>> control;
        const char* caption;
        const char* label;  // the edit's label; nullptr for a check box
        bool blue;          // an option that only the ZHLT tools take
        int x;
        int y;
        int width = 0;  // an edit's width
    };
    void addOptions(QWidget* group, std::initializer_list<OptionControl> options);
    void createEditorBar(QWidget* parent, int y, std::array<core::Control<core::Button>, 5> names,
                         std::array<const char*, 5> hints);

    // Control factories: each names the widget and registers it.
    QWidget* add(QWidget* widget, const char* name);
    QWidget* add(QWidget* widget, const core::ControlInfo& control);
    QLabel* addLabel(QWidget* parent, const char* name, const QString& caption, QRect geometry);
    // The controls of the catalogue start in their new-window state.
    QLineEdit* addEdit(QWidget* parent, core::Control<core::Edit> control, QRect geometry,
                       QLabel* label);
    QCheckBox* addCheck(QWidget* parent, core::Control<core::Check> control, const QString& caption,
                        QRect geometry);
    QToolButton* newButton(QWidget* parent, const core::ControlInfo& control,
                           const QString& caption, const QString& hint, QRect geometry);
    QToolButton* addButton(QWidget* parent, core::Control<core::Button> control,
                           const QString& caption, const QString& hint, QRect geometry);
    QToolButton* addPictureButton(QWidget* parent, core::Control<core::Button> control,
                                  const QIcon& icon, const QString& hint, QRect geometry);
    QToolButton* addToggle(QWidget* parent, core::Control<core::Toggle> control,
                           const QString& caption, const QString& hint, QRect geometry);
    QListWidget* addList(QWidget* parent, core::Control<core::List> control, QRect geometry,
                         const QString& accessibleName);
    QGroupBox* addGroup(QWidget* parent, const char* name, const QString& caption, QRect geometry);

    template <class T>
    T* find(std::string_view name) const;
    template <class T>
    T* find(const core::ControlInfo& c) const {
        return find<T>(c.name());
    }

    // Runs an operation; an error escaping it is shown in the error box.
    void run(Operation operation);

    std::unordered_map<std::string, QWidget*> controls_;
    std::unique_ptr<core::Dialogs> ownDialogs_;
    std::unique_ptr<core::Clipboard> ownClipboard_;
    std::unique_ptr<platform::Launcher> ownLauncher_;
    std::unique_ptr<QtTimer> timer_;
    std::unique_ptr<core::Session> session_;
    std::unique_ptr<ConsoleRuns> consoleRuns_;
    bool closingWithoutAsking_ = false;
    std::unique_ptr<ToolChecks> toolChecks_;
    QTabWidget* pages_ = nullptr;
};

}  // namespace vesk::app
