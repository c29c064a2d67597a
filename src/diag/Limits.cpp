/*
 * Compares the counts of a compiled map with a fixed table of limits and renders the result as
 * text. The table drives it all: a rule says where its count comes from, the rows are filled from
 * the map's counts in table order, and the text is built from those rows. The report for a path
 * reads the file first and gives either the table or the reason for failing. Two further functions
 * pick, from the steps of a run, the file that the last successful BSP step names.
 */
#include "diag/Limits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "platform/TextCase.h"

namespace vesk::diag {

namespace {

// Where a row's count comes from.
enum class Source { Lump, LumpBytes, Textures, BrushEntities, Entities, WorldFaces };

// The lump matters to the Lump and LumpBytes sources; the other sources read a count of their own
// and ignore it.
struct LimitRule {
    std::string_view name;
    Source source;
    Lump lump;
    std::uint64_t limit;
    std::uint64_t older;
};

// The figures of the compile tools' bspfile.h (MAX_MAP_*); the older ones
// are those its comments give for the engines before the raised limits. The
// world's own faces have a limit of their own (MAX_MAP_WORLDFACES): past it
// the engine leaves faces out, and hlbsp warns of it.
constexpr std::array<LimitRule, 19> kLimits{{
    {"models", Source::Lump, Lump::Models, 512, 400},
    {"brush entities", Source::BrushEntities, Lump::Models, 511, 399},
    {"entities", Source::Entities, Lump::Entities, 16384, 2048},
    {"planes", Source::Lump, Lump::Planes, 32768, 0},
    {"vertexes", Source::Lump, Lump::Vertexes, 65535, 0},
    {"nodes", Source::Lump, Lump::Nodes, 32767, 0},
    {"texinfo", Source::Lump, Lump::Texinfo, 32767, 0},
    {"faces", Source::Lump, Lump::Faces, 65535, 0},
    {"world faces", Source::WorldFaces, Lump::Faces, 32768, 0},
    {"clipnodes", Source::Lump, Lump::Clipnodes, 32767, 0},
    {"leaves", Source::Lump, Lump::Leaves, 32760, 8192},
    {"mark-surfaces", Source::Lump, Lump::MarkSurfaces, 65535, 0},
    {"edges", Source::Lump, Lump::Edges, 256000, 0},
    {"surface edges", Source::Lump, Lump::SurfEdges, 512000, 0},
    {"textures", Source::Textures, Lump::Textures, 4096, 512},
    {"texture data", Source::LumpBytes, Lump::Textures, 0x2000000, 0x400000},
    {"light data", Source::LumpBytes, Lump::Lighting, 0x3000000, 0x600000},
    {"visibility data", Source::LumpBytes, Lump::Visibility, 0x800000, 0x200000},
    {"entity data", Source::LumpBytes, Lump::Entities, 0x200000, 0x80000},
}};

std::uint64_t usedOf(const LimitRule& rule, const BspCounts& counts) {
    // No default case, so a compiler can warn when a new source is left out here.
    switch (rule.source) {
        case Source::Lump:
            return counts.count(rule.lump);
        case Source::LumpBytes:
            return counts.size(rule.lump);
        case Source::Textures:
            return counts.textures;
        case Source::BrushEntities:
            return counts.brushEntities;
        case Source::Entities:
            return counts.entities;
        case Source::WorldFaces:
            return counts.worldFaces;
    }
    return 0;
}

}  // namespace

std::vector<LimitRow> limitRows(const BspCounts& counts) {
    // The names are views of the table's string literals, so the rows may outlive this call.
    std::vector<LimitRow> rows;
    rows.reserve(kLimits.size());
    for (const LimitRule& rule : kLimits)
        rows.push_back({rule.name, usedOf(rule, counts), rule.limit, rule.older});
    return rows;
}

std::vector<std::string_view> limitNames() {
    std::vector<std::string_view> names;
    names.reserve(kLimits.size());
    for (const LimitRule& rule : kLimits)
        names.push_back(rule.name);
    return names;
}

double percentOf(std::uint64_t used, std::uint64_t limit) {
    // A limit of 0 gives 0 instead of a division by zero; 768 used of 512 gives 150.
    return limit == 0 ? 0.0 : 100.0 * static_cast<double>(used) / static_cast<double>(limit);
}

LimitLevel levelOf(std::uint64_t used, std::uint64_t limit) {
    // In whole numbers, so that exactly 80 % and 95 % fall on the higher level.
    if (used * 100 >= limit * 95)
        return LimitLevel::Over;
    if (used * 100 >= limit * 80)
        return LimitLevel::Near;
    return LimitLevel::Fine;
}

std::string limitsText(const std::vector<LimitRow>& rows) {
    constexpr int kBar = 20;
    std::string text = "Limit                  Used       Limit    Use  ";
    text += std::string(kBar + 2, ' ') + " Older engines\n";
    for (const LimitRow& row : rows) {
        const double percent = percentOf(row.used, row.limit);
        // A place stands for 5 %, rounded: 50 % fills 10 places, 2.5 % fills one and 2 % none. The
        // cap at kBar keeps a row past its limit from asking for a negative number of blanks
        // below.
        const int filled = std::min(kBar, static_cast<int>(std::lround(percent * kBar / 100.0)));
        std::string bar = "[" + std::string(static_cast<std::size_t>(filled), '#') +
                          std::string(static_cast<std::size_t>(kBar - filled), ' ') + "]";
        std::array<char, 128> line{};
        // The name is copied into a string because %s needs a terminated text. Names up to 16
        // characters keep the columns in line; longer ones would push them right.
        std::snprintf(line.data(), line.size(), "%-16s %10llu  %10llu  %4.0f%%  %s",
                      std::string(row.name).c_str(), static_cast<unsigned long long>(row.used),
                      static_cast<unsigned long long>(row.limit), percent, bar.c_str());
        text += line.data();
        if (row.older != 0) {
            // The buffer can be used again, as its first text has already been appended.
            std::snprintf(line.data(), line.size(), " %10llu%s",
                          static_cast<unsigned long long>(row.older),
                          row.used > row.older ? "  over" : "");
            text += line.data();
        }
        // Trailing blanks are not kept.
        text.erase(text.find_last_not_of(' ') + 1);
        text += '\n';
    }
    return text;
}

bool isBspProgram(std::string_view program) {
    // Cutting at either kind of slash keeps folder names out of the test: "/tools/bsp/hlvis" is
    // judged as "hlvis" and is no BSP tool.
    const std::size_t slash = program.find_last_of("/\\");
    if (slash != std::string_view::npos)
        program.remove_prefix(slash + 1);
    const std::string name = platform::lowerCase(program);
    return name.find("bsp") != std::string::npos;
}

std::string compiledBsp(const std::vector<console::StepRow>& steps) {
    std::string bsp;
    // Later steps overwrite earlier ones, so the last match wins; a step that is not Done or has
    // no stem leaves the result alone.
    for (const console::StepRow& row : steps) {
        if (row.state == console::StepState::Done && !row.stem.empty() && isBspProgram(row.name))
            bsp = row.stem + ".bsp";
    }
    return bsp;
}

std::string limitsReport(const std::string& bspPath) {
    // A failed read comes back as ordinary text ending in a newline, so a caller can print either
    // result the same way.
    const BspRead read = readBspFile(bspPath);
    if (!read.error.empty())
        return "Cannot read the limits of " + bspPath + ": " + read.error + "\n";
    return "Limits of " + bspPath + ":\n" + limitsText(limitRows(read.counts));
}

}  // namespace vesk::diag
