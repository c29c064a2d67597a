/*
 * Checks the main window that the fixture builds, mostly by looking controls up by name and
 * comparing what they show. A table of expected controls feeds one loop, which branches on the
 * kind of control and uses small helpers to read colours and accessible names. The other tests
 * drive the window by clicks, focus changes and its name-based calls, then read back the state
 * through the Qt widgets. GoogleTest makes a new fixture object for each test, so a test that
 * needs an earlier click or text sets it up itself. The last test leaves the window aside and
 * works on the application's clipboard.
 */
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include "MainWindowFixture.h"
#include "app/QtServices.h"

namespace vesk::test {
namespace {

// Picks the branch of the table test. Check, Toggle and Button share the button checks; Check must
// be a QCheckBox as well, and Button must not be checkable.
enum class Kind { Label, Edit, Check, Toggle, Button, List, Group, Area, Spinner };

// One control as the window must show it. For an edit, caption is its
// label's text and label the label's name.
struct Expected {
    // Made from either a controls constant or a plain string, so labels and group boxes that have
    // no constant can stand in the same table.
    WidgetName name;
    Kind kind;
    const char* caption = "";
    // Compared with the tooltip on every row, so an empty hint means that the control must have no
    // tooltip. For a button without a caption it is also the expected accessible name.
    const char* hint = "";
    // Compared for check boxes, toggles and buttons; the other kinds ignore it.
    bool on = false;  // checked, or down
    // Colour of the text. For an edit it is the label that is tested, not the edit. Label, List,
    // Group and Area rows are not tested for colour, so setting it there has no effect.
    bool blue = false;
    // Must be set on an Edit row, because the test looks the label up by this name; the other
    // kinds leave it null.
    const char* label = nullptr;
};

// One-letter and two-letter forms of the kinds, used in the second column of the table.
constexpr Kind L = Kind::Label, E = Kind::Edit, C = Kind::Check, T = Kind::Toggle, B = Kind::Button,
               LI = Kind::List, G = Kind::Group, A = Kind::Area;

// Rows fill the fields of Expected by position, so a row that sets blue or label must spell out
// the fields before it, and a new field in the middle would shift them. The edMAP row, for
// example, says that the edit has no hint, that Label25 reads "MAP" in a colour other than blue,
// and that this label belongs to the edit. Labels such as Label1 have no row of their own and are
// checked through their edit.
const Expected kControls[] = {
    // Files: paths
    {"Label25", L, "MAP"},
    {controls::btnMAP, B, "", "Browse"},
    {controls::edMAP, E, "MAP", "", false, false, "Label25"},
    {"Label26", L, "BSP dir"},
    {controls::btnBSPDir, B, "", "Browse"},
    {controls::edBSP, E, "BSP dir", "", false, false, "Label26"},
    {"Label27", L, "Tools dir"},
    {controls::btnToolsDir, B, "", "Browse"},
    {controls::edTools, E, "Tools dir", "", false, false, "Label27"},
    {"Label28", L, "Half-Life"},
    {controls::btnHalfLifeExe, B, "", "Browse"},
    {controls::edHalfLife, E, "Half-Life", "", false, false, "Label28"},
    {"Label29", L, "Command Line"},
    {controls::edCLine, E, "Command Line", "", false, false, "Label29"},
    // Files: actions
    {controls::btnQCSG, T, "CSG", "", true, true},
    {controls::btnQBSP2, T, "BSP", "", true, true},
    {controls::btnVIS, T, "VIS", "", true, true},
    {controls::btnQRAD, T, "RAD", "", true, true},
    {controls::btnCompile, B, "COMPILE", "Compile MAP file", false, true},
    {controls::btnHalfLife, B, "HALF-LIFE", "Launch Half-Life"},
    {controls::btnWorldcraft, B, "WORLDCRAFT", "Launch .RMF file"},
    {"GroupBox6", G, " Options "},
    {controls::btnGenBAT, C, "Generate BAT File", "", true},
    {controls::btnVC, C, "Version Control ON", "", true},
    {controls::btnZHLT, C, "ZHLT Support ON"},
    // Files: version control
    {"gbVersion", G, " Version Control "},
    {controls::btnVCUpdate, B, "UPDATE", "Update Current Version"},
    {controls::btnVCRollback, B, "ROLL-BACK", "Roll-Back to Selected Version"},
    {controls::btnVCDelete, B, "DELETE", "Delete Selected Version File"},
    {controls::listFile, LI, "Version Control"},
    {controls::btnVCAuto, T, "AUTO", "Toggle Auto-Update On/Off", true},
    {"Label18", L, "every"},
    {"Label19", L, "min."},
    {controls::btnVCOverwrite, C, "Overwrite Last Version ON"},
    {controls::btnVCRefresh, B, "Refresh", "Refresh the file list"},
    {controls::btnVCClear, B, "Clear", "Clear all version files"},
    // Files: stored settings and the bottom row
    {"GroupBox5", G, " Stored Settings"},
    {controls::listSettings, LI, "Stored Settings"},
    {controls::btnStore, B, "Store", "Store Current"},
    {controls::btnRetrieve, B, "Load", "Retrieve Settings"},
    {controls::btnSetDel, B, "Del", "Delete Selected Settings File"},
    {controls::btnClose, B, "C L O S E", "Close the VESK"},
    // Params A: CSG
    {"GroupBox1", G, " CSG "},
    {controls::btnGlview, C, "glview"},
    {controls::btnNowadtex, C, "nowadtextures"},
    {controls::btnOnlyents, C, "onlyents"},
    {controls::btnQCSGV, C, "v"},
    {controls::edQCSGThreads, E, "threads", "", false, false, "Label1"},
    {controls::btnQCSGNoclip, C, "noclip", "", false, true},
    {controls::btnQCSGSkyclip, C, "skyclip", "", false, true},
    {controls::btnQCSGChart, C, "chart", "", false, true},
    {controls::btnQCSGEstimate, C, "estimate", "", false, true},
    {controls::btnQCSGNoestimate, C, "noestimate", "", false, true},
    {controls::edQCSGTexdata, E, "texdata", "", false, true, "Label20"},
    {controls::btnQCSGVerbose, C, "verbose", "", false, true},
    {controls::btnQCSGLow, C, "low", "", false, true},
    {controls::btnQCSGHigh, C, "high", "", false, true},
    {controls::btnQCSGNolog, C, "nolog", "", false, true},
    {"gbWADFiles", G, " WAD Files "},
    {controls::btnQCSGWadinclude, C, "wadinclude", "", false, true},
    {controls::btnWADAdd, B, " ADD", "Add WAD"},
    {controls::btnWADDel, B, " RMV", "Remove WAD"},
    {controls::listWAD, LI, "WAD Files"},
    // Params A: BSP
    {"GroupBox2", G, " BSP "},
    {controls::btnLeakonly, C, "leakonly"},
    {controls::btnNotjunc, C, "notjunc"},
    {controls::btnQBSPV, C, "v"},
    {controls::edQBSPThreads, E, "threads", "", false, false, "Label2"},
    {controls::edSubdivide, E, "subdivide", "", false, false, "Label3"},
    {controls::btnQBSPWatervis, C, "watervis", "", false, true},
    {controls::btnQBSPChart, C, "chart", "", false, true},
    {controls::btnQBSPEstimate, C, "estimate", "", false, true},
    {controls::btnQBSPNoestimate, C, "noestimate", "", false, true},
    {controls::edQBSPTexdata, E, "texdata", "", false, true, "Label21"},
    {controls::btnQBSPVerbose, C, "verbose", "", false, true},
    {controls::btnQBSPLow, C, "low", "", false, true},
    {controls::btnQBSPHigh, C, "high", "", false, true},
    {controls::btnQBSPNolog, C, "nolog", "", false, true},
    {controls::edQBSPMaxnodesize, E, "maxnodesize", "", false, true, "Label22"},
    // Params A: VIS
    {"GroupBox3", G, " VIS "},
    {controls::btnFast, C, "fast"},
    {controls::btnVISV, C, "v"},
    {controls::edVISThreads, E, "threads", "", false, false, "Label4"},
    {controls::btnQVISChart, C, "chart", "", false, true},
    {controls::btnQVISEstimate, C, "estimate", "", false, true},
    {controls::btnQVISNoestimate, C, "noestimate", "", false, true},
    {controls::btnQVISVerbose, C, "verbose", "", false, true},
    {controls::edQVISTexdata, E, "texdata", "", false, true, "Label23"},
    {controls::btnQVISLow, C, "low", "", false, true},
    {controls::btnQVISHigh, C, "high", "", false, true},
    {controls::btnQVISNolog, C, "nolog", "", false, true},
    // Params B: RAD
    {"GroupBox4", G, " RAD "},
    {controls::btnDump, C, "dump"},
    {controls::btnExtra, C, "extra"},
    {controls::btnInc, C, "inc"},
    {controls::btnNotexscale, C, "notexscale"},
    {controls::btnTerse, C, "terse"},
    {controls::btnQRADV, C, "verbose"},
    {controls::edQRADThreads, E, "threads", "", false, false, "Label9"},
    {controls::edBounce, E, "bounce", "", false, false, "Label10"},
    {controls::edChop, E, "chop", "", false, false, "lblChop"},
    {controls::edCoring, E, "coring", "", false, false, "Label11"},
    {controls::edGamma, E, "gamma", "", false, false, "Label12"},
    {controls::edScale, E, "scale", "", false, false, "Label13"},
    {controls::edSky, E, "sky", "", false, false, "Label14"},
    {controls::edSmooth, E, "smooth", "", false, false, "Label15"},
    {controls::edMaxlight, E, "maxlight", "", false, false, "Label16"},
    {"Label5", L, "Ambient"},
    {controls::edRed, E, "r", "", false, false, "Label6"},
    {controls::edGreen, E, "g", "", false, false, "Label7"},
    {controls::edBlue, E, "b", "", false, false, "Label8"},
    {controls::edLights, E, "lights", "", false, false, "Label17"},
    {controls::btnLights, B, "", "Browse"},
    {controls::btnQRADChart, C, "chart", "", false, true},
    {controls::btnQRADEstimate, C, "estimate", "", false, true},
    {controls::btnQRADNoestimate, C, "noestimate", "", false, true},
    {controls::btnQRADVerbose, C, "verbose", "", false, true},
    {controls::btnQRADLow, C, "low", "", false, true},
    {controls::btnQRADHigh, C, "high", "", false, true},
    {controls::btnQRADNolog, C, "nolog", "", false, true},
    {controls::edQRADTexdata, E, "texdata", "", false, true, "Label24"},
    {controls::edQRADMaxchop, E, "maxchop", "", false, true, "Label30"},
    {controls::edQRADFade, E, "fade", "", false, true, "Label32"},
    {controls::edQRADFalloff, E, "falloff", "", false, true, "Label33"},
    {controls::edQRADDlight, E, "dlight", "", false, true, "Label31"},
    // Params B: the RAD editor; .BAT: the batch editor
    {"GroupBox7", G, " .RAD File Editor "},
    {controls::memoRAD, A},
    {controls::btnRADOpen, B, "", "Open RAD File"},
    {controls::btnRADSave, B, "", "Save RAD File"},
    {controls::btnRADCut, B, "", "Cut Text"},
    {controls::btnRADCopy, B, "", "Copy Text"},
    {controls::btnRADPaste, B, "", "Paste Text"},
    {controls::memoBAT, A},
    {controls::btnBATOpen, B, "", "Open BAT File"},
    {controls::SpeedButton12, B, "", "Save BAT File"},
    {controls::btnCut, B, "", "Cut Text"},
    {controls::btnCopy, B, "", "Copy Text"},
    {controls::SpeedButton10, B, "", "Paste Text"},
};

// Compares the exact colour of the role that labels and check boxes draw their text with, so a
// near shade such as 0, 0, 254 does not count as blue.
bool isBlue(const QWidget* w) {
    return w->palette().color(QPalette::WindowText) == QColor(0, 0, 255);
}

// Asks the accessibility interface rather than the widget's own property, so a name that Qt
// derives from a button's text or a buddy label counts too. The result is empty when the widget
// has no interface.
QString accessibleName(QWidget* w) {
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    return iface != nullptr ? iface->text(QAccessible::Name) : QString();
}

// Gives the tests below the suite name MainWindow while keeping the setup of the shared fixture.
class MainWindow : public MainWindowFixture {};

// Walks the table once. A failed ASSERT leaves the whole test, so a missing control or one of the
// wrong type hides the rows after it; a failed EXPECT lets the walk go on to the next row.
TEST_F(MainWindow, ShowsEveryControlWithItsKindCaptionHintAndDefault) {
    for (const Expected& e : kControls) {
        // Adds the control's name to each failure, since every row fails at the same source lines.
        SCOPED_TRACE(e.name);
        QWidget* w = window().control(e.name.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->objectName().toStdString(), e.name.name);
        // Holds for the version control rows too, because btnVC starts checked and those controls
        // are disabled when it is switched off.
        EXPECT_TRUE(w->isEnabled());
        EXPECT_EQ(w->toolTip(), e.hint);
        switch (e.kind) {
            case Kind::Label:
                ASSERT_NE(qobject_cast<QLabel*>(w), nullptr);
                EXPECT_EQ(qobject_cast<QLabel*>(w)->text(), e.caption);
                break;
            case Kind::Edit: {
                auto* edit = qobject_cast<QLineEdit*>(w);
                ASSERT_NE(edit, nullptr);
                EXPECT_EQ(edit->text(), "");
                // The caption of an edit is a separate QLabel, so text and colour are read from
                // there.
                auto* label = qobject_cast<QLabel*>(window().control(e.label));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->text(), e.caption);
                // The buddy link ties the label to this very edit. Qt can take the accessible name
                // of a widget from its buddy label, which is why the name below is expected to
                // equal the caption.
                EXPECT_EQ(label->buddy(), w);
                EXPECT_EQ(isBlue(label), e.blue);
                EXPECT_EQ(accessibleName(w), e.caption);
                break;
            }
            case Kind::Check:
                ASSERT_NE(qobject_cast<QCheckBox*>(w), nullptr);
                // A check box has passed its own type test and now goes through the checks that
                // all buttons share.
                [[fallthrough]];
            case Kind::Toggle:
            case Kind::Button: {
                auto* button = qobject_cast<QAbstractButton*>(w);
                ASSERT_NE(button, nullptr);
                EXPECT_EQ(button->text(), e.caption);
                // The kind alone decides this: btnVCAuto is a Toggle and must be checkable,
                // btnCompile is a Button and must not be.
                EXPECT_EQ(button->isCheckable(), e.kind != Kind::Button);
                EXPECT_EQ(button->isChecked(), e.on);
                EXPECT_EQ(isBlue(w), e.blue);
                // A button that shows a picture has no caption, so its hint must serve as the
                // name: btnMAP is expected to be called "Browse". Both sides are trimmed because
                // some captions carry padding, so " ADD" is compared as "ADD".
                EXPECT_EQ(accessibleName(w).trimmed(),
                          QString(*e.caption != '\0' ? e.caption : e.hint).trimmed());
                break;
            }
            case Kind::List:
                ASSERT_NE(qobject_cast<QListWidget*>(w), nullptr);
                // A list shows no caption of its own, so the caption column holds the name given
                // to assistive tools.
                EXPECT_EQ(accessibleName(w), e.caption);
                break;
            case Kind::Group:
                ASSERT_NE(qobject_cast<QGroupBox*>(w), nullptr);
                // The title is compared with its padding: " CSG " has a space at both ends, "
                // Stored Settings" just one at the front.
                EXPECT_EQ(qobject_cast<QGroupBox*>(w)->title(), e.caption);
                break;
            case Kind::Area:
                ASSERT_NE(qobject_cast<QPlainTextEdit*>(w), nullptr);
                EXPECT_TRUE(qobject_cast<QPlainTextEdit*>(w)->toPlainText().isEmpty());
                // The table gives no name for the text areas, so the test asks just that there is
                // one.
                EXPECT_FALSE(accessibleName(w).isEmpty());
                break;
            case Kind::Spinner:
                break;
        }
    }
}

// What a caption needs: labels and check boxes their size hint; a tool
// button its text, its picture and a little room for its frame.
int neededWidth(QWidget* w) {
    auto* tool = qobject_cast<QToolButton*>(w);
    // Anything but a tool button is measured by its size hint, which for a check box includes the
    // box beside the text.
    if (tool == nullptr)
        return w->sizeHint().width();
    // The picture counts with 4 pixels of gap, and the frame adds 6. A text 40 pixels wide beside
    // a 16 pixel icon thus needs 40 + 20 + 6 = 66 pixels, and 46 without the icon.
    const int picture = tool->icon().isNull() ? 0 : tool->iconSize().width() + 4;
    return tool->fontMetrics().horizontalAdvance(tool->text()) + picture + 6;
}

TEST_F(MainWindow, NoCaptionIsClipped) {
    // The search goes through all levels of children, so controls on pages that are not in front
    // are measured as well.
    for (QWidget* w : window().findChildren<QWidget*>()) {
        QString caption;
        // A label that holds a picture has no text to clip. It falls through both branches with an
        // empty caption and is skipped below.
        if (auto* label = qobject_cast<QLabel*>(w); label && label->pixmap().isNull()) {
            caption = label->text();
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            caption = button->text();
        }
        // Widgets without an object name are passed over, as a failure could not say which one it
        // means.
        if (caption.isEmpty() || w->objectName().isEmpty())
            continue;
        EXPECT_LE(neededWidth(w), w->width()) << w->objectName().toStdString();
        // The height must hold at least one line of the widget's font.
        EXPECT_LE(w->fontMetrics().height(), w->height()) << w->objectName().toStdString();
    }
}

TEST_F(MainWindow, IsAFixedWindowWithFourPagesAndFilesFirst) {
    auto& w = window();
    EXPECT_EQ(w.windowTitle(), "Vesk");
    EXPECT_EQ(w.size(), QSize(632, 453));
    // Equal limits are what keeps the user from resizing the window; the size alone would not.
    EXPECT_EQ(w.minimumSize(), w.maximumSize());
    EXPECT_FALSE(w.windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(w.windowIcon().isNull());
    auto* pages = control<QTabWidget>("PageControl1");
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabPosition(), QTabWidget::South);
    const QStringList captions{"Files", "Params A", "Params B", ".BAT"};
    // Runs in step with the captions above: the page at index 2 reads "Params B" and is named
    // tabRAD.
    const char* names[] = {"tabFiles", "tabParams", "tabRAD", "tabBAT"};
    // Stops here on a wrong count, because the loop dereferences widget(i), which is null past the
    // last page.
    ASSERT_EQ(pages->count(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages->tabText(i), captions[i]);
        EXPECT_EQ(pages->widget(i)->objectName(), names[i]);
    }
    EXPECT_EQ(pages->currentIndex(), 0);
}

TEST_F(MainWindow, HiddenRunToggleTimerAndSpinnerStartAsDesigned) {
    auto* run = control<QToolButton>(controls::btnRUN);
    // isHidden tells a control that was hidden itself from one that is invisible just because its
    // window has not been shown.
    EXPECT_TRUE(run->isHidden());
    EXPECT_TRUE(run->isChecked());
    EXPECT_EQ(run->text(), "R U N");
    EXPECT_EQ(window().timerVC().objectName(), "timerVC");

    auto* spin = control<QSpinBox>(controls::udVCTimer);
    EXPECT_EQ(spin->value(), 5);
    // The name edVCTimer reads the number held by the spin box udVCTimer, so both must agree.
    EXPECT_EQ(window().text(controls::edVCTimer), "5");
    EXPECT_EQ(accessibleName(spin), "every");
    // Shows that 60 is the upper limit: a lower one would cut the value on setting it, a higher
    // one would let the step through, and a wrapping box would jump to its minimum.
    spin->setValue(60);
    spin->stepUp();
    EXPECT_EQ(spin->value(), 60);
    // The same proof for the lower limit of 1.
    spin->setValue(1);
    spin->stepDown();
    EXPECT_EQ(spin->value(), 1);
}

TEST_F(MainWindow, TogglesActAlone) {
    auto* bsp = control<QToolButton>(controls::btnQBSP2);
    auto* autoUpdate = control<QToolButton>(controls::btnVCAuto);
    // Both toggles start down. A button in an exclusive group would stay down when clicked, so the
    // release shows that BSP stands alone, and the next two lines show that its neighbours did not
    // move.
    bsp->click();
    EXPECT_FALSE(bsp->isChecked());
    EXPECT_TRUE(autoUpdate->isChecked());
    EXPECT_TRUE(window().checked(controls::btnQCSG));
    autoUpdate->click();
    EXPECT_FALSE(autoUpdate->isChecked());
    EXPECT_FALSE(bsp->isChecked());
    // Pressing BSP down again must leave autoUpdate released, the other way in which a shared
    // group would show.
    bsp->click();
    EXPECT_TRUE(bsp->isChecked());
    EXPECT_FALSE(autoUpdate->isChecked());
}

TEST_F(MainWindow, SharedDialogsCarryTheSixFilters) {
    // The order matters as well as the text, because pickFile chooses a filter by its position
    // counted from one: 1 gives the MAP filter and 2 the BAT filter.
    EXPECT_EQ(app::dialogNameFilters(),
              (QStringList{"MAP Files (*.map)", "BAT Files (*.bat)", "EXE Files (*.exe)",
                           "RAD Files (*.rad)", "WAD Files (*.wad)", "All Files (*)"}));
}

TEST_F(MainWindow, FormReadsAndWritesControlsByName) {
    auto& form = window();
    // The two bytes C3 A9 are one accented letter in UTF-8, so this shows that text passes through
    // the widget and back without loss.
    form.setText(controls::edMAP, "/maps/caf\xC3\xA9.map");
    EXPECT_EQ(form.text(controls::edMAP), "/maps/caf\xC3\xA9.map");
    // The form speaks CR LF while the text area holds plain LF, so line ends are converted on the
    // way in and again on the way out.
    form.setText(controls::memoBAT, "line 1\r\nline 2\r\n");
    EXPECT_EQ(control<QPlainTextEdit>(controls::memoBAT)->toPlainText(), "line 1\nline 2\n");
    EXPECT_EQ(form.text(controls::memoBAT), "line 1\r\nline 2\r\n");

    // Filling a list selects nothing, which itemIndex reports as -1.
    form.setItems(controls::listWAD, {"/a.wad", "/b.wad", "/c.wad"});
    EXPECT_EQ(form.itemIndex(controls::listWAD), -1);
    form.setItemIndex(controls::listWAD, 1);
    EXPECT_EQ(form.itemIndex(controls::listWAD), 1);
    // Removes the selected row. The selection must not slide to a neighbour, or a second removal
    // would take an item that nobody chose.
    form.removeItem(controls::listWAD, 1);
    EXPECT_EQ(form.items(controls::listWAD), (std::vector<std::string>{"/a.wad", "/c.wad"}));
    EXPECT_EQ(form.itemIndex(controls::listWAD), -1);
    form.addItem(controls::listWAD, "/d.wad");
    EXPECT_EQ(form.items(controls::listWAD).back(), "/d.wad");

    form.setPosition(controls::udVCTimer, 12);
    EXPECT_EQ(form.text(controls::edVCTimer), "12");
    // Disabling by the edit's name must reach the spin box, since the two names stand for one
    // widget.
    form.setEnabled(controls::edVCTimer, false);
    EXPECT_FALSE(control<QSpinBox>(controls::udVCTimer)->isEnabled());

    form.setText(controls::memoRAD, "light one\r\nlight two");
    auto* rad = control<QPlainTextEdit>(controls::memoRAD);
    QTextCursor cursor = rad->textCursor();
    // Positions count LF as one character. "light one" fills 0 to 8, the line end is 9 and the
    // second line starts at 10, so 6 to 15 covers "one", the line end and "light".
    cursor.setPosition(6);
    cursor.setPosition(15, QTextCursor::KeepAnchor);
    // textCursor returned a copy, so the selection takes effect in the area just when it is set
    // back.
    rad->setTextCursor(cursor);
    EXPECT_EQ(form.selectedText(controls::memoRAD), "one\r\nlight");
    // The text around the selection stays, so "light " and " two" enclose the new text, and its CR
    // LF reads back as one line end.
    form.replaceSelection(controls::memoRAD, "A\r\nB");
    EXPECT_EQ(form.text(controls::memoRAD), "light A\r\nB two");
}

TEST_F(MainWindow, LeavingTheMapEditRefreshesTheVersionList) {
    programDir.write("maps/castle.map", "map");
    // The version file lies in a folder named after the map, and the list is expected to show its
    // name without the extension.
    programDir.write("vc/castle/castle001.map", "v1");
    auto& w = window();
    w.show();
    // Focus changes reach the edits once the window is shown and active; without this, leaving the
    // edit would go unnoticed.
    QApplication::setActiveWindow(&w);
    auto* map = control<QLineEdit>(controls::edMAP);
    map->setFocus(Qt::MouseFocusReason);
    map->setText(QString::fromStdString(programDir / "maps/castle.map"));
    EXPECT_TRUE(w.items(controls::listFile).empty());  // typing alone does not refresh
    // Moving the focus away is the trigger. The list is read straight afterwards with no event
    // loop in between, so the refresh must be done before setFocus returns.
    control<QLineEdit>(controls::edBSP)->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(w.items(controls::listFile), (std::vector<std::string>{"castle001"}));
}

TEST_F(MainWindow, FreshStartAndTheVersionControlSwitch) {
    auto& w = window();
    EXPECT_TRUE(w.items(controls::listFile).empty());
    EXPECT_TRUE(w.items(controls::listWAD).empty());
    EXPECT_TRUE(w.timerVC().isActive());
    // QTimer counts in milliseconds, so the spin box's 5 minutes make 300000.
    EXPECT_EQ(w.timerVC().interval(), 5 * 60000);

    // The controls that must follow the switch, apart from btnVC itself.
    const core::ControlInfo versionControls[] = {controls::listFile,      controls::btnVCUpdate,
                                                 controls::btnVCRollback, controls::btnVCAuto,
                                                 controls::btnVCDelete,   controls::btnVCRefresh,
                                                 controls::btnVCClear,    controls::edVCTimer,
                                                 controls::udVCTimer,     controls::btnVCOverwrite};
    // The box starts checked, so the first click switches version control off.
    control<QCheckBox>(controls::btnVC)->click();  // off
    for (const core::ControlInfo& name : versionControls)
        EXPECT_FALSE(w.control(name)->isEnabled()) << name;
    EXPECT_FALSE(w.timerVC().isActive());
    // These must stay usable while the switch is off: btnVC to turn it on again, and the others
    // because they are not part of it. As gbVersion stays enabled, the controls cannot have been
    // switched off through their group.
    for (const WidgetName name : std::initializer_list<WidgetName>{
             controls::btnVC, "gbVersion", "Label18", controls::btnCompile, controls::edMAP,
             controls::listWAD}) {
        EXPECT_TRUE(w.control(name.name)->isEnabled()) << name;
    }
    control<QCheckBox>(controls::btnVC)->click();  // on again
    for (const core::ControlInfo& name : versionControls)
        EXPECT_TRUE(w.control(name)->isEnabled()) << name;
    // Switching back on must restart the timer too, not just enable the controls.
    EXPECT_TRUE(w.timerVC().isActive());
}

// Each direction is checked against Qt's own clipboard, so two conversion mistakes cannot cancel
// each other out. The test replaces whatever that clipboard held.
TEST(QtClipboard, GivesTheAreasCrLfAndTheSystemLf) {
    app::QtClipboard clipboard;
    clipboard.setText("one\r\ntwo");
    EXPECT_EQ(QApplication::clipboard()->text(), "one\ntwo");
    QApplication::clipboard()->setText("three\nfour");
    EXPECT_EQ(clipboard.text(), "three\r\nfour");
}

}  // namespace
}  // namespace vesk::test
