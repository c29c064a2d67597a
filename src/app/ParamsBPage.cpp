// The Params B page: the RAD options and the lights-file editor.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "app/MainWidgets.h"
#include "app/Pictures.h"
#include "app/TextArea.h"
#include "app/TformMain.h"

namespace vesk::app {

// Fills the page with two boxes of equal size, the RAD options on the left (6 to 301) and the text
// editor on the right (310 to 605).
void TformMain::createRadPage(QWidget* page) {
    auto* rad = addGroup(page, "GroupBox4", " RAD ", {6, 0, 295, 401});
    // The nine edit fields form a grid of three by three: columns 62 apart for fields 56 wide,
    // rows 40 apart. The last column ends at 285, inside the box's 295. The "verbose" row here is
    // btnQRADV; the table further down has another row with that caption for btnQRADVerbose, so go
    // by the control and not the caption.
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
    addLabel(rad, "Label5", "Ambient", {105, 136, 60, 14});
    // One caption covers three fields, placed by their x alone. For "r" the label takes 105 to 114
    // and the field 115 to 144, which leaves 6 before "g" at 150. The label sits 4 lower than the
    // field, which centres its height of 14 on the field's 22.
    const struct {
        const char* label;
        const char* caption;
        core::Control<core::Edit> edit;
        int x;
    } ambient[] = {{"Label6", "r", controls::edRed, 105},
                   {"Label7", "g", controls::edGreen, 150},
                   {"Label8", "b", controls::edBlue, 195}};
    for (const auto& a : ambient) {
        auto* label = addLabel(rad, a.label, a.caption, {a.x, 155, 9, 14});
        addEdit(rad, a.edit, {a.x + 10, 151, 29, 22}, label);
    }
    auto* lights = addLabel(rad, "Label17", "lights", {10, 180, 40, 14});
    // The label must take its text's width before the next statement reads it: the button goes 4
    // to the right of the caption. A caption 30 wide ends at 40 and puts the button at 44.
    lights->adjustSize();
    addPictureButton(rad, controls::btnLights, pictures::browse(), "Browse",
                     {14 + lights->width(), 180, 13, 13});
    addEdit(rad, controls::edLights, {10, 195, 247, 22}, lights);

    // These rows start below the lights field, which ends at 217. The edit fields stand in two
    // columns 80 apart, each 70 wide, with rows 44 apart.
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
    // The text area is set up by hand and then given to add() with its control, unlike the fields
    // above, which the helpers make from a table row.
    auto* memo = new TextArea(editor);
    memo->setGeometry(8, 24, 280, 337);
    memo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Lines wrap at the view's width, so there is nothing to scroll sideways to.
    memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    memo->setAccessibleName(".RAD File Editor");
    add(memo, controls::memoRAD);
    // The bar starts 5 below the text area, which ends at 361. The buttons and their hints are two
    // parallel lists: a button added or moved in one needs the same change in the other.
    createEditorBar(editor, 366,
                    {controls::btnRADOpen, controls::btnRADSave, controls::btnRADCut,
                     controls::btnRADCopy, controls::btnRADPaste},
                    {"Open RAD File", "Save RAD File", "Cut Text", "Copy Text", "Paste Text"});
}

}  // namespace vesk::app
