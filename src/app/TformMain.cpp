/*
 * Ties the main window's widgets to the operations that work on a core::Session. A user's action
 * arrives as a Qt signal, run calls the operation with the session, and the operation reads and
 * writes the controls through the Form functions at the end, which look widgets up in controls_.
 * The constructor makes the controls first, then the services and the session, and only then
 * connects the signals, as each step uses the one before. A write to a check box, an edit or the
 * spinner blocks that widget's signals, so that it does not start the operation a user's change
 * would.
 */
#include "app/TformMain.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFocusEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolButton>
#include <stdexcept>

#include "app/Bytes.h"
#include "app/CompileHistory.h"
#include "app/ConsoleRuns.h"
#include "app/Pictures.h"
#include "app/QtServices.h"
#include "app/QtTimer.h"
#include "app/TextArea.h"
#include "app/ToolChecks.h"
#include "compile/CompileBatch.h"
#include "compile/Launch.h"
#include "editors/Editors.h"
#include "handlers/Browse.h"
#include "handlers/SettingsLoad.h"
#include "handlers/StartUp.h"
#include "platform/FileSystem.h"
#include "platform/InstallLayout.h"
#include "platform/ShellLauncher.h"
#include "settings/StateFile.h"
#include "versions/RollBackDeleteClear.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"

namespace vesk::app {

namespace {

// The document of a text area takes these characters for block and frame
// breaks wherever they are inserted.
constexpr char16_t kDocumentBreaks[] = {QChar::ParagraphSeparator, 0xFDD0, 0xFDD1};

// Text areas hold their lines with CR LF between them; Qt's areas use LF.
// A character that the document would turn into a break goes in as the
// escapes of its bytes, so that it comes out as the same bytes.
QString toAreaText(std::string_view text) {
    // The array has no terminating zero, so its length goes along with it.
    return areaTextFromBytes(text, {std::begin(kDocumentBreaks), std::size(kDocumentBreaks)});
}

// The raw text of a document or a selection: blocks end in U+2029, and
// non-breaking spaces and line separators are still what they were.
std::string fromAreaText(const QString& text) {
    return bytesFromAreaText(text);
}

// An edit holds one line: each line break typed, pasted or dropped into it
// becomes a blank, the cursor staying where it was in the text.
void replaceLineBreaks(QLineEdit* edit) {
    // Runs on textEdited, which setText does not send, so the correction below does not call it
    // again. Text without a break returns early and keeps the edit's undo history, which setText
    // clears.
    const QString text = edit->text();
    if (!text.contains('\n') && !text.contains('\r'))
        return;
    QString single;
    single.reserve(text.size());
    int cursor = edit->cursorPosition();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // A dropped CR before the cursor moves it back by one: in "a", CR, LF, "b" with the
            // cursor at the end, 4 becomes 3, the end of "a b". A cursor between CR and LF stays
            // at 2, just after the blank.
            if (i + 1 < cursor)
                --cursor;
            continue;  // CR LF is one break: its LF gives the blank
        }
        single += (c == '\r' || c == '\n') ? QChar(' ') : c;
    }
    edit->setText(single);
    edit->setCursorPosition(cursor);
}

// Each clickable control and the operation its click runs.
struct ClickHandler {
    core::ControlInfo control;
    void (*operation)(core::Session&);
};

// connectHandlers looks up every control in this table as a QAbstractButton, and find throws out
// of the constructor for one that is not registered under its name. A checkable button runs its
// operation on each change of state, another on each click.
constexpr ClickHandler kClickHandlers[] = {
    {controls::btnMAP, handlers::btnMAPClick},
    {controls::btnBSPDir, handlers::btnBSPDirClick},
    {controls::btnToolsDir, handlers::btnToolsDirClick},
    {controls::btnHalfLifeExe, handlers::btnHalfLifeExeClick},
    {controls::btnLights, handlers::btnLightsClick},
    {controls::btnCompile, compile::btnCompileClick},
    {controls::btnHalfLife, compile::btnHalfLifeClick},
    {controls::btnWorldcraft, compile::btnWorldcraftClick},
    {controls::btnVC, versions::btnVCClick},
    {controls::btnZHLT, handlers::btnZHLTClick},
    {controls::btnVCUpdate, versions::btnVCUpdateClick},
    {controls::btnVCRollback, versions::btnVCRollbackClick},
    {controls::btnVCDelete, versions::btnVCDeleteClick},
    {controls::btnVCAuto, versions::btnVCAutoClick},
    {controls::btnVCRefresh, versions::btnVCRefreshClick},
    {controls::btnVCClear, versions::btnVCClearClick},
    {controls::btnStore, settings::btnStoreClick},
    {controls::btnRetrieve, handlers::btnRetrieveClick},
    {controls::btnSetDel, settings::btnSetDelClick},
    {controls::btnWADAdd, settings::btnWADAddClick},
    {controls::btnWADDel, settings::btnWADDelClick},
    {controls::btnBATOpen, editors::btnBATOpenClick},
    {controls::SpeedButton12, editors::saveBatchPage},
    {controls::btnCut, editors::btnCutClick},
    {controls::btnCopy, editors::btnCopyClick},
    {controls::SpeedButton10, editors::pasteIntoBatchPage},
    {controls::btnRADOpen, editors::btnRADOpenClick},
    {controls::btnRADSave, editors::btnRADSaveClick},
    {controls::btnRADCut, editors::btnRADCutClick},
    {controls::btnRADCopy, editors::btnRADCopyClick},
    {controls::btnRADPaste, editors::btnRADPasteClick},
};

}  // namespace

TformMain::TformMain() : TformMain(Environment{}) {}

TformMain::TformMain(Environment environment) {
    createWindow();
    // Without services there is no session: nothing is connected, run must not be called, and the
    // destructor has nothing to finish.
    if (environment.controlsOnly)
        return;
    createServices(environment);
    connectHandlers();
    // The spinner showing its first position runs the minutes' handler as the
    // window is made, which gives the timer its period.
    run(versions::edVCTimerChange);
    const std::string exe = environment.executablePath.empty() ? platform::fs::executablePath()
                                                               : environment.executablePath;
    try {
        // A failed start is shown and the window stays, so the steps below run in either case.
        handlers::FormCreate(*session_, exe);
    } catch (const std::exception& e) {
        showErrorBox(this, e.what());
    }
    toolChecks_ = std::make_unique<ToolChecks>(*this, *session_, environment.checkTools);
    // The checks before a compile take in what the tool probes found.
    if (consoleRuns_) {
        // Both functions read toolChecks_ when they are called, not now, so it has to exist for as
        // long as checks can be made.
        consoleRuns_->setCheckSources({[this] { return toolChecks_->preflightProblems(); },
                                       [this] { return toolChecks_->report(); }});
    }
}

TformMain::~TformMain() {
    if (!session_)
        return;  // only the controls were made
    try {
        // This runs while the services and the child widgets still exist, so the operation can use
        // the session and its form. An exception must not get out of a destructor, as that would
        // end the program.
        handlers::FormDestroy(*session_);
    } catch (const std::exception& e) {
        // The window is being destroyed and can no longer be the box's parent.
        showErrorBox(nullptr, e.what());
    }
}

void TformMain::createServices(Environment& environment) {
    // Each service comes from the environment when it gives one, and stays the caller's; otherwise
    // the window makes its own and keeps it in an own... member. The session is given all of them,
    // so they have to be ready before it is made.
    core::Dialogs* dialogs = environment.dialogs;
    if (dialogs == nullptr) {
        ownDialogs_ = std::make_unique<QtDialogs>(this);
        dialogs = ownDialogs_.get();
    }
    core::Clipboard* clipboard = environment.clipboard;
    if (clipboard == nullptr) {
        ownClipboard_ = std::make_unique<QtClipboard>();
        clipboard = ownClipboard_.get();
    }
    platform::Launcher* launcher = environment.launcher;
    if (launcher == nullptr) {
        ownLauncher_ = std::make_unique<platform::ShellLauncher>(
            platform::batchRunnerFor(platform::fs::executablePath()));
        launcher = ownLauncher_.get();
    }
    timer_ = std::make_unique<QtTimer>();
    timer_->timer().setObjectName("timerVC");
    session_ = std::make_unique<core::Session>(*this, *dialogs, *clipboard, *timer_, *launcher);
    std::string runner = environment.batchRunner;
    // A runner named by the environment is taken as it is. One is worked out only when the
    // launcher is the window's own: with a launcher from outside and no runner, consoleRuns_ stays
    // null and runBatch is not set. That is why the code elsewhere tests consoleRuns_ before using
    // it.
    if (runner.empty() && environment.launcher == nullptr)
        runner = platform::batchRunnerFor(platform::fs::executablePath());
    if (!runner.empty()) {
        consoleRuns_ = std::make_unique<ConsoleRuns>(*session_, runner, this,
                                                     find<QWidget>(controls::btnCompile));
        session_->runBatch = [this](const std::string& batch, const std::string& folder,
                                    const std::string& map) {
            return consoleRuns_->run(batch, folder, map);
        };
        // The version-control list opens the compile history too.
        auto* versions = find<QWidget>(controls::listFile);
        auto* history = new QAction("History\u2026", versions);
        versions->addAction(history);
        // With this policy a right click on the list shows the list's own actions as its menu.
        versions->setContextMenuPolicy(Qt::ActionsContextMenu);
        connect(history, &QAction::triggered, this,
                [this] { consoleRuns_->history()->showWindow(); });
    }
}

void TformMain::connectHandlers() {
    // A check box or toggle runs its operation whenever the user changes it:
    // by mouse, by key or through the accessibility interface, which toggles
    // it without a click. Form::setChecked blocks the signal.
    for (const auto& handler : kClickHandlers) {
        auto* button = find<QAbstractButton>(handler.control);
        const auto operation = handler.operation;
        // toggled and clicked have the same signature, so one variable can hold either; the lambda
        // ignores their bool.
        const auto signal =
            button->isCheckable() ? &QAbstractButton::toggled : &QAbstractButton::clicked;
        connect(button, signal, this, [this, operation] { run(operation); });
    }
    // Finds the edits that exist now; one made later would not be connected.
    for (auto* edit : findChildren<QLineEdit*>()) {
        // The edit inside a spin box is left to the spin box, which checks its input itself.
        if (qobject_cast<QAbstractSpinBox*>(edit->parentWidget()) == nullptr)
            connect(edit, &QLineEdit::textEdited, this, [edit] { replaceLineBreaks(edit); });
    }
    connect(find<QAbstractButton>(controls::btnClose), &QAbstractButton::clicked, this,
            &QWidget::close);
    connect(find<QSpinBox>(controls::udVCTimer), &QSpinBox::textChanged, this,
            [this] { run(versions::edVCTimerChange); });
    connect(&timer_->timer(), &QTimer::timeout, this, [this] { run(versions::timerVCTimer); });
    // Sends the edit's events through eventFilter, which looks for its loss of focus.
    find<QWidget>(controls::edMAP)->installEventFilter(this);
}

void TformMain::closeEvent(QCloseEvent* event) {
    // The argument is true for an ordinary close and false while closeWithoutAsking runs. On a
    // refusal the event is ignored, which keeps the window open, and no quit is set up.
    if (consoleRuns_ && !consoleRuns_->mayClose(!closingWithoutAsking_)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
    // The main window's close ends the program, with every other window of
    // ours (console, report, history), once a run being stopped has ended.
    const auto quit = [] { QTimer::singleShot(0, qApp, &QCoreApplication::quit); };
    if (consoleRuns_)
        consoleRuns_->afterRun(quit);
    else
        quit();
}

void TformMain::closeWithoutAsking() {
    // close calls closeEvent before it returns, so the flag needs to hold for this one call.
    // Clearing it matters when the close is refused: the next one is an ordinary close again.
    closingWithoutAsking_ = true;
    close();
    closingWithoutAsking_ = false;
}

bool TformMain::eventFilter(QObject* watched, QEvent* event) {
    // Leaving the edit for another control of the window, not the window
    // itself losing the focus, is the edit's exit.
    if (event->type() == QEvent::FocusOut && watched == control(controls::edMAP)) {
        // Tab or a click on another control runs edMAPExit; switching to another program or
        // opening a menu does not. The cast relies on the type test above.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            run(versions::edMAPExit);
        }
    }
    // The event is passed on, as the edit still has to handle its own loss of focus.
    return QWidget::eventFilter(watched, event);
}

// The one way from a signal to an operation. Exceptions stop here, since Qt does not support them
// passing through its event loop; the user sees the message and the window goes on. What the
// operation changed before it threw is not undone.
void TformMain::run(Operation operation) {
    try {
        operation(*session_);
    } catch (const std::exception& e) {
        showErrorBox(this, e.what());
    } catch (...) {
        showErrorBox(this, "Unexpected error");
    }
}

QTimer& TformMain::timerVC() {
    return timer_->timer();
}

QWidget* TformMain::add(QWidget* widget, const char* name) {
    widget->setObjectName(name);
    // The map finds widgets but does not own them. A second widget under the same name takes the
    // place of the first, which lookups then no longer reach.
    controls_[name] = widget;
    return widget;
}

QWidget* TformMain::add(QWidget* widget, const core::ControlInfo& control) {
    const std::string name{control.name()};
    return add(widget, name.c_str());
}

QWidget* TformMain::control(std::string_view name) const {
    const auto it = controls_.find(std::string{name});
    // An unknown name gives null here, while find throws; callers that take a widget of any kind
    // have to test for it themselves.
    return it == controls_.end() ? nullptr : it->second;
}

template <class T>
T* TformMain::find(std::string_view name) const {
    // The cast gives null for a null widget as well as for one of another class, so a wrong name
    // and a wrong kind end in the same exception.
    auto* widget = qobject_cast<T*>(control(name));
    if (widget == nullptr) {
        throw std::logic_error("No control " + std::string{name} + " of the kind asked for");
    }
    return widget;
}

// ---- Form ----

bool TformMain::readChecked(const core::ControlInfo& c) const {
    return find<QAbstractButton>(c)->isChecked();
}

void TformMain::writeChecked(const core::ControlInfo& c, bool value) {
    auto* button = find<QAbstractButton>(c);
    // setChecked sends toggled when the state changes, which would run the operation connected to
    // the button.
    const QSignalBlocker block(button);
    button->setChecked(value);
}

std::string TformMain::readText(const core::ControlInfo& c) const {
    QWidget* w = control(c);
    // A control is either a one-line edit or a text area; find throws for anything else.
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return toBytes(edit->text());
    return fromAreaText(find<QPlainTextEdit>(c)->document()->toRawText());
}

void TformMain::writeText(const core::ControlInfo& c, std::string_view value) {
    QWidget* w = control(c);
    // w may be null here, which the blocker accepts; find below then reports the name. An area has
    // to be a TextArea, though readText takes any QPlainTextEdit, because setAreaText fits the
    // wrap to the text before it goes in.
    const QSignalBlocker block(w);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        edit->setText(fromBytes(value));
        return;
    }
    find<TextArea>(c)->setAreaText(toAreaText(value));
}

std::vector<std::string> TformMain::readItems(const core::ControlInfo& c) const {
    auto* list = find<QListWidget>(c);
    std::vector<std::string> out;
    out.reserve(static_cast<size_t>(list->count()));
    for (int i = 0; i < list->count(); ++i)
        out.push_back(toBytes(list->item(i)->text()));
    return out;
}

void TformMain::writeItems(const core::ControlInfo& c, const std::vector<std::string>& items) {
    auto* list = find<QListWidget>(c);
    const QSignalBlocker block(list);
    list->clear();
    for (const auto& item : items)
        list->addItem(fromBytes(item));
    // Leaves no item current, so readItemIndex gives -1 after the list is replaced.
    list->setCurrentRow(-1);
}

void TformMain::appendItem(const core::ControlInfo& c, std::string_view item) {
    find<QListWidget>(c)->addItem(fromBytes(item));
}

void TformMain::eraseItem(const core::ControlInfo& c, int index) {
    auto* list = find<QListWidget>(c);
    // An index outside the list, such as the -1 of no selection, changes nothing.
    if (index < 0 || index >= list->count())
        return;
    const QSignalBlocker block(list);
    // Has to be asked before the item goes: Qt makes a neighbour current when the current item is
    // removed. Deleting current row 2 would leave another row selected, and the next delete would
    // hit an item the user never chose. When a different row is deleted, the selection stays with
    // its item.
    const bool wasSelected = list->currentRow() == index;
    // takeItem only takes the item out of the list; the caller has to delete it.
    delete list->takeItem(index);
    if (wasSelected)
        list->setCurrentRow(-1);
}

int TformMain::readItemIndex(const core::ControlInfo& c) const {
    auto* list = find<QListWidget>(c);
    const QListWidgetItem* item = list->currentItem();
    // Qt can keep an item current that is not selected, so both are asked for before a row counts
    // as chosen.
    return item != nullptr && item->isSelected() ? list->row(item) : -1;
}

void TformMain::writeItemIndex(const core::ControlInfo& c, int index) {
    auto* list = find<QListWidget>(c);
    const QSignalBlocker block(list);
    if (index < 0 || index >= list->count()) {
        // Any index outside the list means no selection. The current item and the highlight are
        // separate in Qt, so both are cleared.
        list->setCurrentRow(-1);
        list->clearSelection();
        return;
    }
    list->setCurrentRow(index);
}

int TformMain::readPosition(const core::ControlInfo& c) const {
    return find<QSpinBox>(c)->value();
}

void TformMain::writePosition(const core::ControlInfo& c, int value) {
    auto* spin = find<QSpinBox>(c);
    const QSignalBlocker block(spin);
    // The spin box pulls a value outside its range to the nearest limit, so readPosition may give
    // back another number. With the signal blocked, edVCTimerChange does not run for this change.
    spin->setValue(value);
}

bool TformMain::readEnabled(const core::ControlInfo& c) const {
    QWidget* w = control(c);
    if (w == nullptr)
        throw std::logic_error("No control " + std::string{c.name()});
    // Qt counts a widget in a disabled parent as disabled, so the minutes edit reports the state
    // of its spinner, which writeEnabled sets.
    return w->isEnabled();
}

void TformMain::writeEnabled(const core::ControlInfo& c, bool value) {
    QWidget* w = control(c);
    if (w == nullptr)
        throw std::logic_error("No control " + std::string{c.name()});
    // The minutes edit is the spinner's own edit: the two are enabled together.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(w->parentWidget()))
        w = spin;
    w->setEnabled(value);
}

std::string TformMain::readSelection(const core::ControlInfo& c) const {
    return fromAreaText(find<QPlainTextEdit>(c)->textCursor().selectedText());
}

void TformMain::writeSelection(const core::ControlInfo& c, std::string_view text) {
    auto* area = find<TextArea>(c);
    // This is a copy of the area's cursor with the same selection. The insert replaces that
    // selection, or just adds at the caret when there is none; an empty text deletes it.
    QTextCursor cursor = area->textCursor();
    area->insertAreaText(cursor, toAreaText(text));
    // Puts the caret where the copy ended up, after the inserted text, with nothing selected.
    area->setTextCursor(cursor);
}

}  // namespace vesk::app
