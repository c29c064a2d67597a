#include "settings/ParameterSchema.h"

#include <algorithm>
#include <array>

namespace vesk::settings {
namespace {

constexpr ValueKind B = ValueKind::Bool;
constexpr ValueKind T = ValueKind::Text;

constexpr std::array<SchemaRow, 89> kRows{{
    {"qcsg", "glview", "btnGlview", B, "0"},
    {"qcsg", "nowadtex", "btnNowadtex", B, "0"},
    {"qcsg", "onlyents", "btnOnlyents", B, "0"},
    {"qcsg", "v", "btnQCSGV", B, "0"},
    {"qcsg", "noclip", "btnQCSGNoclip", B, "0"},
    {"qcsg", "skyclip", "btnQCSGSkyclip", B, "0"},
    {"qcsg", "chart", "btnQCSGChart", B, "0"},
    {"qcsg", "estimate", "btnQCSGEstimate", B, "0"},
    {"qcsg", "noestimate", "btnQCSGNoestimate", B, "0"},
    {"qcsg", "verbose", "btnQCSGVerbose", B, "0"},
    {"qcsg", "low", "btnQCSGLow", B, "0"},
    {"qcsg", "high", "btnQCSGHigh", B, "0"},
    {"qcsg", "nolog", "btnQCSGNolog", B, "0"},
    {"qcsg", "wadinclude", "btnQCSGWadinclude", B, "0"},
    {"qcsg", "threads", "edQCSGThreads", T, ""},
    {"qcsg", "texdata", "edQCSGTexdata", T, ""},
    {"qbsp2", "leakonly", "btnLeakonly", B, "0"},
    {"qbsp2", "notjunc", "btnNotjunc", B, "0"},
    {"qbsp2", "v", "btnQBSPV", B, "0"},
    {"qbsp2", "watervis", "btnQBSPWatervis", B, "0"},
    {"qbsp2", "chart", "btnQBSPChart", B, "0"},
    {"qbsp2", "estimate", "btnQBSPEstimate", B, "0"},
    {"qbsp2", "noestimate", "btnQBSPNoestimate", B, "0"},
    {"qbsp2", "verbose", "btnQBSPVerbose", B, "0"},
    {"qbsp2", "low", "btnQBSPLow", B, "0"},
    {"qbsp2", "high", "btnQBSPHigh", B, "0"},
    {"qbsp2", "nolog", "btnQBSPNolog", B, "0"},
    {"qbsp2", "threads", "edQBSPThreads", T, ""},
    {"qbsp2", "subdivide", "edSubdivide", T, ""},
    {"qbsp2", "texdata", "edQBSPTexdata", T, ""},
    {"qbsp2", "maxnodesize", "edQBSPMaxnodesize", T, ""},
    {"vis", "fast", "btnFast", B, "0"},
    {"vis", "v", "btnVISV", B, "0"},
    {"vis", "chart", "btnQVISChart", B, "0"},
    {"vis", "estimate", "btnQVISEstimate", B, "0"},
    {"vis", "noestimate", "btnQVISNoestimate", B, "0"},
    {"vis", "verbose", "btnQVISVerbose", B, "0"},
    {"vis", "low", "btnQVISLow", B, "0"},
    {"vis", "high", "btnQVISHigh", B, "0"},
    {"vis", "nolog", "btnQVISNolog", B, "0"},
    {"vis", "threads", "edVISThreads", T, ""},
    {"vis", "texdata", "edQVISTexdata", T, ""},
    {"qrad", "dump", "btnDump", B, "0"},
    {"qrad", "extra", "btnExtra", B, "0"},
    {"qrad", "inc", "btnInc", B, "0"},
    {"qrad", "notexscale", "btnNotexscale", B, "0"},
    {"qrad", "terse", "btnTerse", B, "0"},
    {"qrad", "v", "btnQRADV", B, "0"},
    {"qrad", "threads", "edQRADThreads", T, ""},
    {"qrad", "bounce", "edBounce", T, ""},
    {"qrad", "chop", "edChop", T, ""},
    {"qrad", "coring", "edCoring", T, ""},
    {"qrad", "gamma", "edGamma", T, ""},
    {"qrad", "scale", "edScale", T, ""},
    {"qrad", "sky", "edSky", T, ""},
    {"qrad", "smooth", "edSmooth", T, ""},
    {"qrad", "maxlight", "edMaxlight", T, ""},
    {"qrad", "red", "edRed", T, ""},
    {"qrad", "green", "edGreen", T, ""},
    {"qrad", "blue", "edBlue", T, ""},
    {"qrad", "lights", "edLights", T, ""},
    {"qrad", "chart", "btnQRADChart", B, "0"},
    {"qrad", "estimate", "btnQRADEstimate", B, "0"},
    {"qrad", "noestimate", "btnQRADNoestimate", B, "0"},
    {"qrad", "verbose", "btnQRADVerbose", B, "0"},
    {"qrad", "low", "btnQRADLow", B, "0"},
    {"qrad", "high", "btnQRADHigh", B, "0"},
    {"qrad", "nolog", "btnQRADNolog", B, "0"},
    {"qrad", "texdata", "edQRADTexdata", T, ""},
    {"qrad", "maxchop", "edQRADMaxchop", T, ""},
    {"qrad", "fade", "edQRADFade", T, ""},
    {"qrad", "falloff", "edQRADFalloff", T, ""},
    {"qrad", "dlight", "edQRADDlight", T, ""},
    {"files", "map", "edMAP", T, ""},
    {"files", "bsp", "edBSP", T, ""},
    {"files", "tools", "edTools", T, ""},
    {"files", "halflife", "edHalfLife", T, ""},
    {"files", "cline", "edCLine", T, ""},
    {"buttons", "run", "btnRUN", B, "1"},
    {"buttons", "qrad", "btnQRAD", B, "1"},
    {"buttons", "qcsg", "btnQCSG", B, "1"},
    {"buttons", "qbsp2", "btnQBSP2", B, "1"},
    {"buttons", "vis", "btnVIS", B, "1"},
    {"buttons", "genbat", "btnGenBAT", B, "1"},
    {"buttons", "VCON", "btnVC", B, "1"},
    {"buttons", "ZHLT", "btnZHLT", B, "0"},
    {"buttons", "VCAuto", "btnVCAuto", B, "1"},
    {"buttons", "VCTimer", "udVCTimer", ValueKind::Integer, "5"},
    {"buttons", "VCOverwrite", "btnVCOverwrite", B, "0"},
}};

// Rows read straight after their section's "v" row.
struct EarlyRead {
    std::string_view section;
    std::string_view key;
};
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

std::span<const SchemaRow> ParameterSchema() {
    return kRows;
}

std::vector<std::size_t> LoadOrder(std::size_t count) {
    count = std::min(count, kRows.size());
    std::vector<std::size_t> order;
    order.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (readsEarly(kRows[i]))
            continue;
        order.push_back(i);
        if (kRows[i].key != "v")
            continue;
        for (std::size_t j = i + 1; j < count && kRows[j].section == kRows[i].section; ++j)
            if (readsEarly(kRows[j]))
                order.push_back(j);
    }
    return order;
}

}  // namespace vesk::settings
