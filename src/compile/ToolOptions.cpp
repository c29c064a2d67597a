/*
 * Holds the command-line options of the four compile tools as constant tables and hands them out
 * as read-only spans. A row ties the text to append to the control that decides it and to the way
 * that control is read. The order of the rows is the order on the command line, so moving a row
 * changes the line. The tables are checked against the kinds of their controls while compiling; no
 * control's state is read here and no line is built.
 */
#include "compile/ToolOptions.h"

#include <algorithm>
#include <array>

namespace vesk::compile {

namespace {

using K = OptionKind;
constexpr bool Z = true;   // a ZHLT row
constexpr bool B = false;  // a row of the basic tool set

// A row that appends a value has a text ending in a blank, since the value follows directly: "
// -threads " with 4 in the edit gives " -threads 4". A check row's text has no blank at its end,
// because the next row's text brings its own. The other three tables keep to this too.
constexpr std::array kCsg{
    OptionRow{" -glview", controls::btnGlview, K::Check, B},
    OptionRow{" -nowadtextures", controls::btnNowadtex, K::Check, B},
    OptionRow{" -onlyents", controls::btnOnlyents, K::Check, B},
    OptionRow{" -v", controls::btnQCSGV, K::Check, B},
    OptionRow{" -threads ", controls::edQCSGThreads, K::Edit, B},
    OptionRow{" -wadinclude ", controls::btnQCSGWadinclude, K::Wads, Z},
    OptionRow{" -noclip", controls::btnQCSGNoclip, K::Check, Z},
    OptionRow{" -skyclip", controls::btnQCSGSkyclip, K::Check, Z},
    OptionRow{" -chart", controls::btnQCSGChart, K::Check, Z},
    OptionRow{" -estimate", controls::btnQCSGEstimate, K::Check, Z},
    OptionRow{" -noestimate", controls::btnQCSGNoestimate, K::Check, Z},
    OptionRow{" -verbose", controls::btnQCSGVerbose, K::Check, Z},
    OptionRow{" -low", controls::btnQCSGLow, K::Check, Z},
    OptionRow{" -high", controls::btnQCSGHigh, K::Check, Z},
    OptionRow{" -nolog", controls::btnQCSGNolog, K::Check, Z},
    OptionRow{" -texdata ", controls::edQCSGTexdata, K::Edit, Z},
};

// The basic rows stand before the ZHLT rows, here five before ten, and the other tables are
// ordered the same way. Turning ZHLT support on therefore adds options after the basic ones and
// leaves those where they were.
constexpr std::array kBsp{
    OptionRow{" -leakonly", controls::btnLeakonly, K::Check, B},
    OptionRow{" -notjunc", controls::btnNotjunc, K::Check, B},
    OptionRow{" -v", controls::btnQBSPV, K::Check, B},
    OptionRow{" -threads ", controls::edQBSPThreads, K::Edit, B},
    OptionRow{" -subdivide ", controls::edSubdivide, K::Edit, B},
    OptionRow{" -watervis", controls::btnQBSPWatervis, K::Check, Z},
    OptionRow{" -chart", controls::btnQBSPChart, K::Check, Z},
    OptionRow{" -estimate", controls::btnQBSPEstimate, K::Check, Z},
    OptionRow{" -noestimate", controls::btnQBSPNoestimate, K::Check, Z},
    OptionRow{" -verbose", controls::btnQBSPVerbose, K::Check, Z},
    OptionRow{" -low", controls::btnQBSPLow, K::Check, Z},
    OptionRow{" -high", controls::btnQBSPHigh, K::Check, Z},
    OptionRow{" -nolog", controls::btnQBSPNolog, K::Check, Z},
    OptionRow{" -texdata ", controls::edQBSPTexdata, K::Edit, Z},
    OptionRow{" -maxnodesize ", controls::edQBSPMaxnodesize, K::Edit, Z},
};

// The tools share option texts but not controls: " -threads " is in all four tables, each time
// with an edit of its own. A row copied from another table needs its control changed as well;
// kindsMatch cannot notice a wrong control of the right kind.
constexpr std::array kVis{
    OptionRow{" -fast", controls::btnFast, K::Check, B},
    OptionRow{" -v", controls::btnVISV, K::Check, B},
    OptionRow{" -threads ", controls::edVISThreads, K::Edit, B},
    OptionRow{" -chart", controls::btnQVISChart, K::Check, Z},
    OptionRow{" -estimate", controls::btnQVISEstimate, K::Check, Z},
    OptionRow{" -noestimate", controls::btnQVISNoestimate, K::Check, Z},
    OptionRow{" -verbose", controls::btnQVISVerbose, K::Check, Z},
    OptionRow{" -low", controls::btnQVISLow, K::Check, Z},
    OptionRow{" -high", controls::btnQVISHigh, K::Check, Z},
    OptionRow{" -nolog", controls::btnQVISNolog, K::Check, Z},
    OptionRow{" -texdata ", controls::edQVISTexdata, K::Edit, Z},
};

// btnQRADV and btnQRADVerbose both give " -verbose"; with ZHLT on and both
// checked the line carries it twice, which the tools accept.
constexpr std::array kRad{
    OptionRow{" -dump", controls::btnDump, K::Check, B},
    OptionRow{" -extra", controls::btnExtra, K::Check, B},
    OptionRow{" -inc", controls::btnInc, K::Check, B},
    OptionRow{" -verbose", controls::btnQRADV, K::Check, B},
    OptionRow{" -notexscale", controls::btnNotexscale, K::Check, B},
    OptionRow{" -terse", controls::btnTerse, K::Check, B},
    OptionRow{" -threads ", controls::edQRADThreads, K::Edit, B},
    OptionRow{" -ambient ", controls::edRed, K::Ambient, B},
    OptionRow{" -bounce ", controls::edBounce, K::Edit, B},
    OptionRow{" -chop ", controls::edChop, K::Edit, B},
    OptionRow{" -coring ", controls::edCoring, K::Edit, B},
    OptionRow{" -gamma ", controls::edGamma, K::Edit, B},
    OptionRow{" -scale ", controls::edScale, K::Edit, B},
    OptionRow{" -sky ", controls::edSky, K::Edit, B},
    OptionRow{" -smooth ", controls::edSmooth, K::Edit, B},
    OptionRow{" -maxlight ", controls::edMaxlight, K::Edit, B},
    OptionRow{" -lights ", controls::edLights, K::Path, B},
    OptionRow{" -chart", controls::btnQRADChart, K::Check, Z},
    OptionRow{" -estimate", controls::btnQRADEstimate, K::Check, Z},
    OptionRow{" -noestimate", controls::btnQRADNoestimate, K::Check, Z},
    OptionRow{" -verbose", controls::btnQRADVerbose, K::Check, Z},
    OptionRow{" -low", controls::btnQRADLow, K::Check, Z},
    OptionRow{" -high", controls::btnQRADHigh, K::Check, Z},
    OptionRow{" -nolog", controls::btnQRADNolog, K::Check, Z},
    OptionRow{" -texdata ", controls::edQRADTexdata, K::Edit, Z},
    OptionRow{" -maxchop ", controls::edQRADMaxchop, K::Edit, Z},
    OptionRow{" -fade ", controls::edQRADFade, K::Edit, Z},
    OptionRow{" -falloff ", controls::edQRADFalloff, K::Edit, Z},
    OptionRow{" -dlight ", controls::edQRADDlight, K::Edit, Z},
};

// Each row's control is of the kind its row reads.
constexpr bool kindsMatch(std::span<const OptionRow> rows) {
    // Evaluated while compiling, so a control's kind() has to be usable in a constant expression.
    // An empty table passes.
    return std::all_of(rows.begin(), rows.end(), [](const OptionRow& row) {
        // Edit, Path and Ambient rows all count as reading an edit. A new OptionKind falls on that
        // side too unless it is added here.
        const bool check = row.kind == K::Check || row.kind == K::Wads;
        // For " -ambient " this looks at edRed alone, the one control the row names. The green and
        // blue edits come from kAmbientEdits, whose element type already makes them edits.
        return row.control.kind() == (check ? core::ControlKind::Check : core::ControlKind::Edit);
    });
}
// A row whose kind and control disagree, such as K::Edit with a check box, stops the build here. A
// new table has to be named in this line, or its rows go unchecked.
static_assert(kindsMatch(kCsg) && kindsMatch(kBsp) && kindsMatch(kVis) && kindsMatch(kRad));

}  // namespace

// The span points into a constant with static storage, so it stays valid as long as the program
// runs. It covers the ZHLT rows as well; whoever walks it has to look at each row's zhlt field.
std::span<const OptionRow> csgOptions() {
    return kCsg;
}
std::span<const OptionRow> bspOptions() {
    return kBsp;
}
std::span<const OptionRow> visOptions() {
    return kVis;
}
std::span<const OptionRow> radOptions() {
    return kRad;
}

}  // namespace vesk::compile
