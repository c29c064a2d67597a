/*
 * Checks the order of steps between a click on compile and the start of a batch: check the map,
 * ask about problems, take a version, record the run, start it and bring the console forward. Two
 * fakes, one for the window's steps and one for the console, write to one shared log, so a test
 * can compare the whole order across both. When plans are compared, the run pauses until the test
 * calls the stored choice. Maps run from a queue pass over the questions of a click.
 */
#include "handlers/CompileSequence.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakeSession.h"
#include "TempDir.h"
#include "compile/CompileBatch.h"
#include "platform/FileSystem.h"

namespace vesk::handlers {
namespace {

using Log = std::vector<std::string>;

// A console that notes what the sequence asks of it in the shared log.
class FakeConsole : public RunConsole {
public:
    // The log is held by reference, so entries from this console and from the steps fall into one
    // sequence.
    explicit FakeConsole(Log& log) : log_(log) {}

    bool running() const override { return running_; }
    void showError(const std::string& text) override { log_.push_back("error: " + text); }
    // The attempt is logged and kept in started even when it fails, so a test can tell a refused
    // start from one that was not tried. After a successful start the console stays busy until
    // setRunning(false), as nothing here ends a run.
    bool start(const ConsoleStart& run) override {
        log_.push_back("start " + run.batch);
        started.push_back(run);
        running_ = startsRunning;
        return startsRunning;
    }
    void addNote(const std::string& text) override { log_.push_back("note: " + text); }
    void addNoteAtEnd(const std::string& text) override { log_.push_back("at end: " + text); }
    void bringToFront() override { log_.push_back("front"); }
    // Nothing is chosen here: the callback is stored and control returns at once, as with a real
    // question that stays open. The test may change the state before it calls chosen.
    void choosePlan(const std::string& mapFile, const std::string& batch,
                    const std::string& toolsFolder,
                    std::function<void(const PlanChoice&)> then) override {
        log_.push_back("compare " + mapFile + " in " + toolsFolder);
        comparedBatch = batch;
        chosen = std::move(then);
    }

    void setRunning(bool on) { running_ = on; }

    bool startsRunning = true;
    std::vector<ConsoleStart> started;
    std::string comparedBatch;
    std::function<void(const PlanChoice&)> chosen;  // the user's choice, made by the test

private:
    Log& log_;
    bool running_ = false;
};

// The window's steps, answering as the test sets them and noting each call.
class FakeSteps : public CompileSteps {
public:
    // The console gets the same log, which is what makes the order of their entries comparable.
    explicit FakeSteps(Log& log) : console(log), log_(log) {}

    // Plain questions such as this one are not logged, so the expected logs list just the steps
    // that do something or ask the user.
    bool runsInTerminal() override { return terminal; }
    bool checksBeforeCompiling() override { return checkFirst; }
    // The switch is really cleared, so a later run in the same test would skip the check unless
    // the test sets it again.
    void stopCheckingBeforeCompiling() override {
        log_.emplace_back("stop checking");
        checkFirst = false;
    }
    CheckFound runChecks() override {
        log_.emplace_back("check");
        return found;
    }
    ProblemsAnswer askAboutProblems() override {
        log_.emplace_back("ask");
        return answer;
    }
    RunConsole& mainConsole() override { return console; }
    bool onlyWhatChangedTicked() override { return onlyWhatChanged; }
    bool historyReachable() override { return reachable; }
    bool takeVersionBeforeCompiling() override { return takeVersion; }
    // The existence of the version file is read at this very moment. Looking after the run could
    // not tell whether the version came before the record or after it.
    void beginRecord(const RecordStart& record) override {
        log_.push_back("record " + record.batch);
        records.push_back(record);
        versionAtRecord = platform::fs::fileExists(versionFile);
    }
    std::optional<int> recordedVersion() override { return version; }
    void showError(const std::string& text) override { log_.push_back("error: " + text); }

    FakeConsole console;
    bool terminal = false;
    bool checkFirst = false;
    CheckFound found = CheckFound::Nothing;
    ProblemsAnswer answer;
    bool onlyWhatChanged = false;
    bool reachable = true;
    bool takeVersion = false;
    std::optional<int> version;
    std::string versionFile;  // whether it exists is noted when the record begins
    bool versionAtRecord = false;
    std::vector<RecordStart> records;

private:
    Log& log_;
};

// Sets up a map, a tools folder with a full batch in it, and a form ready to compile.
class CompileSequenceTest : public ::testing::Test, protected test::FakeSession {
protected:
    CompileSequenceTest() {
        session.programDir = programDir.path() + "/";
        form.setText(controls::edTools, tools.path());
        form.setText(controls::edMAP, maps / "castle.map");
        // With a generated batch, CSG on and -onlyents off, the plans can differ, so ticking "only
        // what changed" is enough to bring a comparison. Tests then switch off one condition at a
        // time.
        form.setChecked(controls::btnGenBAT, true);
        form.setChecked(controls::btnQCSG, true);
        form.setChecked(controls::btnOnlyents, false);
        form.setChecked(controls::btnVC, false);
        maps.write("castle.map", "{ }\n");
        tools.write("vesk.bat", "full batch\r\n");
    }

    // Returns true when the run was dealt with here, which includes cancelled and failed ones, and
    // false when the batch is left to the terminal.
    bool run() { return sequence.run(batch, tools.path(), maps / "castle.map"); }

    test::TempDir programDir;
    test::TempDir maps;
    test::TempDir tools;
    // Members are built in the order they are declared: this path needs tools, the steps need the
    // log, and the sequence needs the steps. Moving one above what it uses would read an object
    // not yet built.
    const std::string batch = tools / "vesk.bat";
    Log log;
    FakeSteps steps{log};
    CompileSequence sequence{session, steps};
};

TEST_F(CompileSequenceTest, TheCheckAndItsAnswerDecideWhetherAndWhereTheBatchRuns) {
    const std::string ran = "record " + batch;
    const std::string start = "start " + batch;
    const std::string stop = "stop checking";
    using enum CheckFound;
    // The first value says whether to compile in spite of the problems, the second whether to stop
    // checking from now on. The two are independent, so a cancelled run can still switch the check
    // off.
    const ProblemsAnswer cancel{false, false};
    const ProblemsAnswer cancelAndStop{false, true};
    const ProblemsAnswer compileAnyway{true, false};
    const ProblemsAnswer compileAndStop{true, true};
    // In the terminal rows a cancelled check still returns true: returning false would hand the
    // batch to the terminal although the user had said no. An agreed terminal run returns false
    // and leaves no record or start in the log.
    const struct {
        bool terminal;
        bool checkFirst;
        CheckFound found;
        ProblemsAnswer answer;
        bool inConsole;  // what run() returns: false hands the batch to the terminal
        Log expected;
    } cases[] = {
        {false, false, Nothing, {}, true, {ran, start, "front"}},
        {false, true, Nothing, {}, true, {"check", ran, start, "front"}},
        {false, true, Cancelled, {}, true, {"check"}},
        {false, true, Problems, cancel, true, {"check", "ask"}},
        {false, true, Problems, cancelAndStop, true, {"check", "ask", stop}},
        {false, true, Problems, compileAnyway, true, {"check", "ask", ran, start, "front"}},
        {false, true, Problems, compileAndStop, true, {"check", "ask", stop, ran, start, "front"}},
        // A run in a terminal is checked first, but nothing of it is recorded.
        {true, false, Nothing, {}, false, {}},
        {true, true, Nothing, {}, false, {"check"}},
        {true, true, Problems, compileAnyway, false, {"check", "ask"}},
        {true, true, Problems, cancel, true, {"check", "ask"}},
        {true, true, Cancelled, {}, true, {"check"}},
    };
    for (const auto& c : cases) {
        // The difference of the two addresses is the row's index, which names the failing row.
        SCOPED_TRACE(&c - cases);
        log.clear();
        // A row that started the console leaves it running, and the next run would then be refused
        // as busy.
        steps.console.setRunning(false);
        steps.terminal = c.terminal;
        steps.checkFirst = c.checkFirst;
        steps.found = c.found;
        steps.answer = c.answer;
        EXPECT_EQ(run(), c.inConsole);
        EXPECT_EQ(log, c.expected);
    }
}

TEST_F(CompileSequenceTest, TheRunStartsWithItsLogMapAndGameFolder) {
    form.setText(controls::edHalfLife, "/games/half-life/hl.exe");
    // The log path gains a slash for "/t", no second one for "/t/", and none for an empty folder,
    // where it is the bare file name. The map's name is what follows the last slash or backslash,
    // so a Windows path is cut correctly as well.
    const struct {
        std::string folder;
        std::string map;
        std::string logPath;
        std::string mapName;
    } cases[] = {
        {"/t", "/maps/castle.map", "/t/vesk.log", "castle.map"},
        {"/t/", "C:\\maps\\keep.map", "/t/vesk.log", "keep.map"},
        {"", "tower.map", "vesk.log", "tower.map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        steps.console.setRunning(false);
        steps.console.started.clear();
        steps.records.clear();
        ASSERT_TRUE(sequence.run(batch, c.folder, c.map));
        ASSERT_EQ(steps.console.started.size(), 1U);
        const ConsoleStart& started = steps.console.started[0];
        EXPECT_EQ(started.batch, batch);
        EXPECT_EQ(started.folder, c.folder);
        EXPECT_EQ(started.logPath, c.logPath);
        EXPECT_EQ(started.mapName, c.mapName);
        EXPECT_EQ(started.mapFile, c.map);
        // No version was recorded in this test, so there is no copy of the map to name.
        EXPECT_EQ(started.mapAsCompiled, "");
        // The form holds the path of the executable, and the run is given the folder part of it.
        EXPECT_EQ(started.halfLifeFolder, "/games/half-life");
        ASSERT_EQ(steps.records.size(), 1U);
        EXPECT_EQ(steps.records[0].logPath, c.logPath);
        EXPECT_EQ(steps.records[0].mapFile, c.map);
        EXPECT_EQ(steps.records[0].plan, RunPlan::Full);
        // For a full compile, the batch that runs and the full batch are the same file.
        EXPECT_EQ(steps.records[0].fullBatch, batch);
    }
}

TEST_F(CompileSequenceTest, TheVersionIsTakenBeforeTheRecordOnlyWithBothBoxesTicked) {
    programDir.mkdir("vc/castle");
    const std::string version = programDir / "vc/castle/castle001.map";
    // Tells the fake steps which file to look for when the record begins.
    steps.versionFile = version;
    const struct {
        bool takeVersion;
        bool versionControl;
        bool taken;
    } cases[] = {
        {false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.takeVersion << c.versionControl);
        // The copy from an earlier row is removed, so each row starts with an empty store and a
        // new version gets the number 001 again. Where there is no file, the call just reports
        // failure, which is ignored.
        std::remove(version.c_str());
        steps.console.setRunning(false);
        steps.takeVersion = c.takeVersion;
        form.setChecked(controls::btnVC, c.versionControl);
        ASSERT_TRUE(run());
        // This tells that the copy was there when the record began; the next line tells that it
        // holds the map's text.
        EXPECT_EQ(steps.versionAtRecord, c.taken);
        EXPECT_EQ(platform::fs::readFile(version).value_or(""), c.taken ? "{ }\n" : "");
    }
    // The run is handed the copy the record names, which the leak is drawn on.
    steps.version = 1;
    steps.console.setRunning(false);
    ASSERT_TRUE(run());
    // The recorded number 1 is turned back into the path of castle001.map in the version store.
    EXPECT_EQ(steps.console.started.back().mapAsCompiled, version);
}

TEST_F(CompileSequenceTest, AVersionThatCannotBeTakenIsSaidAndTheRunGoesOn) {
    // The store's folder for the map is a file: the copy cannot be made.
    programDir.write("vc/castle", "in the way");
    steps.takeVersion = true;
    form.setChecked(controls::btnVC, true);
    ASSERT_TRUE(run());
    // The user is told through the session's dialogs, and the record and the start still follow.
    EXPECT_FALSE(dialogs.messages.empty());
    EXPECT_EQ(steps.records.size(), 1U);
    EXPECT_EQ(steps.console.started.size(), 1U);
}

TEST_F(CompileSequenceTest, OnlyWhatChangedComparesOnlyWhenThePlanCanDiffer) {
    const std::string start = "start " + batch;
    const std::string ran = "record " + batch;
    const std::string compared = "compare " + (maps / "castle.map") + " in " + tools.path();
    struct Case {
        const char* name;
        bool ticked;
        bool generated;
        bool onlyents;
        bool csg;
        bool reachable;
        Log expected;
    };
    // Builds the log of a run that was meant to compare but compiles in full. The reason is given
    // twice, right after the start and again at the end of the output, and both notes come after
    // the start because they belong to a running console.
    const auto full = [&](const std::string& why) {
        const std::string note = "Full compile: " + why + ".";
        return Log{ran, start, "note: " + note, "at end: " + note, "front"};
    };
    // Each row differs from the last one, "compared", in a single condition, so the reason it
    // expects can come from that condition alone. In the "compared" row nothing is recorded or
    // started, since no plan has been chosen yet.
    const Case cases[] = {
        {"not ticked", false, true, false, true, true, {ran, start, "front"}},
        {"hand-written batch", true, false, false, true, true,
         full("the batch is written by hand (\"Generate BAT File\" is off)")},
        {"-onlyents on", true, true, true, true, true,
         full("CSG's -onlyents is on in the options")},
        {"no CSG", true, true, false, false, true, full("CSG is not in the batch")},
        {"no history", true, true, false, true, false,
         full("the history needs the program's folder, and there is none")},
        {"compared", true, true, false, true, true, {compared, "front"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.clear();
        steps.console.setRunning(false);
        steps.onlyWhatChanged = c.ticked;
        steps.reachable = c.reachable;
        form.setChecked(controls::btnGenBAT, c.generated);
        form.setChecked(controls::btnOnlyents, c.onlyents);
        form.setChecked(controls::btnQCSG, c.csg);
        ASSERT_TRUE(run());
        EXPECT_EQ(log, c.expected);
    }
    // The comparison gets the text of the full batch, not its path.
    EXPECT_EQ(steps.console.comparedBatch, "full batch\r\n");

    // "Compile again" runs the full plan without comparing, once.
    log.clear();
    // "Only what changed" is still ticked from the last row, so the missing "compare" entry is due
    // to this call. No note is expected either, as the full compile was asked for.
    sequence.compileInFull([&] { run(); });
    EXPECT_EQ(log, (Log{ran, start, "front"}));
    steps.console.setRunning(false);
    log.clear();
    run();
    // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
    // The comparison is back, which shows that the full compile held for one run.
    EXPECT_EQ(log.at(0).rfind("compare ", 0), 0U);
}

TEST_F(CompileSequenceTest, ThePlanTakenRunsItsOwnBatchBesideTheFullOne) {
    steps.onlyWhatChanged = true;
    // This must come before the table, because the expected texts are built from the form as it
    // stands when the table is filled.
    form.setText(controls::edBSP, programDir.path());
    // The number is not looked at. What counts is that the pointer given with the choice is the
    // one that reaches the record.
    const auto reading = std::make_shared<const int>(7);
    const struct {
        RunPlan plan;
        std::string started;
        std::string text;
    } cases[] = {
        {RunPlan::EntitiesOnly, tools / "vesk-onlyents.bat", compile::onlyentsBatch(session)},
        {RunPlan::CopyOnly, tools / "vesk-copy.bat", compile::copyBatch(session)},
        {RunPlan::Full, batch, "full batch\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.started);
        steps.console.setRunning(false);
        steps.console.started.clear();
        steps.records.clear();
        ASSERT_TRUE(run());
        EXPECT_TRUE(steps.console.started.empty());  // not before the choice
        ASSERT_TRUE(steps.console.chosen);
        // Plays the user's choice. Everything from writing the plan's batch to starting it happens
        // inside this call.
        steps.console.chosen({c.plan, "the note", reading});
        ASSERT_EQ(steps.console.started.size(), 1U);
        EXPECT_EQ(steps.console.started[0].batch, c.started);
        EXPECT_EQ(platform::fs::readFile(c.started).value_or(""), c.text);
        ASSERT_EQ(steps.records.size(), 1U);
        EXPECT_EQ(steps.records[0].batch, c.started);
        EXPECT_EQ(steps.records[0].plan, c.plan);
        // The record names the full batch even when a smaller one ran.
        EXPECT_EQ(steps.records[0].fullBatch, batch);
        EXPECT_EQ(steps.records[0].reading, reading);
    }
    // The smaller plans wrote their own files beside the full batch and left its text as it was.
    EXPECT_EQ(platform::fs::readFile(batch).value_or(""), "full batch\r\n");
}

TEST_F(CompileSequenceTest, NothingStartsWhenTheConsoleIsBusyOrTheBatchCannotBeWritten) {
    const std::string busy = "error: A compile is still running. Stop it first.";
    // The refusal comes before any other step, so the log has no record and no start. The console
    // is still brought forward to show what is running.
    steps.console.setRunning(true);
    ASSERT_TRUE(run());
    EXPECT_EQ(log, (Log{busy, "front"}));

    // A run started while the user was choosing.
    steps.onlyWhatChanged = true;
    steps.console.setRunning(false);
    ASSERT_TRUE(run());
    steps.console.setRunning(true);
    log.clear();
    // The busy state is tested again at the time of the choice, since the question may have stayed
    // open for long. Without that second test, this call would start a run on top of the other.
    steps.console.chosen({RunPlan::CopyOnly, "", nullptr});
    EXPECT_EQ(log, (Log{busy}));

    // A folder where the plan's batch goes.
    tools.mkdir("vesk-onlyents.bat");
    steps.console.setRunning(false);
    ASSERT_TRUE(run());
    log.clear();
    steps.console.chosen({RunPlan::EntitiesOnly, "", nullptr});
    // Writing the batch comes before the record, so a failed write leaves neither a record nor a
    // start.
    EXPECT_EQ(log, (Log{"error: Cannot create file " + (tools / "vesk-onlyents.bat")}));

    // The other plans' batches cannot be built: nothing is compared.
    form.setText(controls::edBSP, "/maps/\"quoted\"");
    log.clear();
    ASSERT_TRUE(run());
    ASSERT_EQ(log.size(), 1U);
    // The beginning of the message is compared, so its remaining words may change freely.
    EXPECT_EQ(log[0].rfind("error: The path /maps/\"quoted\" holds a double quote", 0), 0U);
    // The records are not cleared within this test, so this covers the failures above as well.
    EXPECT_TRUE(steps.records.empty());
}

TEST_F(CompileSequenceTest, ARunThatCannotStartGetsNoNotes) {
    steps.onlyWhatChanged = true;
    // Without CSG the run falls back to a full compile, which would normally add its reason as a
    // note. The start fails, so there is no run to attach the notes to.
    form.setChecked(controls::btnQCSG, false);
    steps.console.startsRunning = false;
    ASSERT_TRUE(run());
    EXPECT_EQ(log, (Log{"record " + batch, "start " + batch, "front"}));
}

TEST_F(CompileSequenceTest, AQueuedMapRunsInItsConsoleWithoutTheClickQuestions) {
    // Lets the session hand a batch to this sequence, which is how the click at the end of the
    // test gets here.
    session.runBatch = [this](const std::string& b, const std::string& f, const std::string& m) {
        return sequence.run(b, f, m);
    };
    // All three switches would change a run made by a click: it would be checked, then left to the
    // terminal, or else compared. The log expected below has no trace of them.
    steps.terminal = true;
    steps.checkFirst = true;
    steps.onlyWhatChanged = true;
    // A different map is put in the form, so the test can show that compiling a queued one leaves
    // the user's choice in place.
    form.setText(controls::edMAP, "/maps/current.map");
    // A console of its own, so a run sent to the main one by mistake would show in
    // steps.console.started.
    FakeConsole queued(log);
    EXPECT_TRUE(sequence.compileQueued(maps / "castle.map", queued));
    EXPECT_EQ(log, (Log{"record " + batch, "start " + batch, "front"}));
    ASSERT_EQ(queued.started.size(), 1U);
    EXPECT_EQ(queued.started[0].mapFile, maps / "castle.map");
    EXPECT_TRUE(steps.console.started.empty());
    EXPECT_EQ(form.text(controls::edMAP), "/maps/current.map");

    // A run that ends at once, and a batch that cannot be written.
    queued.setRunning(false);
    // The result tells whether the run is under way: a console that does not stay running gives
    // false, as does a batch that cannot be written.
    queued.startsRunning = false;
    EXPECT_FALSE(sequence.compileQueued(maps / "castle.map", queued));
    log.clear();
    form.setText(controls::edTools, tools / "missing");
    EXPECT_FALSE(sequence.compileQueued(maps / "castle.map", queued));
    EXPECT_EQ(log, (Log{"error: Cannot create file " + (tools / "missing/vesk.bat")}));
    // The map in the form is also kept on the ways out that fail.
    EXPECT_EQ(form.text(controls::edMAP), "/maps/current.map");

    // A click afterwards asks its questions again.
    form.setText(controls::edTools, tools.path());
    log.clear();
    // A cancelled check ends the run at once, so "check" is the whole log. It also proves that
    // passing over the questions ended with the queued runs.
    steps.found = CheckFound::Cancelled;
    compile::btnCompileClick(session);
    EXPECT_EQ(log, (Log{"check"}));
}

}  // namespace
}  // namespace vesk::handlers
