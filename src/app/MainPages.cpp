// The main window's pages and controls, laid out as on the original design
// grid of 632 x 453 pixels.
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
#include "app/TextArea.h"
#include "app/TformMain.h"

namespace vesk::app {

namespace {

// Blue marks the compile steps, COMPILE and the ZHLT options, navy the R U N toggle, and red the
// two buttons that delete version files.
const QColor kBlue(0, 0, 255);
const QColor kNavy(0, 0, 128);
const QColor kRed(255, 0, 0);

// The caption's colour while the control is enabled; disabled, it takes the
// style's disabled colour like every other control.
void setColour(QWidget* w, const QColor& colour) {
    // palette() gives a copy, so nothing changes on the widget until setPalette() hands the edited
    // copy back.
    QPalette palette = w->palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        // Labels and check boxes draw their caption with WindowText, buttons with ButtonText.
        // Setting all three roles lets one call serve each kind of widget.
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            palette.setColor(group, role, colour);
    }
    w->setPalette(palette);
}

// A pixelSize of 0 or less keeps the size the widget already has and changes only the weight; the
// CSG to RAD toggles pass 0 for that reason. The widget must already have its parent, or the font
// read here is not the inherited one.
void styleFont(QWidget* w, int pixelSize, bool bold) {
    QFont font = w->font();
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    font.setBold(bold);
    w->setFont(font);
}

}  // namespace

// The label belongs to its parent, as with the other helpers here, so callers may use the returned
// pointer but must not delete it. Labels go to add() under a bare name, while input controls pass
// their descriptor.
QLabel* TformMain::addLabel(QWidget* parent, const char* name, const QString& caption,
                            QRect geometry) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(geometry);
    add(label, name);
    return label;
}

// Builds a field with the starting text its descriptor carries in newWindow. The label may be
// null; if given, it becomes the caption tied to this field.
QLineEdit* TformMain::addEdit(QWidget* parent, core::Control<core::Edit> control, QRect geometry,
                              QLabel* label) {
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    // This has to come before setText(), which cuts the text to the maximum length in force at
    // that moment.
    edit->setMaxLength(std::numeric_limits<int>::max());  // no cut at Qt's 32767
    // The length is passed along with the pointer, so the text need not end in a null character.
    edit->setText(QString::fromUtf8(control.newWindow.data(), qsizetype(control.newWindow.size())));
    if (label != nullptr)
        label->setBuddy(edit);
    // The starting text is in place before add() receives the field, so whatever add() sets up
    // begins from that value. The check boxes keep the same order.
    add(edit, control);
    return edit;
}

QCheckBox* TformMain::addCheck(QWidget* parent, core::Control<core::Check> control,
                               const QString& caption, QRect geometry) {
    auto* check = new QCheckBox(caption, parent);
    check->setGeometry(geometry);
    check->setChecked(control.newWindow);
    add(check, control);
    return check;
}

// Takes the general core::ControlInfo so that push buttons and toggles can share it; addButton()
// and addToggle() are the typed entrances.
QToolButton* TformMain::newButton(QWidget* parent, const core::ControlInfo& control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    auto* button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(hint);
    button->setGeometry(geometry);
    // A click must not pull the keyboard focus out of a text field: the Cut, Copy and Paste
    // buttons below the editors are built here too. It also keeps the button out of the Tab order,
    // which addToggle() reverses.
    button->setFocusPolicy(Qt::NoFocus);
    add(button, control);
    return button;
}

QToolButton* TformMain::addButton(QWidget* parent, core::Control<core::Button> control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    return newButton(parent, control, caption, hint, geometry);
}

// A button with an icon and no caption, flat until the mouse is over it. The hint serves twice, as
// tooltip and as the name for screen readers, which would otherwise have no text to read.
QToolButton* TformMain::addPictureButton(QWidget* parent, core::Control<core::Button> control,
                                         const QIcon& icon, const QString& hint, QRect geometry) {
    auto* button = addButton(parent, control, QString(), hint, geometry);
    button->setIcon(icon);
    button->setAutoRaise(true);
    button->setAccessibleName(hint);
    return button;
}

QToolButton* TformMain::addToggle(QWidget* parent, core::Control<core::Toggle> control,
                                  const QString& caption, const QString& hint, QRect geometry) {
    auto* toggle = newButton(parent, control, caption, hint, geometry);
    // Qt ignores setChecked() on a button that is not checkable, so swapping these two lines would
    // lose a starting state of on.
    toggle->setCheckable(true);
    toggle->setChecked(control.newWindow);
    toggle->setAutoRaise(true);
    // Reachable with Tab and switched with the space bar; a click leaves the
    // focus where it was.
    toggle->setFocusPolicy(Qt::TabFocus);
    return toggle;
}

// The list starts empty, with at most one row selected at a time. No label is tied to it, so the
// accessible name is its only spoken caption.
QListWidget* TformMain::addList(QWidget* parent, core::Control<core::List> control, QRect geometry,
                                const QString& accessibleName) {
    auto* list = new QListWidget(parent);
    list->setGeometry(geometry);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    add(list, control);
    return list;
}

// Children of the group are placed from its own corner, not the page's. A check box at (8, 18) in
// the Options group, itself at (450, 136), appears at (458, 154) on the page.
QGroupBox* TformMain::addGroup(QWidget* parent, const char* name, const QString& caption,
                               QRect geometry) {
    auto* group = new QGroupBox(caption, parent);
    group->setGeometry(geometry);
    group->setAccessibleName(caption);
    add(group, name);
    return group;
}

// Builds the window from the outside in: font, sunken panel, tab widget, then the pages. The font
// must come first, because some labels are measured while the pages are being built.
void TformMain::createWindow() {
    setObjectName("formMain");
    setWindowTitle("Vesk");
    setWindowIcon(pictures::programIcon());
    // No maximize button is asked for, in keeping with the fixed size. Qt hides a visible window
    // when its flags change, so this belongs before the window is shown.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    // Apart from the .BAT page, positions are absolute and would not follow a resize.
    setFixedSize(632, 453);
    QFont font("DejaVu Sans");
    // The size is in pixels, like the geometry, so text keeps its proportion to the boxes around
    // it whatever the screen's DPI. Child widgets inherit the font.
    font.setPixelSize(11);
    QWidget::setFont(font);

    auto* panel = new QFrame(this);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(6, 4, 621, 445);
    add(panel, "pnlPage");

    pages_ = new QTabWidget(panel);
    pages_->setTabPosition(QTabWidget::South);
    // Inside the 621 x 445 panel this leaves a margin of 2 pixels on each side for the sunken
    // frame: 2 + 617 + 2 and 2 + 441 + 2.
    pages_->setGeometry(2, 2, 617, 441);
    add(pages_, "PageControl1");

    // The order of the rows is the order of the tabs. A new page needs a row here and a member
    // function that takes the page widget.
    const struct {
        const char* name;
        const char* caption;
        void (TformMain::*create)(QWidget*);
    } pages[] = {
        {"tabFiles", "Files", &TformMain::createFilesPage},
        {"tabParams", "Params A", &TformMain::createParamsPage},
        {"tabRAD", "Params B", &TformMain::createRadPage},
        {"tabBAT", ".BAT", &TformMain::createBatPage},
    };
    for (const auto& p : pages) {
        // The page has no parent until addTab() takes it over. That must happen before its create
        // function runs, so that the page has inherited the window's font when adjustSize()
        // measures captions; otherwise the browse buttons would be placed by the wrong widths.
        auto* page = new QWidget;
        add(page, p.name);
        pages_->addTab(page, p.caption);
        (this->*p.create)(page);
    }
    pages_->setCurrentIndex(0);
}

// ---- Files ----

void TformMain::createFilesPage(QWidget* page) {
    // Qt's Tab order follows the order of creation and nothing here changes it, so moving these
    // calls also moves the keyboard path through the page.
    createPathRows(page);
    createActions(page);
    createVersionGroup(page);
    createStoredSettingsGroup(page);

    auto* logoPanel = new QFrame(page);
    logoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    logoPanel->setGeometry(6, 380, 491, 27);
    add(logoPanel, "pnlLogo");
    // The picture is asked for at 487 x 23, the panel's 491 x 27 less 2 pixels of frame on each
    // side.
    auto* image = new QLabel(logoPanel);
    image->setPixmap(pictures::logo(487, 23));
    image->setAlignment(Qt::AlignCenter);
    image->setGeometry(2, 2, 487, 23);
    add(image, "Image1");

    auto* close =
        addButton(page, controls::btnClose, "C L O S E", "Close the VESK", {504, 380, 101, 27});
    styleFont(close, 13, true);
    setColour(close, Qt::black);

    // Shown, this toggle would cover part of the Stored Settings group: it starts at y 350 while
    // the group reaches down to 228 + 145 = 373. An explicit hide() also keeps it hidden when the
    // window itself is shown.
    auto* run = addToggle(page, controls::btnRUN, "R U N", QString(), {504, 350, 101, 27});
    styleFont(run, 16, true);
    setColour(run, kNavy);
    run->hide();
}

void TformMain::createPathRows(QWidget* page) {
    // One row for each path field, from top to bottom. The browse member is a pointer so that a
    // row can go without a button, as Command Line does.
    const struct {
        const char* label;
        const char* caption;
        const core::Control<core::Button>* browse;  // nullptr: no browse button
        core::Control<core::Edit> edit;
    } rows[] = {
        {"Label25", "MAP", &controls::btnMAP, controls::edMAP},
        {"Label26", "BSP dir", &controls::btnBSPDir, controls::edBSP},
        {"Label27", "Tools dir", &controls::btnToolsDir, controls::edTools},
        {"Label28", "Half-Life", &controls::btnHalfLifeExe, controls::edHalfLife},
        {"Label29", "Command Line", nullptr, controls::edCLine},
    };
    int y = 8;
    for (const auto& row : rows) {
        auto* label = addLabel(page, row.label, row.caption, {8, y, 90, 14});
        // Shrinks the label from its nominal 90 pixels to the width of the caption. The browse
        // button relies on this: it starts at 12 + width, 4 pixels after the label's end, since
        // the label begins at 8.
        label->adjustSize();
        if (row.browse != nullptr) {
            addPictureButton(page, *row.browse, pictures::browse(), "Browse",
                             {12 + label->width(), y, 13, 13});
        }
        addEdit(page, row.edit, {8, y + 15, 434, 22}, label);
        // Rows start at 8, 54, 100, 146 and 192. Each takes 37 pixels, the field starting 15 below
        // the label and being 22 high, and leaves 9 before the next.
        y += 46;
    }
}

void TformMain::createActions(QWidget* page) {
    const struct {
        core::Control<core::Toggle> control;
        const char* caption;
    } toggles[] = {{controls::btnQCSG, "CSG"},
                   {controls::btnQBSP2, "BSP"},
                   {controls::btnVIS, "VIS"},
                   {controls::btnQRAD, "RAD"}};
    // Four toggles 37 wide with gaps of 2 start at 450, 489, 528 and 567. The last ends at 604,
    // within the 155-pixel column that the action buttons fill from 450 to 605.
    int x = 450;
    for (const auto& t : toggles) {
        auto* toggle = addToggle(page, t.control, t.caption, QString(), {x, 8, 37, 24});
        styleFont(toggle, 0, true);
        setColour(toggle, kBlue);
        // Removes the padding around the caption, since the bold text has just 37 pixels to fit
        // into.
        toggle->setStyleSheet("QToolButton { padding: 0px; }");
        x += 39;
    }
    // HALF-LIFE takes the window's text colour as it is at this moment, so it fits the theme at
    // start-up but does not follow a later change. The other two have fixed colours.
    const struct {
        core::Control<core::Button> name;
        const char* caption;
        const char* hint;
        QColor colour;
    } actions[] = {
        {controls::btnCompile, "COMPILE", "Compile MAP file", kBlue},
        {controls::btnHalfLife, "HALF-LIFE", "Launch Half-Life",
         palette().color(QPalette::WindowText)},
        {controls::btnWorldcraft, "WORLDCRAFT", "Launch .RMF file", Qt::black},
    };
    // The buttons start at 38, 69 and 100. The last ends at 126, 10 pixels above the Options
    // group.
    int y = 38;
    for (const auto& a : actions) {
        auto* button = addButton(page, a.name, a.caption, a.hint, {450, y, 155, 26});
        styleFont(button, 16, true);
        setColour(button, a.colour);
        y += 31;
    }

    // The group must exist before its check boxes, which take it as parent and sit 22 pixels apart
    // inside it.
    auto* options = addGroup(page, "GroupBox6", " Options ", {450, 136, 155, 86});
    addCheck(options, controls::btnGenBAT, "Generate BAT File", {8, 18, 143, 18});
    addCheck(options, controls::btnVC, "Version Control ON", {8, 40, 143, 18});
    addCheck(options, controls::btnZHLT, "ZHLT Support ON", {8, 62, 143, 18});
}

// Three columns share the group: the version commands on the left, the list in the middle, and the
// automatic update with its interval on the right.
void TformMain::createVersionGroup(QWidget* page) {
    auto* group = addGroup(page, "gbVersion", " Version Control ", {6, 228, 435, 145});
    const struct {
        core::Control<core::Button> name;
        const char* caption;
        const char* hint;
        QColor colour;
    } buttons[] = {
        {controls::btnVCUpdate, "UPDATE", "Update Current Version", Qt::black},
        {controls::btnVCRollback, "ROLL-BACK", "Roll-Back to Selected Version", Qt::black},
        {controls::btnVCDelete, "DELETE", "Delete Selected Version File", kRed},
    };
    // With a step of 28 the buttons start at 20, 48 and 76, which leaves 6 pixels between them.
    int y = 20;
    for (const auto& b : buttons) {
        auto* button = addButton(group, b.name, b.caption, b.hint, {8, y, 90, 22});
        styleFont(button, 0, true);
        setColour(button, b.colour);
        y += 28;
    }
    addList(group, controls::listFile, {104, 18, 136, 119}, "Version Control");

    auto* autoButton = addToggle(group, controls::btnVCAuto, "AUTO", "Toggle Auto-Update On/Off",
                                 {248, 20, 50, 22});
    styleFont(autoButton, 0, true);
    setColour(autoButton, Qt::black);
    auto* every = addLabel(group, "Label18", "every", {302, 24, 32, 14});
    auto* spin = new QSpinBox(group);
    // The range goes first because setValue() clamps to the range in force, and a new spin box
    // allows only 0 to 99. A start value above 99 would be cut if the two calls were swapped.
    spin->setRange(controls::udVCTimer.minimum, controls::udVCTimer.maximum);
    spin->setValue(controls::udVCTimer.newWindow);
    // Stepping past either end stays at that end instead of jumping to the other.
    spin->setWrapping(false);
    spin->setGeometry(336, 20, 50, 22);
    add(spin, controls::udVCTimer);
    // One spin box stands for two controls: the box itself is udVCTimer, and the line edit that Qt
    // creates inside it is edVCTimer. The lookup works because that line edit exists as soon as
    // the spin box is constructed.
    add(spin->findChild<QLineEdit*>(), controls::edVCTimer);
    // The label is created before the spin box to keep the left-to-right order, so it is tied to
    // the box only here.
    every->setBuddy(spin);
    addLabel(group, "Label19", "min.", {390, 24, 30, 14});

    addCheck(group, controls::btnVCOverwrite, "Overwrite Last Version ON", {248, 62, 180, 18});

    auto* refresh = addButton(group, controls::btnVCRefresh, "Refresh", "Refresh the file list",
                              {248, 113, 84, 22});
    refresh->setAutoRaise(false);
    auto* clear = addButton(group, controls::btnVCClear, "Clear", "Clear all version files",
                            {340, 113, 84, 22});
    setColour(clear, kRed);
}

void TformMain::createStoredSettingsGroup(QWidget* page) {
    auto* group = addGroup(page, "GroupBox5", " Stored Settings", {451, 228, 154, 145});
    addList(group, controls::listSettings, {8, 18, 138, 90}, "Stored Settings");
    const struct {
        core::Control<core::Button> name;
        const char* caption;
        const char* hint;
    } buttons[] = {
        {controls::btnStore, "Store", "Store Current"},
        {controls::btnRetrieve, "Load", "Retrieve Settings"},
        {controls::btnSetDel, "Del", "Delete Selected Settings File"},
    };
    // Buttons 44 wide at a step of 47 start at 8, 55 and 102. The last ends at 146, level with the
    // right edge of the list above.
    int x = 8;
    for (const auto& b : buttons) {
        addButton(group, b.name, b.caption, b.hint, {x, 115, 44, 22});
        x += 47;
    }
}

// ---- option pages ----

void TformMain::addOptions(QWidget* group, std::initializer_list<OptionControl> options) {
    // Entries are built in the order given, which is also their Tab order. A check box needs no
    // label name; an edit uses it to register its separate label.
    for (const OptionControl& o : options) {
        // Points to the widget that carries the caption, the check box itself or the edit's label,
        // so the colouring below need not know which kind it was.
        QWidget* captioned = nullptr;
        if (const auto* check = std::get_if<core::Control<core::Check>>(&o.control)) {
            // A width of 0 means the usual 104 pixels; only a longer caption such as
            // nowadtextures, with 110, states its own. An edit has no such fallback, so its entry
            // must give a width.
            captioned =
                addCheck(group, *check, o.caption, {o.x, o.y, o.width > 0 ? o.width : 104, 18});
        } else {
            // x and y are the label's corner and the field goes 14 below it. For threads at (10,
            // 150) with width 60, the label is 80 x 14 and the field sits at (10, 164), 60 x 22.
            // The extra 20 pixels give room to captions wider than their field.
            auto* label = addLabel(group, o.label, o.caption, {o.x, o.y, o.width + 20, 14});
            // std::get throws if the control is not an edit, so a further kind of control needs a
            // branch of its own above.
            addEdit(group, std::get<core::Control<core::Edit>>(o.control),
                    {o.x, o.y + 14, o.width, 22}, label);
            captioned = label;
        }
        // Blue captions mark the options that only the ZHLT tools take.
        if (o.blue)
            setColour(captioned, kBlue);
    }
}

void TformMain::createParamsPage(QWidget* page) {
    auto* csg = addGroup(page, "GroupBox1", " CSG ", {4, 0, 601, 205});
    // Each entry reads control, caption, label name, blue, x, y and an optional width. The plain
    // options stand in the column at x 10, the blue ones in those at 122 and 230, with check boxes
    // 18 pixels apart.
    addOptions(csg, {
                        {controls::btnGlview, "glview", nullptr, false, 10, 20},
                        {controls::btnNowadtex, "nowadtextures", nullptr, false, 10, 38, 110},
                        {controls::btnOnlyents, "onlyents", nullptr, false, 10, 56},
                        {controls::btnQCSGV, "v", nullptr, false, 10, 74},
                        {controls::edQCSGThreads, "threads", "Label1", false, 10, 150, 60},
                        {controls::btnQCSGNoclip, "noclip", nullptr, true, 122, 20},
                        {controls::btnQCSGSkyclip, "skyclip", nullptr, true, 122, 38},
                        {controls::btnQCSGChart, "chart", nullptr, true, 122, 56},
                        {controls::btnQCSGEstimate, "estimate", nullptr, true, 122, 74},
                        {controls::btnQCSGNoestimate, "noestimate", nullptr, true, 122, 92},
                        {controls::edQCSGTexdata, "texdata", "Label20", true, 122, 150, 70},
                        {controls::btnQCSGVerbose, "verbose", nullptr, true, 230, 20},
                        {controls::btnQCSGLow, "low", nullptr, true, 230, 38},
                        {controls::btnQCSGHigh, "high", nullptr, true, 230, 56},
                        {controls::btnQCSGNolog, "nolog", nullptr, true, 230, 74},
                    });

    // Nested in the CSG group, so its position counts from that group's corner: (332, 12) here is
    // (336, 12) on the page.
    auto* wads = addGroup(csg, "gbWADFiles", " WAD Files ", {332, 12, 261, 185});
    addOptions(wads, {{controls::btnQCSGWadinclude, "wadinclude", nullptr, true, 8, 20}});
    auto* addWad = addButton(wads, controls::btnWADAdd, " ADD", "Add WAD", {122, 17, 64, 22});
    auto* removeWad = addButton(wads, controls::btnWADDel, " RMV", "Remove WAD", {189, 17, 64, 22});
    for (QToolButton* b : {addWad, removeWad}) {
        b->setAutoRaise(true);
        // A tool button shows only its icon by default once it has one, which would hide the ADD
        // and RMV captions.
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    addWad->setIcon(pictures::add());
    removeWad->setIcon(pictures::remove());
    addList(wads, controls::listWAD, {8, 44, 245, 133}, "WAD Files");

    auto* bsp = addGroup(page, "GroupBox2", " BSP ", {4, 208, 325, 193});
    addOptions(bsp, {
                        {controls::btnLeakonly, "leakonly", nullptr, false, 10, 20},
                        {controls::btnNotjunc, "notjunc", nullptr, false, 10, 38},
                        {controls::btnQBSPV, "v", nullptr, false, 10, 56},
                        {controls::edQBSPThreads, "threads", "Label2", false, 10, 100, 60},
                        {controls::edSubdivide, "subdivide", "Label3", false, 10, 142, 60},
                        {controls::btnQBSPWatervis, "watervis", nullptr, true, 112, 20},
                        {controls::btnQBSPChart, "chart", nullptr, true, 112, 38},
                        {controls::btnQBSPEstimate, "estimate", nullptr, true, 112, 56},
                        {controls::btnQBSPNoestimate, "noestimate", nullptr, true, 112, 74},
                        {controls::edQBSPTexdata, "texdata", "Label21", true, 112, 142, 70},
                        {controls::btnQBSPVerbose, "verbose", nullptr, true, 215, 20},
                        {controls::btnQBSPLow, "low", nullptr, true, 215, 38},
                        {controls::btnQBSPHigh, "high", nullptr, true, 215, 56},
                        {controls::btnQBSPNolog, "nolog", nullptr, true, 215, 74},
                        {controls::edQBSPMaxnodesize, "maxnodesize", "Label22", true, 215, 142, 70},
                    });

    // Starts at x 336, 7 pixels right of the BSP group, which ends at 4 + 325 = 329. Both share
    // the same top and height.
    auto* vis = addGroup(page, "GroupBox3", " VIS ", {336, 208, 270, 193});
    addOptions(vis, {
                        {controls::btnFast, "fast", nullptr, false, 10, 20},
                        {controls::btnVISV, "v", nullptr, false, 10, 38},
                        {controls::edVISThreads, "threads", "Label4", false, 10, 142, 60},
                        {controls::btnQVISChart, "chart", nullptr, true, 95, 20},
                        {controls::btnQVISEstimate, "estimate", nullptr, true, 95, 38},
                        {controls::btnQVISNoestimate, "noestimate", nullptr, true, 95, 56},
                        {controls::btnQVISVerbose, "verbose", nullptr, true, 95, 74},
                        {controls::edQVISTexdata, "texdata", "Label23", true, 95, 142, 70},
                        {controls::btnQVISLow, "low", nullptr, true, 190, 20},
                        {controls::btnQVISHigh, "high", nullptr, true, 190, 38},
                        {controls::btnQVISNolog, "nolog", nullptr, true, 190, 56},
                    });
}

void TformMain::createRadPage(QWidget* page) {
    auto* rad = addGroup(page, "GroupBox4", " RAD ", {6, 0, 295, 401});
    // The nine edits form a grid with columns at 105, 167 and 229 and rows at 16, 56 and 96. A
    // label and its field take 36 pixels, so 4 are left between rows.
    addOptions(rad, {
                        {controls::btnDump, "dump", nullptr, false, 10, 20},
                        {controls::btnExtra, "extra", nullptr, false, 10, 38},
                        {controls::btnInc, "inc", nullptr, false, 10, 56},
                        {controls::btnNotexscale, "notexscale", nullptr, false, 10, 74},
                        {controls::btnTerse, "terse", nullptr, false, 10, 92},
                        {controls::btnQRADV, "verbose", nullptr, false, 10, 110},
                        {controls::edQRADThreads, "threads", "Label9", false, 105, 16, 56},
                        {controls::edBounce, "bounce", "Label10", false, 167, 16, 56},
                        {controls::edChop, "chop", "lblChop", false, 229, 16, 56},
                        {controls::edCoring, "coring", "Label11", false, 105, 56, 56},
                        {controls::edGamma, "gamma", "Label12", false, 167, 56, 56},
                        {controls::edScale, "scale", "Label13", false, 229, 56, 56},
                        {controls::edSky, "sky", "Label14", false, 105, 96, 56},
                        {controls::edSmooth, "smooth", "Label15", false, 167, 96, 56},
                        {controls::edMaxlight, "maxlight", "Label16", false, 229, 96, 56},
                    });
    // A heading over three fields, so it is tied to none of them; each field has its own letter as
    // label.
    addLabel(rad, "Label5", "Ambient", {105, 136, 60, 14});
    const struct {
        const char* label;
        const char* caption;
        core::Control<core::Edit> edit;
        int x;
    } ambient[] = {{"Label6", "r", controls::edRed, 105},
                   {"Label7", "g", controls::edGreen, 150},
                   {"Label8", "b", controls::edBlue, 195}};
    // These labels stand beside their fields, not above them, so addOptions() does not fit. The
    // label is placed 4 pixels lower than the field to centre its 14 pixels in the field's 22.
    for (const auto& a : ambient) {
        auto* label = addLabel(rad, a.label, a.caption, {a.x, 155, 9, 14});
        addEdit(rad, a.edit, {a.x + 10, 151, 29, 22}, label);
    }
    auto* lights = addLabel(rad, "Label17", "lights", {10, 180, 40, 14});
    // As in the path rows, the label is cut to its caption first, so that the browse button can
    // follow 4 pixels after it.
    lights->adjustSize();
    addPictureButton(rad, controls::btnLights, pictures::browse(), "Browse",
                     {14 + lights->width(), 180, 13, 13});
    addEdit(rad, controls::edLights, {10, 195, 247, 22}, lights);

    // A second call, made after the ambient and lights fields, so that the Tab key moves down the
    // page in the order the controls appear.
    addOptions(rad, {
                        {controls::btnQRADChart, "chart", nullptr, true, 10, 232},
                        {controls::btnQRADEstimate, "estimate", nullptr, true, 10, 250},
                        {controls::btnQRADNoestimate, "noestimate", nullptr, true, 10, 268},
                        {controls::btnQRADVerbose, "verbose", nullptr, true, 10, 286},
                        {controls::btnQRADLow, "low", nullptr, true, 10, 304},
                        {controls::btnQRADHigh, "high", nullptr, true, 10, 322},
                        {controls::btnQRADNolog, "nolog", nullptr, true, 10, 340},
                        {controls::edQRADTexdata, "texdata", "Label24", true, 125, 232, 70},
                        {controls::edQRADMaxchop, "maxchop", "Label30", true, 205, 232, 70},
                        {controls::edQRADFade, "fade", "Label32", true, 125, 276, 70},
                        {controls::edQRADFalloff, "falloff", "Label33", true, 205, 276, 70},
                        {controls::edQRADDlight, "dlight", "Label31", true, 125, 320, 70},
                    });

    auto* editor = addGroup(page, "GroupBox7", " .RAD File Editor ", {310, 0, 295, 401});
    auto* memo = new TextArea(editor);
    memo->setGeometry(8, 24, 280, 337);
    // Long lines fold at the editor's edge, on screen only and without adding line breaks to the
    // text. That is why the horizontal scroll bar can be off.
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setAccessibleName(".RAD File Editor");
    add(memo, controls::memoRAD);
    // The bar starts 5 pixels below the editor, which ends at 24 + 337 = 361.
    createEditorBar(editor, 366,
                    {controls::btnRADOpen, controls::btnRADSave, controls::btnRADCut,
                     controls::btnRADCopy, controls::btnRADPaste},
                    {"Open RAD File", "Save RAD File", "Cut Text", "Copy Text", "Paste Text"});
}

// Position alone decides which icon and hint a button gets, so callers must pass both arrays in
// the order open, save, cut, copy, paste.
void TformMain::createEditorBar(QWidget* parent, int y,
                                std::array<core::Control<core::Button>, 5> names,
                                std::array<const char*, 5> hints) {
    const QIcon icons[] = {pictures::open(), pictures::save(), pictures::cut(), pictures::copy(),
                           pictures::paste()};
    int x = 8;
    // The buttons start at 8, 35, 70, 97 and 124: a step of 27 leaves 2 pixels between them, and
    // the step of 35 after the second leaves 10.
    for (size_t i = 0; i < names.size(); ++i) {
        addPictureButton(parent, names[i], icons[i], hints[i], {x, y, 25, 25});
        x += (i == 1) ? 35 : 27;  // a gap between saving and the clipboard
    }
}

void TformMain::createBatPage(QWidget* page) {
    // Unlike the other pages, this one uses a layout. The strip and the bar have a fixed width and
    // height, so the editor takes up all the remaining space.
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    auto* memo = new TextArea(page);
    // Each line of the batch file stays on one row of the screen, so long commands are reached
    // with the horizontal scroll bar.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    styleFont(memo, 16, false);
    memo->setAccessibleName("Batch File Editor");
    add(memo, controls::memoBAT);
    auto* strip = new QFrame(page);
    strip->setFixedWidth(2);
    add(strip, "Panel1");
    auto* bar = new QFrame(page);
    bar->setFixedHeight(33);
    add(bar, "Panel2");
    grid->addWidget(memo, 0, 0);
    grid->addWidget(strip, 0, 1);
    // The bar spans both columns and so runs under the editor and the strip alike.
    grid->addWidget(bar, 1, 0, 1, 2);
    // SpeedButton12 stands in the save place and SpeedButton10 in the paste place; keep the order
    // when editing this list.
    createEditorBar(bar, 4,
                    {controls::btnBATOpen, controls::SpeedButton12, controls::btnCut,
                     controls::btnCopy, controls::SpeedButton10},
                    {"Open BAT File", "Save BAT File", "Cut Text", "Copy Text", "Paste Text"});
}

}  // namespace vesk::app
