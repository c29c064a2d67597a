#include "compile/ToolOptions.h"

#include <array>

namespace vesk::compile {

namespace {

using K = OptionKind;
constexpr bool Z = true;   // a ZHLT row
constexpr bool B = false;  // a row of the basic tool set

constexpr std::array kCsg{
    OptionRow{" -glview", "btnGlview", K::Check, B},
    OptionRow{" -nowadtextures", "btnNowadtex", K::Check, B},
    OptionRow{" -onlyents", "btnOnlyents", K::Check, B},
    OptionRow{" -v", "btnQCSGV", K::Check, B},
    OptionRow{" -threads ", "edQCSGThreads", K::Edit, B},
    OptionRow{" -wadinclude ", "btnQCSGWadinclude", K::Wads, Z},
    OptionRow{" -noclip", "btnQCSGNoclip", K::Check, Z},
    OptionRow{" -skyclip", "btnQCSGSkyclip", K::Check, Z},
    OptionRow{" -chart", "btnQCSGChart", K::Check, Z},
    OptionRow{" -estimate", "btnQCSGEstimate", K::Check, Z},
    OptionRow{" -noestimate", "btnQCSGNoestimate", K::Check, Z},
    OptionRow{" -verbose", "btnQCSGVerbose", K::Check, Z},
    OptionRow{" -low", "btnQCSGLow", K::Check, Z},
    OptionRow{" -high", "btnQCSGHigh", K::Check, Z},
    OptionRow{" -nolog", "btnQCSGNolog", K::Check, Z},
    OptionRow{" -texdata ", "edQCSGTexdata", K::Edit, Z},
};

constexpr std::array kBsp{
    OptionRow{" -leakonly", "btnLeakonly", K::Check, B},
    OptionRow{" -notjunc", "btnNotjunc", K::Check, B},
    OptionRow{" -v", "btnQBSPV", K::Check, B},
    OptionRow{" -threads ", "edQBSPThreads", K::Edit, B},
    OptionRow{" -subdivide ", "edSubdivide", K::Edit, B},
    OptionRow{" -watervis", "btnQBSPWatervis", K::Check, Z},
    OptionRow{" -chart", "btnQBSPChart", K::Check, Z},
    OptionRow{" -estimate", "btnQBSPEstimate", K::Check, Z},
    OptionRow{" -noestimate", "btnQBSPNoestimate", K::Check, Z},
    OptionRow{" -verbose", "btnQBSPVerbose", K::Check, Z},
    OptionRow{" -low", "btnQBSPLow", K::Check, Z},
    OptionRow{" -high", "btnQBSPHigh", K::Check, Z},
    OptionRow{" -nolog", "btnQBSPNolog", K::Check, Z},
    OptionRow{" -texdata ", "edQBSPTexdata", K::Edit, Z},
    OptionRow{" -maxnodesize ", "edQBSPMaxnodesize", K::Edit, Z},
};

constexpr std::array kVis{
    OptionRow{" -fast", "btnFast", K::Check, B},
    OptionRow{" -v", "btnVISV", K::Check, B},
    OptionRow{" -threads ", "edVISThreads", K::Edit, B},
    OptionRow{" -chart", "btnQVISChart", K::Check, Z},
    OptionRow{" -estimate", "btnQVISEstimate", K::Check, Z},
    OptionRow{" -noestimate", "btnQVISNoestimate", K::Check, Z},
    OptionRow{" -verbose", "btnQVISVerbose", K::Check, Z},
    OptionRow{" -low", "btnQVISLow", K::Check, Z},
    OptionRow{" -high", "btnQVISHigh", K::Check, Z},
    OptionRow{" -nolog", "btnQVISNolog", K::Check, Z},
    OptionRow{" -texdata ", "edQVISTexdata", K::Edit, Z},
};

// btnQRADV and btnQRADVerbose both give " -verbose"; with ZHLT on and both
// checked the line carries it twice, which the tools accept.
constexpr std::array kRad{
    OptionRow{" -dump", "btnDump", K::Check, B},
    OptionRow{" -extra", "btnExtra", K::Check, B},
    OptionRow{" -inc", "btnInc", K::Check, B},
    OptionRow{" -verbose", "btnQRADV", K::Check, B},
    OptionRow{" -notexscale", "btnNotexscale", K::Check, B},
    OptionRow{" -terse", "btnTerse", K::Check, B},
    OptionRow{" -threads ", "edQRADThreads", K::Edit, B},
    OptionRow{" -ambient ", "edRed", K::Ambient, B},
    OptionRow{" -bounce ", "edBounce", K::Edit, B},
    OptionRow{" -chop ", "edChop", K::Edit, B},
    OptionRow{" -coring ", "edCoring", K::Edit, B},
    OptionRow{" -gamma ", "edGamma", K::Edit, B},
    OptionRow{" -scale ", "edScale", K::Edit, B},
    OptionRow{" -sky ", "edSky", K::Edit, B},
    OptionRow{" -smooth ", "edSmooth", K::Edit, B},
    OptionRow{" -maxlight ", "edMaxlight", K::Edit, B},
    OptionRow{" -lights ", "edLights", K::Path, B},
    OptionRow{" -chart", "btnQRADChart", K::Check, Z},
    OptionRow{" -estimate", "btnQRADEstimate", K::Check, Z},
    OptionRow{" -noestimate", "btnQRADNoestimate", K::Check, Z},
    OptionRow{" -verbose", "btnQRADVerbose", K::Check, Z},
    OptionRow{" -low", "btnQRADLow", K::Check, Z},
    OptionRow{" -high", "btnQRADHigh", K::Check, Z},
    OptionRow{" -nolog", "btnQRADNolog", K::Check, Z},
    OptionRow{" -texdata ", "edQRADTexdata", K::Edit, Z},
    OptionRow{" -maxchop ", "edQRADMaxchop", K::Edit, Z},
    OptionRow{" -fade ", "edQRADFade", K::Edit, Z},
    OptionRow{" -falloff ", "edQRADFalloff", K::Edit, Z},
    OptionRow{" -dlight ", "edQRADDlight", K::Edit, Z},
};

}  // namespace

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
