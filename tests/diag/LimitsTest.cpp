/*
 * Checks how the counts of a compiled map become rows of use against limit, how a row's fill is
 * graded, and how rows are printed. The first test fills a BspCounts by hand and looks rows up by
 * name, so it does not fix their order. The other two pass numbers straight to levelOf() and
 * limitsText(), and so need no counts at all.
 */
#include "diag/Limits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vesk::test {
namespace {

using diag::Lump;

// The result refers into rows, so the vector must outlive it. A missing name throws, which fails
// the test instead of dereferencing end().
const diag::LimitRow& rowNamed(const std::vector<diag::LimitRow>& rows, std::string_view name) {
    const auto it = std::find_if(rows.begin(), rows.end(),
                                 [&](const diag::LimitRow& r) { return r.name == name; });
    if (it == rows.end())
        throw std::runtime_error("no row " + std::string(name));
    return *it;
}

TEST(Limits, EachRowTakesItsCountAndTheToolsFigures) {
    diag::BspCounts counts;
    // Entries and bytes are separate arrays indexed by the same lump number. Some rows are
    // measured in entries and others, such as light data, in bytes.
    const auto set = [&](Lump lump, std::uint64_t entries, std::uint64_t bytes) {
        counts.entries[static_cast<std::size_t>(lump)] = entries;
        counts.bytes[static_cast<std::size_t>(lump)] = bytes;
    };
    set(Lump::Models, 3, 192);
    set(Lump::Clipnodes, 30000, 240000);
    set(Lump::Leaves, 9000, 252000);
    set(Lump::Lighting, 0, 5000);
    set(Lump::Entities, 0, 1234);
    set(Lump::Textures, 0, 777);
    // These totals have fields of their own, as they do not follow from a lump's entry count here:
    // the Textures and Entities lumps are set with 0 entries.
    counts.textures = 12;
    counts.entities = 40;
    counts.brushEntities = 2;
    set(Lump::Faces, 40000, 800000);
    // World faces are set above their limit of 32768 to show that the used figure is not clamped.
    counts.worldFaces = 33000;
    const auto rows = diag::limitRows(counts);

    struct Expect {
        std::string_view name;
        std::uint64_t used, limit, older;
    };
    // An older figure of 0 marks a row without one. Brush entities stop one below models in both
    // columns (511 and 399), since model 0 is the world. Planes were not set above, so their row
    // must still exist with 0 used.
    const Expect expected[] = {
        {"models", 3, 512, 400},
        {"brush entities", 2, 511, 399},
        {"entities", 40, 16384, 2048},
        {"clipnodes", 30000, 32767, 0},
        {"leaves", 9000, 32760, 8192},
        {"faces", 40000, 65535, 0},
        {"world faces", 33000, 32768, 0},
        {"textures", 12, 4096, 512},
        {"texture data", 777, 0x2000000, 0x400000},
        {"light data", 5000, 0x3000000, 0x600000},
        {"entity data", 1234, 0x200000, 0x80000},
        {"planes", 0, 32768, 0},
    };
    for (const Expect& e : expected) {
        SCOPED_TRACE(std::string(e.name));
        const diag::LimitRow& row = rowNamed(rows, e.name);
        EXPECT_EQ(row.used, e.used);
        EXPECT_EQ(row.limit, e.limit);
        EXPECT_EQ(row.older, e.older);
    }
    // Every limit the table promises has a row, in the names' order.
    const auto names = diag::limitNames();
    ASSERT_EQ(names.size(), rows.size());
    // These are rows that the table of expected figures above does not cover.
    for (const char* name : {"vertexes", "nodes", "texinfo", "mark-surfaces", "edges",
                             "surface edges", "visibility data"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(Limits, LevelsTurnAmberAtEightyAndRedAtNinetyFivePercent) {
    struct Case {
        std::uint64_t used, limit;
        diag::LimitLevel level;
    };
    // The last four cases pin the exact edges: 80% of 32767 is 26213.6, so 26213 is still Fine and
    // 26214 is Near; 95% is 31128.65, so 31129 is the first Over. Rounding to a whole percent
    // before comparing would grade 26213 too high.
    const Case cases[] = {
        {0, 100, diag::LimitLevel::Fine},       {79, 100, diag::LimitLevel::Fine},
        {80, 100, diag::LimitLevel::Near},      {94, 100, diag::LimitLevel::Near},
        {95, 100, diag::LimitLevel::Over},      {200, 100, diag::LimitLevel::Over},
        {26213, 32767, diag::LimitLevel::Fine}, {26214, 32767, diag::LimitLevel::Near},
        {31128, 32767, diag::LimitLevel::Near}, {31129, 32767, diag::LimitLevel::Over},
    };
    for (const Case& c : cases)
        EXPECT_EQ(diag::levelOf(c.used, c.limit), c.level) << c.used << " of " << c.limit;
}

TEST(Limits, TextTableShowsUseBarAndOlderFigure) {
    const std::vector<diag::LimitRow> rows{
        {"leaves", 9000, 32760, 8192}, {"clipnodes", 32767, 32767, 0}, {"edges", 0, 256000, 0}};
    const std::string text = diag::limitsText(rows);
    EXPECT_NE(text.find("Older engines"), std::string::npos);
    // 9000 of 32760 is 27.47%, shown as 27%, and fills 5 of the 20 cells. The row ends in "over"
    // because 9000 exceeds the older 8192, though it is well within the limit.
    EXPECT_NE(text.find("leaves                 9000       32760    27%  [#####               ]"
                        "       8192  over\n"),
              std::string::npos)
        << text;
    // With an older figure of 0 the line ends right after the bar, which the newline in the
    // searched text confirms.
    EXPECT_NE(text.find("clipnodes             32767       32767   100%  [####################]\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("edges                     0      256000     0%  [                    ]\n"),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace vesk::test
