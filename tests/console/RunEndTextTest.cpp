// What the console says at a run's end: the leak panel's text and the word
// the progress bar ends on.
#include "console/RunEndText.h"

#include <gtest/gtest.h>

#include <string>

namespace vesk::console {
namespace {

TEST(RunEndTextTest, TheLeakSaysWhereItWasReachedFromAndWhereItsPointFileIs) {
    const struct {
        LeakReport leak;
        std::string text;
    } cases[] = {
        {{0, "/maps/castle.pts", LeakPlace{"info_player_start", "(-368,-176, 36)"}},
         "The map has a hole to the void: the compile found a leak, reached from the entity "
         "info_player_start at (-368,-176, 36).\nPoint file: /maps/castle.pts"},
        {{1, "", std::nullopt}, "The map has a hole to the void: the compile found a leak."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(leakText(c.leak), c.text);
}

struct NoLines : OutputSink {
    void lineEnded(std::string_view /*line*/, LineKind /*kind*/) override {}
};

TEST(RunEndTextTest, TheProgressBarEndsOnHowTheRunEnded) {
    const char* plan =
        "step 0 program hlcsg\thlcsg /maps/castle\n"
        "step 1 program hlbsp\thlbsp /maps/castle\n"
        "start 0 /maps/castle\n";
    const struct {
        const char* events;  // after the plan
        bool stopped;        // cancelled by the console
        bool unfinished;     // the runner ended before the batch
        const char* text;
    } cases[] = {
        {"end 0 failed exit 1\nend 1 skipped -\nfinish 1\n", false, false, "Failed"},
        {"end 0 leak exit 0\nend 1 skipped -\nfinish 1\n", false, false, "Leak"},
        {"", true, false, "Cancelled"},
        {"end 0 done exit 0\n", false, true, "Failed"},
    };
    for (const auto& c : cases) {
        NoLines lines;
        RunModel model(lines);
        EventReader reader;
        reader.feed(std::string(plan) + c.events, [&](const RunEvent& e) { model.onEvent(e, 0); });
        if (c.stopped)
            model.cancel(0, true);
        EXPECT_EQ(endStateText(model, c.unfinished), c.text) << c.events;
    }
}

}  // namespace
}  // namespace vesk::console
