/*
 * Checks the log that turns output lines into problem rows, counts them per step and in total, and
 * remembers which kinds the user holds serious. Each log matches its lines against one small
 * shared table with a single known kind, so other warnings take a kind made from their own text.
 * The tests use a returned row before the next add().
 */
#include "diag/ProblemLog.h"

#include <gtest/gtest.h>

namespace vesk::test {
namespace {

const diag::ProblemTable kTable = diag::ProblemTable::parse(
    "[mixed]\nmatch = Entity {entity}, Brush {brush}: mixed face contents*\nseverity = error\n"
    "title = A brush mixes face contents\nexplain = Water and stone.\nfix = Split it.\n");

TEST(ProblemLog, CountsEachStepsProblemsAndMarksSeriousKinds) {
    diag::ProblemLog log(kTable);
    // An unlisted message's kind is its text with numbers turned into #, so "Odd 3" and "Odd 4"
    // are both "Odd #". Setting it first lets add() flag the rows as they arrive.
    log.setSerious({"Odd #"});
    EXPECT_EQ(log.add("plain output", 0, 0), nullptr);
    const diag::ProblemRow* mixed = log.add("Error: Entity 0, Brush 6: mixed face contents", 0, 1);
    ASSERT_NE(mixed, nullptr);
    EXPECT_EQ(mixed->step, 0);
    EXPECT_EQ(mixed->line, 1u);
    EXPECT_FALSE(mixed->serious);
    const diag::ProblemRow* odd = log.add("Warning: Odd 3", 2, 7);
    ASSERT_NE(odd, nullptr);
    EXPECT_TRUE(odd->serious);
    log.add("Warning: Odd 4", 2, 8);
    // Step -1 stands for no step yet: the warning appears in the total of three but in none of the
    // steps checked below.
    log.add("Warning: before any step", -1, 9);

    EXPECT_EQ(log.counts(0), (diag::ProblemCounts{0, 1}));
    EXPECT_EQ(log.counts(1), (diag::ProblemCounts{}));
    EXPECT_EQ(log.counts(2), (diag::ProblemCounts{2, 0}));
    // Asking for a step that was never logged gives zero counts.
    EXPECT_EQ(log.counts(9), (diag::ProblemCounts{}));
    EXPECT_EQ(log.total(), (diag::ProblemCounts{3, 1}));
    EXPECT_EQ(diag::countsText(log.counts(0)), "1 error");
    EXPECT_EQ(diag::countsText(log.total()), "1 error, 3 warnings");
    EXPECT_EQ(diag::countsText({}), "");

    // Steps learnt later: lines from 5 on are step 3's.
    log.resolveSteps([](std::size_t line) { return line >= 5 ? 3 : 0; });
    EXPECT_EQ(log.counts(2), (diag::ProblemCounts{}));
    EXPECT_EQ(log.counts(3), (diag::ProblemCounts{3, 0}));
    EXPECT_EQ(log.counts(0), (diag::ProblemCounts{0, 1}));
    EXPECT_EQ(log.rows()[3].step, 3);

    // Marking a kind changes the rows already logged as well as the set that is stored.
    log.markSerious("mixed", true);
    log.markSerious("Odd #", false);
    EXPECT_TRUE(log.rows()[0].serious);
    EXPECT_FALSE(log.rows()[1].serious);
    EXPECT_FALSE(log.rows()[2].serious);
    EXPECT_EQ(log.serious(), (std::set<std::string>{"mixed"}));
}

TEST(ProblemLog, KeepsABoundedNumberOfRowsButCountsThemAll) {
    diag::ProblemLog log(kTable);
    for (std::size_t i = 0; i < diag::ProblemLog::kMaxRows + 10; ++i)
        log.add("Warning: again", 0, i);
    // Rows stop at kMaxRows, but the ten dropped warnings still count, so the totals stay true for
    // a very noisy run.
    EXPECT_EQ(log.rows().size(), diag::ProblemLog::kMaxRows);
    EXPECT_EQ(log.dropped(), 10u);
    EXPECT_EQ(log.counts(0).warnings, diag::ProblemLog::kMaxRows + 10);
}

TEST(ProblemLog, CopiedTextHasThePlaceAndTheExplanation) {
    diag::ProblemLog log(kTable);
    const diag::ProblemRow* row = log.add("Error: Entity 0, Brush 6: mixed face contents", 1, 53);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(diag::problemText(*row, "hlcsg"),
              "error (hlcsg), output line 54: Entity 0, Brush 6: mixed face contents "
              "[entity 0, brush 6]\n"
              "A brush mixes face contents\nWater and stone.\nFix: Split it.\n");
    const diag::ProblemRow* unknown = log.add("Warning: odd", -1, 0);
    // Without a tool name the parentheses go, and an unknown kind has no explanation lines to add.
    EXPECT_EQ(diag::problemText(*unknown, ""), "warning, output line 1: odd\n");
}

TEST(ProblemLog, SeriousKindsGoThroughOneIniValue) {
    // The bar separates kinds in the stored value, so one inside a name is written as a slash.
    // That name does not survive the round trip: "a|b" comes back as "a/b". The order is the
    // set's, with capitals before small letters.
    const std::set<std::string> kinds{"leak", "Entity #: odd", "a|b"};
    const std::string value = diag::joinKinds(kinds);
    EXPECT_EQ(value, "Entity #: odd|a/b|leak");
    EXPECT_EQ(diag::splitKinds(value), (std::set<std::string>{"leak", "Entity #: odd", "a/b"}));
    EXPECT_EQ(diag::splitKinds("||x|"), (std::set<std::string>{"x"}));
    EXPECT_TRUE(diag::splitKinds("").empty());
}

}  // namespace
}  // namespace vesk::test
