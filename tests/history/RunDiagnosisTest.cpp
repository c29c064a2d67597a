/*
 * Tests how a run's console lines are summed up into problems and how a BSP's limit figures are
 * taken into a run. The first test sends literal lines through a real table and log, then sums up
 * the resulting rows. The second fills one run from a fixture BSP, compares it with the same
 * figures worked out directly, then reuses that run for paths that yield none.
 */
#include "history/RunDiagnosis.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestPaths.h"
#include "diag/ProblemTable.h"

namespace vesk::history {
namespace {

// The problems of the fixture's lines, as the console's list holds them.
std::vector<diag::ProblemRow> rowsOf(const diag::ProblemTable& table,
                                     const std::vector<std::pair<int, std::string>>& lines) {
    diag::ProblemLog log(table);
    // The index serves as line number, so an expected lineNumber is a position in the test's whole
    // list, not within a step.
    for (std::size_t i = 0; i < lines.size(); ++i)
        log.add(lines[i].second, lines[i].first, i);
    return log.rows();
}

TEST(RunDiagnosisTest, SumsProblemsUpByKindAndStep) {
    const diag::ProblemTable table = diag::ProblemTable::parse(
        "[mixed-face-contents]\n"
        "match = Entity {entity}, Brush {brush}: mixed face contents*\n"
        "severity = error\n"
        "title = Mixed face contents\n");
    // Seven lines make four problems: 0 and 2 merge, 1 and 3 stand alone, 4 and 5 merge, and 6 is
    // no problem at all.
    const auto problems =
        problemsOf(rowsOf(table, {{0, "Error: Entity 0, Brush 6: mixed face contents"},
                                  {0, "Warning: Brush 12: face with 3 points"},
                                  {0, "Error: Entity 0, Brush 9: mixed face contents"},
                                  {1, "Error: Entity 2, Brush 1: mixed face contents"},
                                  {1, "Warning: Brush 40: face with 2 points"},
                                  {1, "Warning: Brush 12: face with 3 points"},
                                  {1, "just output"}}));
    ASSERT_EQ(problems.size(), 4u);
    EXPECT_EQ(problems[0].kind, "mixed-face-contents");
    EXPECT_TRUE(problems[0].error);
    EXPECT_EQ(problems[0].step, 0);
    EXPECT_EQ(problems[0].count, 2);
    // Text of the earliest line, not Brush 9's, with the "Error: " prefix gone.
    EXPECT_EQ(problems[0].firstLine, "Entity 0, Brush 6: mixed face contents");
    EXPECT_EQ(problems[0].lineNumber, 0);
    // An unknown warning is one kind whatever its numbers; a kind in
    // another step is a problem of its own.
    EXPECT_FALSE(problems[1].error);
    EXPECT_EQ(problems[1].step, 0);
    EXPECT_EQ(problems[1].count, 1);
    EXPECT_EQ(problems[2].kind, "mixed-face-contents");
    EXPECT_EQ(problems[2].step, 1);
    EXPECT_EQ(problems[2].lineNumber, 3);
    EXPECT_EQ(problems[3].kind, problems[1].kind);
    EXPECT_EQ(problems[3].count, 2);
    EXPECT_EQ(problems[3].firstLine, "Brush 40: face with 2 points");
    EXPECT_TRUE(problemsOf({}).empty());
}

TEST(RunDiagnosisTest, TakesTheLimitsOfTheBspOrNone) {
    history::Run run;
    takeLimits(run, VESK_FIXTURES_DIR "/diag/boxroom.bsp");
    const auto expected =
        limitsOf(diag::limitRows(diag::readBspFile(VESK_FIXTURES_DIR "/diag/boxroom.bsp").counts));
    // Fatal on mismatch, since the loop indexes the names by the run's own size.
    ASSERT_EQ(run.limits.size(), diag::limitNames().size());
    for (std::size_t i = 0; i < run.limits.size(); ++i) {
        EXPECT_EQ(run.limits[i].name, diag::limitNames()[i]);
        EXPECT_EQ(run.limits[i].used, expected[i].used);
        EXPECT_GT(run.limits[i].max, 0);
    }
    EXPECT_GT(run.limits[0].used, 0);  // models: the world at least

    // A file that is no BSP, or none, leaves the run without figures.
    for (const char* path : {VESK_FIXTURES_DIR "/diag/boxroom.map", "/no/such.bsp", ""}) {
        // The run still holds the boxroom figures on the first pass, so old limits must be
        // cleared, not merely left unfilled.
        takeLimits(run, path);
        EXPECT_TRUE(run.limits.empty()) << path;
    }
}

}  // namespace
}  // namespace vesk::history
