/*
 * Holds the fixed table that ties each section and key of the settings to a window control and a
 * kind of value, and works out the order in which its rows are to be loaded. The table is checked
 * against the kinds of its controls while compiling, so a mismatched row stops the build. The load
 * order is a list of indexes into the same table that the schema accessor exposes, so the two have
 * to be used together. It follows the table except for a few rows that are moved up behind the "v"
 * row of their section.
 */
#include "settings/ParameterSchema.h"

#include <algorithm>
#include <array>

namespace vesk::settings {
namespace {

constexpr ValueKind B = ValueKind::Bool;
constexpr ValueKind T = ValueKind::Text;

// The position of a row matters, since loadOrder returns indexes and takes a count of leading
// rows. Rows of one section must stay together, with "v" ahead of any row named in kEarlyReads.
// The size has to be raised with each added row: too many rows do not compile, and too few would
// leave empty ones at the end.
constexpr std::array<SchemaRow, 89> kRows{{
    {"qcsg", "glview", controls::btnGlview, B},
    {"qcsg", "nowadtex", controls::btnNowadtex, B},
    {"qcsg", "onlyents", controls::btnOnlyents, B},
    {"qcsg", "v", controls::btnQCSGV, B},
    {"qcsg", "noclip", controls::btnQCSGNoclip, B},
    {"qcsg", "skyclip", controls::btnQCSGSkyclip, B},
    {"qcsg", "chart", controls::btnQCSGChart, B},
    {"qcsg", "estimate", controls::btnQCSGEstimate, B},
    {"qcsg", "noestimate", controls::btnQCSGNoestimate, B},
    {"qcsg", "verbose", controls::btnQCSGVerbose, B},
    {"qcsg", "low", controls::btnQCSGLow, B},
    {"qcsg", "high", controls::btnQCSGHigh, B},
    {"qcsg", "nolog", controls::btnQCSGNolog, B},
    {"qcsg", "wadinclude", controls::btnQCSGWadinclude, B},
    {"qcsg", "threads", controls::edQCSGThreads, T},
    {"qcsg", "texdata", controls::edQCSGTexdata, T},
    {"qbsp2", "leakonly", controls::btnLeakonly, B},
    {"qbsp2", "notjunc", controls::btnNotjunc, B},
    {"qbsp2", "v", controls::btnQBSPV, B},
    {"qbsp2", "watervis", controls::btnQBSPWatervis, B},
    {"qbsp2", "chart", controls::btnQBSPChart, B},
    {"qbsp2", "estimate", controls::btnQBSPEstimate, B},
    {"qbsp2", "noestimate", controls::btnQBSPNoestimate, B},
    {"qbsp2", "verbose", controls::btnQBSPVerbose, B},
    {"qbsp2", "low", controls::btnQBSPLow, B},
    {"qbsp2", "high", controls::btnQBSPHigh, B},
    {"qbsp2", "nolog", controls::btnQBSPNolog, B},
    {"qbsp2", "threads", controls::edQBSPThreads, T},
    {"qbsp2", "subdivide", controls::edSubdivide, T},
    {"qbsp2", "texdata", controls::edQBSPTexdata, T},
    {"qbsp2", "maxnodesize", controls::edQBSPMaxnodesize, T},
    {"vis", "fast", controls::btnFast, B},
    {"vis", "v", controls::btnVISV, B},
    {"vis", "chart", controls::btnQVISChart, B},
    {"vis", "estimate", controls::btnQVISEstimate, B},
    {"vis", "noestimate", controls::btnQVISNoestimate, B},
    {"vis", "verbose", controls::btnQVISVerbose, B},
    {"vis", "low", controls::btnQVISLow, B},
    {"vis", "high", controls::btnQVISHigh, B},
    {"vis", "nolog", controls::btnQVISNolog, B},
    {"vis", "threads", controls::edVISThreads, T},
    {"vis", "texdata", controls::edQVISTexdata, T},
    {"qrad", "dump", controls::btnDump, B},
    {"qrad", "extra", controls::btnExtra, B},
    {"qrad", "inc", controls::btnInc, B},
    {"qrad", "notexscale", controls::btnNotexscale, B},
    {"qrad", "terse", controls::btnTerse, B},
    {"qrad", "v", controls::btnQRADV, B},
    {"qrad", "threads", controls::edQRADThreads, T},
    {"qrad", "bounce", controls::edBounce, T},
    {"qrad", "chop", controls::edChop, T},
    {"qrad", "coring", controls::edCoring, T},
    {"qrad", "gamma", controls::edGamma, T},
    {"qrad", "scale", controls::edScale, T},
    {"qrad", "sky", controls::edSky, T},
    {"qrad", "smooth", controls::edSmooth, T},
    {"qrad", "maxlight", controls::edMaxlight, T},
    {"qrad", "red", controls::edRed, T},
    {"qrad", "green", controls::edGreen, T},
    {"qrad", "blue", controls::edBlue, T},
    {"qrad", "lights", controls::edLights, T},
    {"qrad", "chart", controls::btnQRADChart, B},
    {"qrad", "estimate", controls::btnQRADEstimate, B},
    {"qrad", "noestimate", controls::btnQRADNoestimate, B},
    {"qrad", "verbose", controls::btnQRADVerbose, B},
    {"qrad", "low", controls::btnQRADLow, B},
    {"qrad", "high", controls::btnQRADHigh, B},
    {"qrad", "nolog", controls::btnQRADNolog, B},
    {"qrad", "texdata", controls::edQRADTexdata, T},
    {"qrad", "maxchop", controls::edQRADMaxchop, T},
    {"qrad", "fade", controls::edQRADFade, T},
    {"qrad", "falloff", controls::edQRADFalloff, T},
    {"qrad", "dlight", controls::edQRADDlight, T},
    {"files", "map", controls::edMAP, T},
    {"files", "bsp", controls::edBSP, T},
    {"files", "tools", controls::edTools, T},
    {"files", "halflife", controls::edHalfLife, T},
    {"files", "cline", controls::edCLine, T},
    {"buttons", "run", controls::btnRUN, B},
    {"buttons", "qrad", controls::btnQRAD, B},
    {"buttons", "qcsg", controls::btnQCSG, B},
    {"buttons", "qbsp2", controls::btnQBSP2, B},
    {"buttons", "vis", controls::btnVIS, B},
    {"buttons", "genbat", controls::btnGenBAT, B},
    {"buttons", "VCON", controls::btnVC, B},
    {"buttons", "ZHLT", controls::btnZHLT, B},
    {"buttons", "VCAuto", controls::btnVCAuto, B},
    {"buttons", "VCTimer", controls::udVCTimer, ValueKind::Integer},
    {"buttons", "VCOverwrite", controls::btnVCOverwrite, B},
}};

// Each row's control is of the kind its value needs; the one number is the
// spinner's.
constexpr bool kindsMatch() {
    // A Bool row may sit on a check box or a toggle, a Text row on an edit field only. Any other
    // kind passes just for udVCTimer, so a second Integer row on another control fails the
    // assertion below until this test is widened.
    return std::all_of(std::begin(kRows), std::end(kRows), [](const SchemaRow& row) {
        const auto kind = row.control.kind();
        return row.kind == ValueKind::Bool
                   ? kind == core::ControlKind::Check || kind == core::ControlKind::Toggle
               : row.kind == ValueKind::Text ? kind == core::ControlKind::Edit
                                             : row.control == controls::udVCTimer;
    });
}
static_assert(kindsMatch());

// Rows read straight after their section's "v" row.
struct EarlyRead {
    std::string_view section;
    std::string_view key;
};
// Section and key are matched together, so the "threads" rows of "qcsg" and "qrad" keep their
// place in the table. A row added here needs a "v" row earlier in its section; without one
// loadOrder would leave it out altogether.
constexpr std::array<EarlyRead, 3> kEarlyReads{{
    {"qbsp2", "threads"},
    {"qbsp2", "subdivide"},
    {"vis", "threads"},
}};

bool readsEarly(const SchemaRow& row) {
    return std::any_of(kEarlyReads.begin(), kEarlyReads.end(), [&](const EarlyRead& e) {
        return e.section == row.section && e.key == row.key;
    });
}

}  // namespace

// The span refers to a constant table with static storage, so it stays valid for the whole run of
// the program.
std::span<const SchemaRow> ParameterSchema() {
    return kRows;
}

// Gives each of the first count rows exactly once. With all rows, "v" of "qbsp2" is index 18 and
// its early rows are 27 and 28, so the order runs 17, 18, 27, 28, 19 and on to 26, then 29. In
// "vis", 40 likewise follows 32.
std::vector<std::size_t> loadOrder(std::size_t count) {
    // A count beyond the table means the whole table; 0 gives an empty order.
    count = std::min(count, kRows.size());
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Early rows are passed over here because the inner loop has already placed them behind
        // their "v" row; adding them again would load them twice.
        if (readsEarly(kRows[i]))
            continue;
        order.push_back(i);
        if (kRows[i].key != "v")
            continue;
        // The scan ends with the section or at count, whichever comes first. With a count of 28,
        // row 27 is moved up behind 18, while row 28 is left out like the other rows past the cut.
        // Early rows keep their table order among themselves, whatever their order in kEarlyReads.
        for (std::size_t j = i + 1; j < count && kRows[j].section == kRows[i].section; ++j)
            if (readsEarly(kRows[j]))
                order.push_back(j);
    }
    return order;
}

}  // namespace vesk::settings
