// The widget helpers that every page of the main window builds its controls
// with, laid out on the original design grid of 632 x 453 pixels.
#include "app/MainWidgets.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <limits>
#include <variant>

#include "app/Pictures.h"
#include "app/TformMain.h"

namespace vesk::app {

// Call this after the widget has its parent: the palette it starts from then includes what the
// widget inherits, and only the three text roles are replaced.
void setColour(QWidget* w, const QColor& colour) {
    QPalette palette = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    w->setPalette(palette);
}

// Family and slant stay as they were. The weight is set on each call, so passing false also
// removes an existing bold.
void styleFont(QWidget* w, int pixelSize, bool bold) {
    QFont font = w->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    w->setFont(font);
}

QLabel* TformMain::addLabel(QWidget* parent, const char* name, const QString& caption,
                            QRect geometry) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    add(label, name);
    return label;
}

// The descriptor supplies the first text and the label, when there is one, gives the field its
// accessible name, as a line edit has no caption of its own.
QLineEdit* TformMain::addEdit(QWidget* parent, core::Control<core::Edit> control, QRect geometry,
                              QLabel* label) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    // Lifts the limit before the text goes in; setText() would otherwise shorten a longer value
    // without notice.
    edit->setMaxLength(std::numeric_limits<int>::max());  // no cut at Qt's 32767
    edit->setText(QString::fromUtf8(control.newWindow.data(), qsizetype(control.newWindow.size())));
    if (label != nullptr)
        label->setBuddy(edit);
    add(edit, control);
    return edit;
}

// The descriptor's newWindow value decides whether the box starts ticked, and it is applied before
// add() receives the box.
QCheckBox* TformMain::addCheck(QWidget* parent, core::Control<core::Check> control,
                               const QString& caption, QRect geometry) {
    auto* check = new QCheckBox(caption, parent);
    check->setGeometry(geometry);
    check->setChecked(control.newWindow);
    add(check, control);
    return check;
}

// The common part of the push buttons and toggles. What differs, such as being checkable or
// showing an icon, is added by the callers on the returned button.
QToolButton* TformMain::newButton(QWidget* parent, const core::ControlInfo& control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setGeometry(geometry);
    // Keeps the caret and selection of a text field in place while a button is clicked.
    button->setFocusPolicy(Qt::NoFocus);
    add(button, control);
    return button;
}

QToolButton* TformMain::addButton(QWidget* parent, core::Control<core::Button> control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    return newButton(parent, control, caption, hint, geometry);
}

QToolButton* TformMain::addPictureButton(QWidget* parent, core::Control<core::Button> control,
                                         const QIcon& icon, const QString& hint, QRect geometry) {
    // The caption is left empty, so the accessible name set below is what identifies the button to
    // a screen reader.
    auto* button = addButton(parent, control, QString(), hint, geometry);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setAccessibleName(hint);
    return button;
}

QToolButton* TformMain::addToggle(QWidget* parent, core::Control<core::Toggle> control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    auto* toggle = newButton(parent, control, caption, hint, geometry);
    // Must precede setChecked(), which has no effect on a button that cannot be checked.
    toggle->setCheckable(true);
    toggle->setChecked(control.newWindow);
    toggle->setAutoRaise(true);
    // Reachable with Tab and switched with the space bar; a click leaves the
    // focus where it was.
    toggle->setFocusPolicy(Qt::TabFocus);
    return toggle;
}

// Rows are not filled in here; the list is returned empty and allows one selected row.
QListWidget* TformMain::addList(QWidget* parent, core::Control<core::List> control, QRect geometry,
                                const QString& accessibleName) {
    auto* list = new QListWidget(parent);
    list->setGeometry(geometry);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    add(list, control);
    return list;
}

// The caption doubles as the accessible name, including the spaces callers put around it.
QGroupBox* TformMain::addGroup(QWidget* parent, const char* name, const QString& caption,
                               QRect geometry) {
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(geometry);
    group->setAccessibleName(caption);
    add(group, name);
    return group;
}

// Turns a table of options into widgets inside the group. Coordinates count from the group's
// corner, and the order of the table becomes the Tab order.
void TformMain::addOptions(QWidget* group, std::initializer_list<OptionControl> options) {
    for (const OptionControl& o : options) {
        QWidget* captioned = nullptr;
        if (const auto* check = std::get_if<core::Control<core::Check>>(&o.control)) {
            // A check box entry without a positive width gets 104 pixels.
            captioned =
                addCheck(group, *check, o.caption, {o.x, o.y, o.width > 0 ? o.width : 104, 18});
        } else {
            // An entry at (105, 16) with width 56 gives a label 76 wide at that point and a field
            // at (105, 30).
            auto* label = addLabel(group, o.label, o.caption, {o.x, o.y, o.width + 20, 14});
            addEdit(group, std::get<core::Control<core::Edit>>(o.control),
                    {o.x, o.y + 14, o.width, 22}, label);
            captioned = label;
        }
        // Blue captions mark the options that only the ZHLT tools take.
        if (o.blue)
            setColour(captioned, kBlue);
    }
}

// The three lists run in parallel, so entry i of names, hints and icons must describe the same
// action.
void TformMain::createEditorBar(QWidget* parent, int y,
                                std::array<core::Control<core::Button>, 5> names,
                                std::array<const char*, 5> hints) {
    const QIcon icons[] = {pictures::open(), pictures::save(), pictures::cut(), pictures::copy(),
                           pictures::paste()};
    int x = 8;
    // Five buttons of 25 pixels, the last running from 124 to 149, so the parent must be at least
    // that wide.
    for (size_t i = 0; i < names.size(); ++i) {
        addPictureButton(parent, names[i], icons[i], hints[i], {x, y, 25, 25});
        x += (i == 1) ? 35 : 27;  // a gap between saving and the clipboard
    }
}

}  // namespace vesk::app
