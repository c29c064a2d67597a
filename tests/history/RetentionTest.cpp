#include "history/Retention.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::history {
namespace {

struct RetentionCase {
    std::string what;
    std::int64_t added;
    std::vector<RunBytes> runs;  // newest first
    Limits limits;
    std::vector<std::int64_t> dropped;
};

TEST(RetentionTest, DropsTheOldestRunsBeyondEitherLimit) {
    const std::vector<RetentionCase> cases = {
        {"within both limits", 4, {{4, 10}, {3, 10}, {2, 10}, {1, 10}}, {4, 100}, {}},
        {"beyond the count", 5, {{5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 1}}, {3, 100}, {2, 1}},
        // 40 + 30 + 30 is the limit exactly: kept; one byte more is not.
        {"beyond the bytes", 4, {{4, 40}, {3, 30}, {2, 30}, {1, 30}}, {10, 100}, {1}},
        {"one byte over", 4, {{4, 41}, {3, 30}, {2, 30}, {1, 30}}, {10, 100}, {2, 1}},
        // The bytes of a run dropped still count: a small run older than it
        // goes too, though it alone would fit.
        {"older than a dropped run", 3, {{3, 10}, {2, 95}, {1, 5}}, {10, 100}, {2, 1}},
        // A run added with an earlier start than others is kept and counted
        // before them all.
        {"added among older starts", 2, {{4, 1}, {3, 1}, {2, 1}, {1, 1}}, {2, 100}, {3, 1}},
        {"added among older starts, bytes", 2, {{3, 40}, {2, 50}, {1, 5}}, {10, 80}, {3, 1}},
        {"added alone over the bytes", 3, {{3, 500}, {2, 1}, {1, 1}}, {10, 100}, {2, 1}},
        {"limits that allow none", 2, {{2, 1}, {1, 1}}, {0, 0}, {1}},
        {"only the run added", 1, {{1, 1000}}, {1, 1}, {}},
        {"nothing recorded", 1, {}, {1, 1}, {}},
    };
    for (const RetentionCase& c : cases)
        EXPECT_EQ(runsToDrop(c.added, c.runs, c.limits), c.dropped) << c.what;
}

}  // namespace
}  // namespace vesk::history
