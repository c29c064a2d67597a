// The Files page: the paths, the actions, version control and the stored
// settings.
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>

#include "app/MainWidgets.h"
#include "app/Pictures.h"
#include "app/TformMain.h"

namespace vesk::app {

// Builds the page from the four groups, then adds the logo and the two buttons below them.
// Everything has a fixed place in pixels and no layout moves it, so a change in one size has to be
// carried over to its neighbours by hand.
void TformMain::createFilesPage(QWidget* page) {
    createPathRows(page);
    createActions(page);
    createVersionGroup(page);
    createStoredSettingsGroup(page);

    auto* logoPanel = new QFrame(page);
    logoPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    logoPanel->setGeometry(6, 380, 491, 27);
    add(logoPanel, "pnlLogo");
    auto* image = new QLabel(logoPanel);
    image->setPixmap(pictures::logo());
    image->setAlignment(Qt::AlignCenter);
    // Two pixels inside the panel on each side, clear of its frame: 491 - 4 = 487 and 27 - 4 = 23.
    image->setGeometry(2, 2, 487, 23);
    add(image, "Image1");

    auto* close =
        addButton(page, controls::btnClose, "C L O S E", "Close the VESK", {504, 380, 101, 27});
    styleFont(close, 13, true);
    setColour(close, Qt::black);

    auto* run = addToggle(page, controls::btnRUN, "R U N", QString(), {504, 350, 101, 27});
    styleFont(run, 16, true);
    setColour(run, kNavy);
    // Hidden to begin with: its place, y 350 to 377, overlaps the Stored Settings group, which
    // ends at 228 + 145 = 373.
    run->hide();
}

// Lays out one row per path from a table: the caption, a browse button where the row has one, and
// the edit 15 pixels below. Rows are 46 pixels apart, so the fifth starts at 8 + 4 * 46 = 192. A
// new row would need room made above the version group at 228.
void TformMain::createPathRows(QWidget* page) {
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
        // The label must shrink to its caption first, because the browse button is placed by its
        // width. At the full 90 pixels each button would stand at x 102, far from a short caption.
        label->adjustSize();
        if (row.browse != nullptr) {
            addPictureButton(page, *row.browse, pictures::browse(), "Browse",
                             {12 + label->width(), y, 13, 13});
        }
        addEdit(page, row.edit, {8, y + 15, 434, 22}, label);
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
    // The toggles are 37 wide with gaps of 2, at x 450, 489, 528 and 567. The last ends at 604,
    // about level with the wide buttons below, which end at 605.
    int x = 450;
    for (const auto& t : toggles) {
        auto* toggle = addToggle(page, t.control, t.caption, QString(), {x, 8, 37, 24});
        styleFont(toggle, 0, true);
        setColour(toggle, kBlue);
        // Without padding the whole 37 pixels are left for the caption.
        toggle->setStyleSheet("QToolButton { padding: 0px; }");
        x += 39;
    }
    const struct {
        core::Control<core::Button> name;
        const char* caption;
        const char* hint;
        // HALF-LIFE takes the palette's text colour and so follows the desktop's theme; the other
        // two colours are fixed.
        QColor colour;
    } actions[] = {
        {controls::btnCompile, "COMPILE", "Compile MAP file", kBlue},
        {controls::btnHalfLife, "HALF-LIFE", "Launch Half-Life",
         palette().color(QPalette::WindowText)},
        {controls::btnWorldcraft, "WORLDCRAFT", "Launch .RMF file", Qt::black},
    };
    // The buttons stand at y 38, 69 and 100, and the last ends at 126, ten pixels above the
    // Options group. A fourth would run into it.
    int y = 38;
    for (const auto& a : actions) {
        auto* button = addButton(page, a.name, a.caption, a.hint, {450, y, 155, 26});
        styleFont(button, 16, true);
        setColour(button, a.colour);
        y += 31;
    }

    auto* options = addGroup(page, "GroupBox6", " Options ", {450, 136, 155, 86});
    addCheck(options, controls::btnGenBAT, "Generate BAT File", {8, 18, 143, 18});
    addCheck(options, controls::btnVC, "Version Control ON", {8, 40, 143, 18});
    addCheck(options, controls::btnZHLT, "ZHLT Support ON", {8, 62, 143, 18});
}

// Three columns inside the group: the actions on versions at the left, the list of versions in the
// middle, and the automatic update with its interval at the right. Places are relative to the
// group, not to the page.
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
    // 22 high and 28 apart, so the three buttons stand at y 20, 48 and 76.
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
    // The range and first value come from the control's own definition, so a new limit is set
    // there and not here.
    spin->setRange(controls::udVCTimer.minimum, controls::udVCTimer.maximum);
    spin->setValue(controls::udVCTimer.newWindow);
    spin->setWrapping(false);
    spin->setGeometry(336, 20, 50, 22);
    add(spin, controls::udVCTimer);
    // One spin box stands for two controls: the box itself is udVCTimer, and the line edit Qt
    // keeps inside it is edVCTimer.
    add(spin->findChild<QLineEdit*>(), controls::edVCTimer);
    // Set only now because the label is made before the spin box. The buddy ties the word "every"
    // to the field for screen readers.
    every->setBuddy(spin);
    addLabel(group, "Label19", "min.", {390, 24, 30, 14});

    addCheck(group, controls::btnVCOverwrite, "Overwrite Last Version ON", {248, 62, 180, 18});

    auto* refresh = addButton(group, controls::btnVCRefresh, "Refresh", "Refresh the file list",
                              {248, 113, 84, 22});
    // The frame stays visible even when the pointer is not over the button.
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
    // The buttons are 44 wide and 47 apart, at x 8, 55 and 102. The last ends at 146, level with
    // the right edge of the list, 8 + 138.
    int x = 8;
    for (const auto& b : buttons) {
        addButton(group, b.name, b.caption, b.hint, {x, 115, 44, 22});
        x += 47;
    }
}

}  // namespace vesk::app
