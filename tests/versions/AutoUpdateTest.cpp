#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "VersionFixture.h"

namespace vesk::test {
namespace {

using namespace versions;
namespace stdfs = std::filesystem;

constexpr int kFiveMinutes = 5 * 60000;

// AUTO down, five minutes, castle.map written at kBaseSeconds and the list
// refreshed as start-up leaves it.
class AutoUpdate : public VersionFixture {
protected:
    AutoUpdate() {
        writeMap("castle.map", "map");
        useMap();
        ApplyVcState(session);
        edVCTimerChange(session);
        RefreshVersionList(session);
    }
    void writeAgain(std::int64_t seconds, long nanoseconds = 0) {
        writeMap("castle.map",
                 "map at " + std::to_string(seconds) + "." + std::to_string(nanoseconds), seconds,
                 nanoseconds);
    }
};

TEST_F(AutoUpdate, MinutesSetThePeriodAndRestartTheCountdown) {
    const struct {
        bool vc, autoDown;
        int position, interval;
        bool on;
    } cases[] = {
        {true, true, 10, 600000, true},   {true, false, 10, 600000, false},
        {false, true, 10, 600000, false}, {true, true, 60, 3600000, true},
        {true, true, 0, 60000, true},  // never a period of nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.vc << c.autoDown << " " << c.position);
        form.setChecked(controls::btnVC, c.vc);
        form.setChecked(controls::btnVCAuto, c.autoDown);
        ApplyVcState(session);
        timer.advance(1000);  // part of a countdown has run
        const int restarts = timer.restarts;
        form.setPosition(controls::udVCTimer, c.position);
        edVCTimerChange(session);
        EXPECT_EQ(timer.interval(), c.interval);
        EXPECT_EQ(timer.enabled(), c.on);
        if (c.on) {
            EXPECT_EQ(timer.remaining(), c.interval);
            EXPECT_GT(timer.restarts, restarts);
        }
    }
}

TEST_F(AutoUpdate, TicksTakeOneVersionPerWriteAndNoneWithoutOne) {
    timer.advance(3 * kFiveMinutes);
    EXPECT_FALSE(tmp.exists("prog/vc/castle"));

    writeAgain(kBaseSeconds + 60);
    timer.advance(kFiveMinutes);
    EXPECT_EQ(list(), (Names{"castle001"}));
    timer.advance(2 * kFiveMinutes);
    EXPECT_EQ(list(), (Names{"castle001"}));

    // Several writes within one period give one version.
    writeAgain(kBaseSeconds + 120);
    writeAgain(kBaseSeconds + 121);
    timer.advance(kFiveMinutes);
    EXPECT_EQ(list(), (Names{"castle002", "castle001"}));
    EXPECT_EQ(stored("castle002.map"), tmp.read("maps/castle.map"));

    // Two writes a fraction of a second apart are two changes.
    writeAgain(kBaseSeconds + 200, 100);
    timer.advance(kFiveMinutes);
    writeAgain(kBaseSeconds + 200, 900);
    timer.advance(kFiveMinutes);
    EXPECT_EQ(list(), (Names{"castle004", "castle003", "castle002", "castle001"}));
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), kFiveMinutes);
}

// Dialogs that note whether the timer ran when each message was shown.
class TimerWatchingDialogs : public ScriptedDialogs {
public:
    explicit TimerWatchingDialogs(const core::Timer& t) : timer(t) {}
    void message(const std::string& text) override {
        timerOnAtMessage.push_back(timer.enabled());
        ScriptedDialogs::message(text);
    }
    const core::Timer& timer;
    std::vector<bool> timerOnAtMessage;
};

TEST_F(AutoUpdate, TheTimerIsOffWhileATickWorksAndStartsAFullPeriodAfter) {
    TimerWatchingDialogs watching(timer);
    core::Session watched(form, watching, clipboard, timer, launcher);
    watched.programDir = session.programDir;
    RefreshVersionList(watched);
    timer.onTick = [&] { timerVCTimer(watched); };

    stdfs::remove_all(tmp / "prog/vc");  // every step of UPDATE shows a message
    writeAgain(kBaseSeconds + 60);
    timer.advance(kFiveMinutes);
    EXPECT_EQ(watching.messages.size(), 2u);
    EXPECT_EQ(watching.timerOnAtMessage, (std::vector<bool>{false, false}));
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.remaining(), kFiveMinutes);
}

TEST_F(AutoUpdate, WithAutoUpTheTimerStaysOffAndTakesNothing) {
    form.setChecked(controls::btnVCAuto, false);
    btnVCAutoClick(session);
    EXPECT_FALSE(timer.enabled());
    form.setPosition(controls::udVCTimer, 1);
    edVCTimerChange(session);
    EXPECT_FALSE(timer.enabled());
    writeAgain(kBaseSeconds + 60);
    timer.advance(10 * kFiveMinutes);
    EXPECT_FALSE(tmp.exists("prog/vc/castle"));

    form.setChecked(controls::btnVCAuto, true);
    btnVCAutoClick(session);
    EXPECT_TRUE(timer.enabled());
    timer.advance(60000);
    EXPECT_EQ(list(), (Names{"castle001"}));
}

TEST_F(AutoUpdate, WithOverwriteTheTimerRewritesTheNewestVersion) {
    storeFile("castle001.map", "old");
    form.setChecked(controls::btnVCOverwrite, true);
    for (int write = 1; write <= 3; ++write) {
        writeAgain(kBaseSeconds + write);
        timer.advance(kFiveMinutes);
    }
    EXPECT_EQ(list(), (Names{"castle001"}));
    EXPECT_EQ(stored("castle001.map"), tmp.read("maps/castle.map"));
}

TEST_F(AutoUpdate, ATickComparesARetypedMapWithTheStampOfTheListedOne) {
    // edMAP names another map that was never refreshed: its stamp is measured
    // against the one the list recorded, and UPDATE then works on it.
    const struct {
        std::int64_t seconds;
        bool taken;
    } cases[] = {{kBaseSeconds - 10, false}, {kBaseSeconds + 10, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        RefreshVersionList(session);  // lists castle.map again
        writeMap("keep.map", "keep", c.seconds);
        useMap("keep.map");
        timer.advance(kFiveMinutes);
        EXPECT_EQ(tmp.exists(storePath("keep001.map", "keep")), c.taken);
        useMap();
    }
}

TEST_F(AutoUpdate, AWriteWhileUpdateWorksIsTakenByTheNextTick) {
    // The editor file is a FIFO, so its copy fails and its message opens; the
    // map is written again while the message is open.
    ASSERT_EQ(::mkfifo(mapPath("castle.rmf").c_str(), 0666), 0);
    bool written = false;
    dialogs.whileMessageOpen = [&] {
        if (!std::exchange(written, true))
            writeAgain(kBaseSeconds + 120);
    };
    writeAgain(kBaseSeconds + 60);
    timer.advance(kFiveMinutes);
    EXPECT_EQ(dialogs.messages, (Names{"Error copying file"}));
    EXPECT_EQ(stored("castle001.map"), "map at " + std::to_string(kBaseSeconds + 60) + ".0");
    timer.advance(kFiveMinutes);
    EXPECT_EQ(list(), (Names{"castle002", "castle001"}));
    EXPECT_EQ(stored("castle002.map"), tmp.read("maps/castle.map"));
}

}  // namespace
}  // namespace vesk::test
