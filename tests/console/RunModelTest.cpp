/*
 * Drives a run's model with event lines and program output in a chosen order, with the time set by
 * hand, and checks step states, output positions, leaks, progress and the closing summary. Event
 * text passes through the reader to the model, output goes to the model directly, and ended lines
 * come back to a recording sink. Each test loads the plan first, because later events name its
 * steps by index.
 */
#include "console/RunModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vesk::console {
namespace {

// Keeps the text and kind of an ended line at the same index of two vectors. The text is copied,
// so it does not depend on the storage behind the view.
struct Shown : OutputSink {
    void lineEnded(std::string_view line, LineKind kind) override {
        lines.emplace_back(line);
        kinds.push_back(kind);
    }
    std::vector<std::string> lines;
    std::vector<LineKind> kinds;
};

// A run driven by event lines, as the runner writes them.
struct ConsoleRun {
    // All events in one text get the same time, so a test that needs two times sets now between
    // two calls.
    void events(const std::string& text) {
        reader.feed(text, [&](const RunEvent& e) { model.onEvent(e, now); });
    }
    Shown shown;
    // Built from shown, which must stay declared above it: members are constructed in declaration
    // order.
    RunModel model{shown};
    EventReader reader;
    std::int64_t now = 0;
};

const char* kPlan =
    "step 0 program hlbsp\thlbsp /maps/castle\n"
    "step 1 program hlvis\thlvis /maps/castle\n"
    "step 2 copy COPY\tCOPY /maps/castle.pts /hl\n";

TEST(RunModelTest, FollowsTheStepsThroughTheRun) {
    ConsoleRun run;
    run.events(kPlan);
    ASSERT_EQ(run.model.steps().size(), 3u);
    EXPECT_EQ(run.model.steps()[0].state, StepState::Waiting);

    run.model.onOutput("Running\n");
    run.now = 100;
    run.events("start 0 /maps/castle\n");
    // No line feed yet: progress is read from the unfinished line, where 2 out of 10 gives 20.
    run.model.onOutput("BuildTree: 0...1...2");
    EXPECT_EQ(run.model.runningStep(), 0);
    EXPECT_EQ(run.model.progress(), 20);
    run.model.onOutput("...3...4...5...6...7...8...9...10\nWarning: odd\nError: worse\n");
    run.now = 1600;
    run.events("end 0 done exit 0\nstart 1 /maps/castle\n");
    EXPECT_FALSE(run.model.progress()) << "a new step starts without progress";
    run.events("end 1 failed exit 1\nend 2 skipped \nfinish 1\n");

    const auto& steps = run.model.steps();
    EXPECT_EQ(steps[0].state, StepState::Done);
    EXPECT_EQ(steps[0].status, "exit 0");
    EXPECT_EQ(steps[0].endedMs - steps[0].startedMs, 1500);
    EXPECT_EQ(steps[0].firstLine, 1u);
    EXPECT_EQ(steps[1].state, StepState::Failed);
    EXPECT_EQ(steps[1].firstLine, 4u);
    EXPECT_EQ(steps[2].state, StepState::Skipped);
    EXPECT_EQ(run.shown.kinds, (std::vector<LineKind>{LineKind::Plain, LineKind::Plain,
                                                      LineKind::Warning, LineKind::Error}));
    EXPECT_FALSE(run.model.succeeded());
    EXPECT_EQ(run.model.summary(0, 2500), "Failed at hlvis (2.5 s)");
}

// A step's output starts at the runner's echo of its line, whether the echo
// is read before the step's start event or after it.
TEST(RunModelTest, AStepsOutputStartsAtItsEcho) {
    ConsoleRun run;
    run.events(kPlan);
    run.model.onOutput("Running\n\n/tools>hlbsp /maps/castle\nbsp output\n");
    run.events("start 0 /maps/castle\nend 0 done exit 0\nstart 1 /maps/castle\n");
    run.model.onOutput("\n/tools>hlvis /maps/castle\nvis output\n");
    run.events("end 1 done exit 0\nstart 2 \n");
    run.model.onOutput("copied\n");  // ECHO OFF: no echo
    EXPECT_EQ(run.model.steps()[0].firstLine, 2u);
    EXPECT_EQ(run.model.steps()[1].firstLine, 5u);
    EXPECT_EQ(run.model.steps()[2].firstLine, 7u);
}

TEST(RunModelTest, ALeakInWordsMarksTheStepAndNamesThePlace) {
    ConsoleRun run;
    run.events(kPlan);
    run.events("start 0 /maps/castle\n");
    run.model.onOutput(
        "Error: === LEAK in hull 0 ===\nEntity info_player_start @ (-368,-176, 36)\n");
    // The event says done and the run finishes with 0, yet the leak read from the output decides
    // the step's state and denies success.
    run.events("end 0 done exit 0\nend 1 skipped \nend 2 skipped \nfinish 0\n");

    EXPECT_EQ(run.model.steps()[0].state, StepState::Leak);
    ASSERT_TRUE(run.model.leak());
    EXPECT_EQ(run.model.leak()->step, 0);
    EXPECT_EQ(run.model.leak()->pointFile, "/maps/castle.pts");
    ASSERT_TRUE(run.model.leak()->place);
    EXPECT_EQ(run.model.leak()->place->entity, "info_player_start");
    EXPECT_FALSE(run.model.succeeded());
    EXPECT_EQ(run.model.summary(0, 65'000), "Leak found by hlbsp (1 min 05 s)");
}

TEST(RunModelTest, ALeakTheRunnerFoundNeedsNoWords) {
    ConsoleRun run;
    run.events(kPlan);
    // The event alone marks the leak; with no output naming an entity, the place stays empty.
    run.events("start 0 /maps/castle\nend 0 leak exit 0\n");
    ASSERT_TRUE(run.model.leak());
    EXPECT_EQ(run.model.leak()->pointFile, "/maps/castle.pts");
    EXPECT_FALSE(run.model.leak()->place);
}

TEST(RunModelTest, NothingToCopyIsASuccess) {
    ConsoleRun run;
    run.events(kPlan);
    for (int i = 0; i < 2; ++i)
        run.events("start " + std::to_string(i) + " /maps/castle\nend " + std::to_string(i) +
                   " done exit 0\n");
    run.events("start 2 \nend 2 nothing-to-copy exit 0\nfinish 0\n");
    EXPECT_EQ(run.model.steps()[2].state, StepState::NothingToCopy);
    EXPECT_FALSE(run.model.leak());
    EXPECT_TRUE(run.model.succeeded());
    EXPECT_EQ(run.model.summary(1000, 1500), "Succeeded in 0.5 s");
}

TEST(RunModelTest, ARunThatEndsWithoutFinishingIsCancelled) {
    ConsoleRun run;
    run.events(kPlan);
    run.events("start 0 /maps/castle\nend 0 done exit 0\nstart 1 /maps/castle\n");
    run.now = 900;
    // Cancelling ends the running step at the given time and cancels the waiting one, while a step
    // already done keeps its state.
    run.model.cancel(run.now);
    const auto& steps = run.model.steps();
    EXPECT_EQ(steps[0].state, StepState::Done);
    EXPECT_EQ(steps[1].state, StepState::Cancelled);
    EXPECT_EQ(steps[1].endedMs, 900);
    EXPECT_EQ(steps[2].state, StepState::Cancelled);
    EXPECT_EQ(run.model.summary(0, 900), "Cancelled after 0.9 s");

    // A finished run stays as it ended.
    ConsoleRun done;
    done.events(kPlan);
    done.events("finish 0\n");
    done.model.cancel(5);
    EXPECT_FALSE(done.model.cancelled());
    // Unless it was stopped: the runner reports its end on the way out.
    done.model.cancel(5, true);
    EXPECT_TRUE(done.model.cancelled());
}

TEST(RunModelTest, EventsForStepsNeverPlannedChangeNothing) {
    ConsoleRun run;
    run.events(kPlan);
    // Steps 7 and 9 lie outside the plan, and step 5 would leave a gap after step 2, so none of
    // the three lines may alter the list.
    run.events("start 7 x\nend 9 failed exit 1\nstep 5 program x\tx\n");
    EXPECT_EQ(run.model.steps().size(), 3u);
    EXPECT_EQ(run.model.runningStep(), -1);
}

}  // namespace
}  // namespace vesk::console
