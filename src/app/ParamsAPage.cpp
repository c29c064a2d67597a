// The Params A page: the CSG, BSP and VIS options.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QToolButton>

#include "app/MainWidgets.h"
#include "app/Pictures.h"
#include "app/TformMain.h"

namespace vesk::app {

// Builds three boxes from tables, CSG across the top and BSP and VIS side by side below it.
// Positions are written out by hand, so a new row or a longer caption has to be fitted between its
// neighbours.
void TformMain::createParamsPage(QWidget* page) {
    auto* csg = addGroup(page, "GroupBox1", " CSG ", {4, 0, 601, 205});
    // Each row ties a control to its option's caption and place. Rows with an edit field also name
    // a label and give a width, while the check boxes pass nullptr for the label. Check boxes
    // stand 18 apart in columns at 10, 122 and 230. The width of 110 for nowadtextures ends it at
    // 120, just short of the second column.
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

    // This box lies inside the CSG box, so its place counts from that box's corner: it begins at
    // 332, right of the third column, and ends at 593 of the 601 available.
    auto* wads = addGroup(csg, "gbWADFiles", " WAD Files ", {332, 12, 261, 185});
    addOptions(wads, {{controls::btnQCSGWadinclude, "wadinclude", nullptr, true, 8, 20}});
    // The two buttons leave a gap of 3 (122 + 64 = 186, then 189), and the second ends at 253,
    // level with the right edge of the list below (8 + 245).
    auto* addWad = addButton(wads, controls::btnWADAdd, " ADD", "Add WAD", {122, 17, 64, 22});
    auto* removeWad = addButton(wads, controls::btnWADDel, " RMV", "Remove WAD", {189, 17, 64, 22});
    // A tool button shows only its icon by default, so the text style is needed for the captions
    // to appear. Auto-raise draws the frame only under the mouse.
    for (QToolButton* b : {addWad, removeWad}) {
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    addWad->setIcon(pictures::add());
    removeWad->setIcon(pictures::remove());
    addList(wads, controls::listWAD, {8, 44, 245, 133}, "WAD Files");

    // Starts 3 below the CSG box, which ends at 205, and ends at 401.
    auto* bsp = addGroup(page, "GroupBox2", " BSP ", {4, 208, 325, 193});
    // Captions such as "v", "threads" and "chart" come back in all three boxes; the control in the
    // first column is what tells them apart. A row copied from another box needs its own control
    // and label name.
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

    // Has the same top and height as the BSP box, and starts 7 to the right of its edge at 329.
    // Its right edge, 606, is within 1 of the CSG box's 605.
    auto* vis = addGroup(page, "GroupBox3", " VIS ", {336, 208, 270, 193});
    // The box is narrower than the BSP one, so its columns stand closer together, at 10, 95 and
    // 190. The edit fields share the line at 142 with the BSP box's lower ones.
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

}  // namespace vesk::app
