/*
 * Checks how the window's options and a run's result are turned into what the history records, and
 * back. The fixture tests set controls on a fake form, capture them, and compare the outcome with
 * a settings file, a second capture or the stamps of files in a temporary store. The result test
 * instead feeds the runner's event text through a reader into a model and takes the finished
 * record from that, with times passed in by hand so that the figures can be worked out.
 */
#include "history/Capture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <filesystem>

#include <array>

#include "FakeSession.h"
#include "TempDir.h"
#include "versions/VersionStore.h"

#include "console/RunEvents.h"
#include "platform/FileSystem.h"
#include "settings/StoredSettings.h"

namespace vesk::test {
namespace {

using namespace history;

// A session over a sandbox: the program's folder prog/ with its version store
// prog/vc, and the map maps/castle.map.
class Capture : public ::testing::Test, protected FakeSession {
protected:
    static constexpr std::int64_t kBaseSeconds = 1'700'000'000;

    Capture() {
        session.programDir = tmp / "prog/";
        tmp.mkdir("prog/vc");
        tmp.mkdir("maps");
    }
    // Sets access and modification time alike, with no nanoseconds, so that a stamp compares as
    // exactly equal. The ASSERT needs a function returning void and leaves only this helper, so a
    // test goes on after it fails.
    static void setStamp(const std::string& path, std::int64_t seconds) {
        const std::array<timespec, 2> times{timespec{seconds, 0}, timespec{seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times.data(), 0), 0) << path;
    }
    std::string mapPath(const std::string& name = "castle.map") const {
        return tmp / ("maps/" + name);
    }
    // Each map gets the same stamp, kBaseSeconds, which the copies' stamps in the version test are
    // offsets from.
    void writeMap(const std::string& name, const std::string& content) {
        tmp.write("maps/" + name, content);
        setStamp(mapPath(name), kBaseSeconds);
    }
    // Writes version file of castle's folder in the store with a stamp.
    void storeVersion(const std::string& file, std::int64_t seconds) {
        tmp.write("prog/vc/castle/" + file, "stored");
        setStamp(tmp / ("prog/vc/castle/" + file), seconds);
    }

    TempDir tmp;
};

// The window's options written by "Save as settings…" and by "Store" are
// the same file, byte for byte.
TEST_F(Capture, WrittenOptionsAreTheFileStoringWrites) {
    form.setChecked(controls::btnQCSGV, true);
    form.setChecked(controls::btnFast, true);
    form.setText(controls::edBounce, "12");
    // The spaces, the semicolon and the equals sign could be read as syntax in a settings file, so
    // both writers have to treat them alike.
    form.setText(controls::edGamma, " 0.5 ;odd=text ");
    const auto options = captureOptions(session);
    ASSERT_EQ(options.size(), settings::kToolRowCount);

    settings::SaveSettingsFile(session, tmp / "prog/stored.stg");
    writeOptions(tmp / "prog/written.stg", options);
    EXPECT_EQ(tmp.read("prog/written.stg"), tmp.read("prog/stored.stg"));
}

TEST_F(Capture, RestoredOptionsLoadLikeAStoredSettingsFile) {
    form.setChecked(controls::btnQRADV, true);
    form.setText(controls::edChop, "32");
    form.setText(controls::edQBSPThreads, "4");
    const auto recorded = captureOptions(session);

    // The three controls are changed, one of them to empty, so that a restore that did nothing
    // would show as a difference.
    form.setChecked(controls::btnQRADV, false);
    form.setText(controls::edChop, "64");
    form.setText(controls::edQBSPThreads, "");
    // Neither the version control nor the rest of the window is an option:
    // they stay as they are.
    form.setChecked(controls::btnVC, true);
    form.setText(controls::edMAP, "/maps/keep.map");
    restoreOptions(session, recorded, tmp / "prog/");

    EXPECT_EQ(captureOptions(session).size(), recorded.size());
    const auto now = captureOptions(session);
    EXPECT_TRUE(changedOptions(recorded, now).empty());
    EXPECT_TRUE(form.checked(controls::btnVC));
    EXPECT_EQ(form.text(controls::edMAP), "/maps/keep.map");
    // The scratch file is gone.
    EXPECT_EQ(platform::fs::listFiles(tmp / "prog/", "*").size(), 0u);
}

// A copy as old as the map counts: with the map at kBaseSeconds, copies at -50 and 0 give version
// 2, while copies at -50 and -10 give none, because the map has changed since the newest.
TEST_F(Capture, TheMapsVersionIsTheNewestCopyNotOlderThanTheMap) {
    const struct {
        const char* name;
        std::vector<std::pair<int, std::int64_t>> copies;  // number, stamp in seconds
        std::optional<int> version;
    } cases[] = {
        {"no copy", {}, std::nullopt},
        {"the newest copy is of the map as it is", {{1, kBaseSeconds - 50}, {2, kBaseSeconds}}, 2},
        {"a copy taken after the last write", {{4, kBaseSeconds + 30}}, 4},
        {"the map was written after the newest copy",
         {{1, kBaseSeconds - 50}, {2, kBaseSeconds - 10}},
         std::nullopt},
    };
    writeMap("castle.map", "map");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs an empty store folder, or the copies of the case before would be
        // considered too.
        std::filesystem::remove_all(tmp / "prog/vc/castle");
        tmp.mkdir("prog/vc/castle");
        for (const auto& [number, stamp] : c.copies) {
            const std::string file = "castle" + versions::VersionStore::numberText(number) + ".map";
            storeVersion(file, stamp);
        }
        EXPECT_EQ(mapVersion(session, mapPath()), c.version);
    }
    EXPECT_FALSE(mapVersion(session, mapPath("missing.map")));
}

// A run told by the runner's events, as the console's model keeps it.
struct ModelRun : console::OutputSink {
    void lineEnded(std::string_view, console::LineKind) override {}
    // Each event in the text reaches the model with the same time, so the tests decide the clock.
    void events(const std::string& text, std::int64_t now) {
        reader.feed(text, [&](const console::RunEvent& e) { model.onEvent(e, now); });
    }
    // The struct is its own sink; the model needs one, and the lines it reports are dropped here.
    console::RunModel model{*this};
    console::EventReader reader;
};

TEST(CaptureResult, TakesStepsToolsAndOutcome) {
    const char* plan =
        "step 0 program qcsg.exe\tqcsg.exe /maps/castle\n"
        "step 1 program QBSP2.EXE\tQBSP2.EXE /maps/castle\n"
        "step 2 program tools/qrad\ttools/qrad /maps/castle\n"
        "step 3 copy COPY\tCOPY /maps/castle.bsp /hl\n";
    const struct {
        const char* name;
        const char* events;
        bool stop;
        Outcome outcome;
        int failedStep;
    } cases[] = {
        {"success",
         "start 0 /maps/castle\nend 0 done exit 0\nstart 1 /maps/castle\nend 1 done exit 0\n"
         "start 2 /maps/castle\nend 2 done exit 0\nstart 3 \nend 3 done \nfinish 0\n",
         false, Outcome::Success, -1},
        {"failed at the second step",
         "start 0 /maps/castle\nend 0 done exit 0\nstart 1 /maps/castle\nend 1 failed exit 1\n"
         "end 2 skipped \nend 3 skipped \nfinish 1\n",
         false, Outcome::Failed, 1},
        {"leak",
         "start 0 /maps/castle\nend 0 done exit 0\nstart 1 /maps/castle\nend 1 leak exit 0\n",
         false, Outcome::Leak, 1},
        {"stopped", "start 0 /maps/castle\n", true, Outcome::Cancelled, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ModelRun run;
        run.events(plan, 1000);
        run.events(c.events, 1500);
        if (c.stop)
            run.model.cancel(1800, true);
        history::Run recorded;
        // The run goes from 1000 to 2000, so it takes 1000 ms in all. The first step's event comes
        // at 1500, so its start is 500, and a cancel at 1800 gives it a duration of 300 ms.
        takeResult(recorded, run.model, core::defaultToolNames(), 1000, 2000);
        EXPECT_EQ(recorded.outcome, c.outcome);
        EXPECT_EQ(recorded.failedStep, c.failedStep);
        EXPECT_EQ(recorded.totalMs, 1000);
        ASSERT_EQ(recorded.steps.size(), 4u);
        // The tool is found by the program's name whatever its case, folder or extension:
        // QBSP2.EXE gives 1 and tools/qrad gives 3. COPY is no tool and gives -1.
        EXPECT_EQ(recorded.steps[0].tool, 0);
        EXPECT_EQ(recorded.steps[1].tool, 1);
        EXPECT_EQ(recorded.steps[2].tool, 3);
        EXPECT_EQ(recorded.steps[3].tool, -1);
        EXPECT_EQ(recorded.steps[0].startMs, 500);
        EXPECT_EQ(recorded.steps[0].line, "qcsg.exe /maps/castle");
        if (c.stop) {
            EXPECT_EQ(recorded.steps[0].state, "cancelled");
            EXPECT_EQ(recorded.steps[0].durationMs, 300);
        }
    }
}

}  // namespace
}  // namespace vesk::test
