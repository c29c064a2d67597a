/*
 * Exercises the run history against real SQLite files and packed logs in temporary folders. A
 * Repository opens or upgrades the database, adds runs with their logs and drops the oldest beyond
 * its limits; a Recorder does such work from a queue on a thread of its own and answers through
 * callbacks. Several tests first build a file with plain SQLite calls or raw bytes, so that the
 * opening meets an old, newer or damaged one. Inner scopes close a Repository or Recorder where
 * the closing itself matters to what is checked next. The last tests compare runs in memory and
 * need no file.
 */
#include "history/Recorder.h"
#include "history/Repository.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "HeldLock.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "history/LogFile.h"
#include "history/RunDiagnosis.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::history {
namespace {

using test::HeldLock;
using test::TempDir;

// Gives a run whose figures the tests rely on: steps of 1200 and 3400 ms for tools 0 and 1, a COPY
// of 10 ms that belongs to no tool, and a skipped step of tool 3 with a start of -1. COPY starts
// at 4600, the sum of the two before it. Only the start time and the map vary between calls.
history::Run makeRun(std::int64_t started, const std::string& map) {
    history::Run run;
    run.startedMs = started;
    run.map = map;
    run.batch = "qcsg.exe " + map + "\r\nqbsp2.exe " + map + "\r\n";
    run.options = {{0, "[qcsg] glview", "0"}, {49, "[qrad] bounce", "8"}};
    run.steps = {{"qcsg.exe", "qcsg.exe " + map, "done", "exit 0", 0, 1200, 0},
                 {"qbsp2.exe", "qbsp2.exe " + map, "done", "exit 0", 1200, 3400, 1},
                 {"COPY", "COPY a b", "done", "", 4600, 10, -1},
                 {"qrad.exe", "qrad.exe " + map, "skipped", "", -1, 0, 3}};
    run.totalMs = 4700;
    return run;
}

std::int64_t pragma(const std::string& file, const char* name) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, (std::string("PRAGMA ") + name).c_str(), -1, &stmt, nullptr);
    const std::int64_t value =
        sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int64(stmt, 0) : -1;
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// The three runs share two maps, so that listing, filtering and finding the previous run can each
// be told apart: a and c are of castle, b of other, in the order a, b, c by start.
TEST(RepositoryTest, RecordsRunsAndListsThemNewestFirst) {
    TempDir tmp;
    Repository repo(tmp.path() + "/");
    EXPECT_TRUE(repo.notice().empty());

    history::Run first = makeRun(1000, "/maps/castle.map");
    first.version = 7;
    first.bspSize = 123456;
    // This 19-digit value fits a 64-bit integer but not a double, which would lose its last
    // digits, so it shows whether the stamp is kept as an integer.
    first.bspStamp = 1'700'000'000'123'456'789;
    // Every byte of the log comes back: line ends, a NUL, bytes that are no UTF-8.
    const std::string log = std::string("line one\r\nprogress 10%\r20%\n\0\xff\xfe end", 34);
    const std::int64_t a = repo.add(first, log);
    history::Run failed = makeRun(2000, "/maps/other.map");
    failed.outcome = Outcome::Failed;
    failed.failedStep = 1;
    const std::int64_t b = repo.add(failed, "");
    const std::int64_t c = repo.add(makeRun(3000, "/maps/castle.map"), "third");

    const auto all = repo.list();
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0].id, c);
    EXPECT_EQ(all[1].id, b);
    EXPECT_EQ(all[2].id, a);
    EXPECT_EQ(all[1].outcome, Outcome::Failed);
    EXPECT_EQ(all[1].failedStep, 1);
    // Each tool's time is its steps' time; a tool that never started has none.
    EXPECT_EQ(all[2].toolMs[0], 1200);
    EXPECT_EQ(all[2].toolMs[1], 3400);
    EXPECT_EQ(all[2].toolMs[2], -1);
    // Tool 3 has a step, but a skipped one with a start of -1, so it counts as never started; tool
    // 2 has no step at all.
    EXPECT_EQ(all[2].toolMs[3], -1);
    EXPECT_EQ(all[2].version, 7);
    EXPECT_FALSE(all[0].version);

    const auto castle = repo.list(std::string{"/maps/castle.map"});
    ASSERT_EQ(castle.size(), 2u);
    EXPECT_EQ(castle[0].id, c);
    EXPECT_EQ(castle[1].id, a);
    EXPECT_EQ(repo.list(std::nullopt, 1).size(), 1u);

    const auto got = repo.get(a);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->startedMs, 1000);
    EXPECT_EQ(got->map, first.map);
    EXPECT_EQ(got->batch, first.batch);
    EXPECT_EQ(got->version, 7);
    EXPECT_EQ(got->bspSize, 123456);
    EXPECT_EQ(got->bspStamp, first.bspStamp);
    EXPECT_EQ(got->totalMs, 4700);
    ASSERT_EQ(got->steps.size(), 4u);
    EXPECT_EQ(got->steps[1].line, "qbsp2.exe /maps/castle.map");
    EXPECT_EQ(got->steps[1].exitStatus, "exit 0");
    EXPECT_EQ(got->steps[3].state, "skipped");
    EXPECT_EQ(got->steps[3].startMs, -1);
    ASSERT_EQ(got->options.size(), 2u);
    EXPECT_EQ(got->options[1].name, "[qrad] bounce");
    EXPECT_EQ(got->options[1].value, "8");

    // Strings compare by length, so the NUL in the log does not end the comparison. An empty log
    // comes back as an empty string, which differs from no log at all.
    EXPECT_EQ(repo.log(a), log);
    EXPECT_EQ(repo.log(b), "");
    // The run before c in time is b, but b is of another map, so the answer is a.
    EXPECT_EQ(repo.previousOnSameMap(c), a);
    EXPECT_FALSE(repo.previousOnSameMap(a));
    EXPECT_FALSE(repo.previousOnSameMap(b));
    EXPECT_FALSE(repo.get(c + 100));

    // The history is shared: WAL, and a second opening sees the same runs.
    EXPECT_EQ(Repository(tmp.path() + "/").count(), 3u);
    // SQLite removes the WAL file when the last connection closes, so this holds only while repo
    // is still open.
    EXPECT_TRUE(tmp.exists("vesk-history.db-wal"));
}

TEST(RepositoryTest, BringsAFirstVersionFileUpToDate) {
    TempDir tmp;
    const std::string file = tmp / "vesk-history.db";
    {
        // The first schema, as the first release wrote it, with one run.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        const char* v1 =
            "CREATE TABLE runs(id INTEGER PRIMARY KEY AUTOINCREMENT, started INTEGER NOT NULL,"
            " map TEXT NOT NULL, batch TEXT NOT NULL, outcome TEXT NOT NULL,"
            " failed_step INTEGER NOT NULL, total_ms INTEGER NOT NULL,"
            " log_bytes INTEGER NOT NULL DEFAULT 0);"
            "CREATE TABLE steps(run INTEGER NOT NULL, idx INTEGER NOT NULL, name TEXT NOT NULL,"
            " line TEXT NOT NULL, state TEXT NOT NULL, exit_status TEXT NOT NULL,"
            " start_ms INTEGER NOT NULL, duration_ms INTEGER NOT NULL, tool INTEGER NOT NULL,"
            " PRIMARY KEY(run, idx));"
            "CREATE TABLE options(run INTEGER NOT NULL, row INTEGER NOT NULL, name TEXT NOT NULL,"
            " value TEXT NOT NULL, PRIMARY KEY(run, row));"
            "INSERT INTO runs VALUES(1, 500, '/maps/old.map', 'qcsg.exe old', 'leak', 0, 900, 0);"
            "INSERT INTO steps VALUES(1, 0, 'qcsg.exe', 'qcsg.exe old', 'leak', 'exit 0', 0, 900,"
            " 0);"
            "INSERT INTO options VALUES(1, 3, '[qcsg] v', '1');"
            "PRAGMA user_version=1;";
        ASSERT_EQ(sqlite3_exec(db, v1, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    // Logs named by run id, as the first releases wrote them: run 1's, and a
    // 2.log.gz of a history set aside before, which run 2 must not take.
    tmp.mkdir("history");
    for (const auto& [id, text] : {std::pair{1, "the old log"}, std::pair{2, "set aside"}}) {
        // packLogText chooses the file's name itself, so the log is packed first and then renamed
        // to the id form.
        const StoredLog packed = packLogText(text, tmp / "history/");
        ASSERT_EQ(std::rename((tmp / "history/" + packed.name).c_str(),
                              (tmp / "history/" + std::to_string(id) + ".log.gz").c_str()),
                  0);
    }
    {
        Repository repo(tmp.path() + "/");
        EXPECT_TRUE(repo.notice().empty()) << repo.notice();
        EXPECT_EQ(repo.log(1), "the old log");
        const auto old = repo.get(1);
        ASSERT_TRUE(old);
        EXPECT_EQ(old->outcome, Outcome::Leak);
        EXPECT_EQ(old->map, "/maps/old.map");
        EXPECT_FALSE(old->version);
        EXPECT_FALSE(old->bspSize);
        EXPECT_EQ(old->plan, Plan::Full);
        EXPECT_FALSE(old->keepsMap);
        ASSERT_EQ(old->options.size(), 1u);
        EXPECT_EQ(old->options[0].value, "1");
        EXPECT_EQ(repo.list()[0].toolMs[0], 900);

        // Starts at 600, after the old run's 500, and on the same map, so the old run is its
        // previous one.
        history::Run next = makeRun(600, "/maps/old.map");
        next.version = 3;
        const std::int64_t id = repo.add(next, "log");
        // AUTOINCREMENT goes on from the highest id, 1, so the new run gets 2 and meets the
        // 2.log.gz that is there already. Its log has to go under another name: log(id) gives the
        // new text and 2.log.gz still gives the old.
        EXPECT_EQ(id, 2);
        EXPECT_EQ(repo.get(id)->version, 3);
        EXPECT_EQ(repo.previousOnSameMap(id), 1);
        EXPECT_EQ(repo.log(id), "log");
    }
    EXPECT_EQ(readLog(tmp / "history/2.log.gz", 100, 100)->text, "set aside");
    EXPECT_EQ(pragma(file, "user_version"), kSchemaVersion);
}

// Writes the history that the schema 3 fixture holds into file, with extra
// SQL after it.
void writeSchemaThree(const std::string& file, const std::string& extra = {}) {
    // Opened as binary so that the script's bytes arrive unchanged. The ASSERTs leave only this
    // helper, so after a failure the test goes on with whatever file there is.
    std::ifstream in(VESK_FIXTURES_DIR "/history/v3.sql", std::ios::binary);
    const std::string sql{std::istreambuf_iterator<char>(in), {}};
    ASSERT_FALSE(sql.empty());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // The extra SQL runs after the fixture's in one call, so its tables come on top of a complete
    // schema 3 file.
    ASSERT_EQ(sqlite3_exec(db, (sql + extra).c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// The number of rows a query of file counts; -1 when it fails.
std::int64_t countOf(const std::string& file, const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_stmt* stmt = nullptr;
    std::int64_t value = -1;
    // A query on a table or column that does not exist fails to prepare and leaves -1, so it
    // cannot be taken for a count of 0.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW)
        value = sqlite3_column_int64(stmt, 0);
    sqlite3_finalize(stmt);
    sqlite3_close(db);
    return value;
}

// Adds two problems and two limits to makeRun, so each such run puts two rows into each of those
// tables; the counts in the tests rest on that. A problem holds its kind, whether it is an error,
// step, count, first line and that line's number; a limit holds its name, the figure used and the
// maximum. Besides start and map, only the used figure of clipnodes varies.
history::Run diagnosedRun(std::int64_t started, const std::string& map, std::int64_t clipnodes) {
    history::Run run = makeRun(started, map);
    run.diagnosed = true;
    run.problems = {
        {"mixed-face-contents", true, 0, 3, "Entity 0, Brush 6: mixed face contents", 41},
        {"Brush #: face with # points", false, 1, 1, "Brush 2: face with 2 points", 80}};
    run.limits = {{"models", 3, 512}, {"clipnodes", clipnodes, 32767}};
    return run;
}

TEST(RepositoryTest, BringsASchemaThreeFileUpToDateKeepingItsRuns) {
    TempDir tmp;
    const std::string file = tmp / "vesk-history.db";
    writeSchemaThree(file);
    Repository repo(tmp.path() + "/");
    EXPECT_TRUE(repo.notice().empty()) << repo.notice();
    EXPECT_EQ(pragma(file, "user_version"), kSchemaVersion);

    const auto runs = repo.list();
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].map, "/home/mapper/maps/castle.map");
    EXPECT_EQ(runs[2].toolMs[1], 2500);
    const auto leaked = repo.get(2);
    ASSERT_TRUE(leaked);
    EXPECT_EQ(leaked->outcome, Outcome::Leak);
    EXPECT_EQ(leaked->failedStep, 1);
    ASSERT_EQ(leaked->steps.size(), 2u);
    EXPECT_EQ(leaked->steps[1].state, "leak");
    ASSERT_EQ(leaked->options.size(), 2u);
    EXPECT_EQ(leaked->options[1].value, "32");
    EXPECT_EQ(repo.get(1)->bspSize, 182044);
    EXPECT_EQ(repo.get(1)->version, 4);
    EXPECT_EQ(repo.previousOnSameMap(2), 1);
    // Their problems were never kept: unknown, not none.
    EXPECT_FALSE(leaked->diagnosed);
    EXPECT_TRUE(leaked->problems.empty());
    EXPECT_TRUE(leaked->limits.empty());

    // A new run keeps its problems and figures beside them.
    const std::int64_t id = repo.add(diagnosedRun(1765002000000, runs[2].map, 900), "log");
    EXPECT_EQ(id, 4);
    const auto now = repo.get(id);
    ASSERT_TRUE(now);
    EXPECT_TRUE(now->diagnosed);
    EXPECT_EQ(repo.previousOnSameMap(id), 2);
    // The three older runs have no figures, so they add no points and only the new run's clipnodes
    // count.
    EXPECT_EQ(repo.limitHistory(runs[2].map, "clipnodes", 30).size(), 1u);
}

TEST(RepositoryTest, AMigrationThatFailsLeavesTheFileAsItWas) {
    TempDir tmp;
    const std::string file = tmp / "vesk-history.db";
    // A table in the way of the new ones: the step fails half-way.
    writeSchemaThree(file, "CREATE TABLE limits(x);");
    EXPECT_THROW(Repository(tmp.path() + "/"), platform::Error);
    // The version number, the new column on runs and the new table all have to be undone together;
    // a file left with just some of them could not be upgraded by a later try.
    EXPECT_EQ(pragma(file, "user_version"), 3);
    EXPECT_EQ(countOf(file, "SELECT count(*) FROM runs"), 3);
    EXPECT_EQ(countOf(file,
                      "SELECT count(*) FROM pragma_table_info('runs')"
                      " WHERE name = 'diagnosed'"),
              0);
    EXPECT_EQ(countOf(file, "SELECT count(*) FROM sqlite_master WHERE name = 'problems'"), 0);
    // Nothing was set aside or started anew.
    EXPECT_FALSE(tmp.exists("vesk-history.db-damaged"));
    EXPECT_EQ(countOf(file, "SELECT count(*) FROM sqlite_master WHERE name LIKE '%damaged%'"), 0);
}

// The limit of three runs is passed again and again here, so the counts show whether the rows of a
// run go when it does. Runs are dropped from the oldest on.
TEST(RepositoryTest, KeepsEachRunsProblemsAndLimitsUntilTheRunGoes) {
    TempDir tmp;
    Limits limits;
    limits.maxRuns = 3;
    Repository repo(tmp.path() + "/", limits);
    const std::string castle = "/maps/castle.map";
    const std::int64_t first = repo.add(diagnosedRun(1000, castle, 100), "");
    // A run without a working BSP step has no figures, and one without a
    // diagnosis no problems.
    history::Run failed = diagnosedRun(2000, castle, 0);
    // Without limits this run leaves two problem rows and no limit rows, which keeps the two
    // tables' counts apart.
    failed.limits.clear();
    repo.add(failed, "");
    repo.add(diagnosedRun(3000, "/maps/other.map", 5), "");
    repo.add(makeRun(4000, castle), "");

    const auto got = repo.get(first);
    ASSERT_FALSE(got);  // the oldest run went with its problems and figures
    // Three runs are left: the failed one and the one of other.map hold two problems each, the
    // last none, so 4. Only the one of other.map holds limits, so 2.
    EXPECT_EQ(countOf(tmp / "vesk-history.db", "SELECT count(*) FROM problems"), 4);
    EXPECT_EQ(countOf(tmp / "vesk-history.db", "SELECT count(*) FROM limits"), 2);

    const std::int64_t last = repo.add(diagnosedRun(5000, castle, 250), "");
    const auto run = repo.get(last);
    ASSERT_TRUE(run);
    EXPECT_TRUE(run->diagnosed);
    ASSERT_EQ(run->problems.size(), 2u);
    EXPECT_EQ(run->problems[0].kind, "mixed-face-contents");
    EXPECT_TRUE(run->problems[0].error);
    EXPECT_EQ(run->problems[0].step, 0);
    EXPECT_EQ(run->problems[0].count, 3);
    EXPECT_EQ(run->problems[0].firstLine, "Entity 0, Brush 6: mixed face contents");
    EXPECT_EQ(run->problems[0].lineNumber, 41);
    EXPECT_FALSE(run->problems[1].error);
    ASSERT_EQ(run->limits.size(), 2u);
    EXPECT_EQ(run->limits[1].name, "clipnodes");
    EXPECT_EQ(run->limits[1].used, 250);
    EXPECT_EQ(run->limits[1].max, 32767);
    // Ids follow one another, so last - 1 is the plain run from makeRun, which was never
    // diagnosed.
    EXPECT_FALSE(repo.get(last - 1)->diagnosed);

    // One limit over the map's runs that have it, newest first.
    const auto points = repo.limitHistory(castle, "clipnodes", 30);
    // The plain castle run has no figures and is skipped instead of appearing as 0; the run of
    // other.map is of another map.
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].run, last);
    EXPECT_EQ(points[0].used, 250);
    EXPECT_EQ(points[0].startedMs, 5000);
    repo.add(diagnosedRun(6000, castle, 300), "");
    const auto two = repo.limitHistory(castle, "clipnodes", 30);
    // Adding the run of 6000 drops the one of other.map, so both castle figures remain, 300 before
    // 250.
    ASSERT_EQ(two.size(), 2u);
    EXPECT_EQ(two[0].used, 300);
    EXPECT_EQ(two[1].used, 250);
    EXPECT_EQ(repo.limitHistory(castle, "clipnodes", 1).size(), 1u);
    EXPECT_TRUE(repo.limitHistory(castle, "no such limit", 30).empty());
    EXPECT_TRUE(repo.limitHistory("/maps/none.map", "clipnodes", 30).empty());
}

TEST(RepositoryTest, RefusesAFileOfANewerSchemaAndLeavesItAlone) {
    TempDir tmp;
    const std::string file = tmp / "vesk-history.db";
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, "CREATE TABLE future(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    // A try block and not EXPECT_THROW, because the message is checked as well; FAIL catches an
    // opening that succeeds.
    try {
        Repository repo(tmp.path() + "/");
        FAIL() << "a newer file was opened";
    } catch (const platform::Error& e) {
        EXPECT_NE(std::string{e.what()}.find("newer version"), std::string::npos) << e.what();
    }
    EXPECT_EQ(pragma(file, "user_version"), 99);
}

// A damaged file is put aside, byte for byte, and a new history starts.
TEST(RepositoryTest, RenamesADamagedFileAsideAndStartsAnew) {
    std::string database;
    {
        // A sound file to damage: closing the last connection leaves it whole.
        TempDir source;
        {
            Repository repo(source.path() + "/");
            for (int i = 0; i < 40; ++i)
                repo.add(makeRun(i, "/maps/m" + std::to_string(i) + ".map"), "log");
        }
        database = source.read("vesk-history.db");
    }
    struct Case {
        const char* what;
        std::string bytes;
    };
    // SQLite's file header is the first 100 bytes. Two cases keep it, so the file still passes for
    // a database and the damage shows only when the schema behind it is read: one fills bytes 100
    // to 4095 with x and drops the rest, the other overwrites bytes 100 to 499 and keeps what
    // follows.
    const std::vector<Case> cases = {
        {"no database at all", "this is a text file, not a database\n"},
        {"pages cut off after the header", database.substr(0, 100) + std::string(4096 - 100, 'x')},
        {"the schema overwritten",
         database.substr(0, 100) + std::string(400, '\x7f') + database.substr(500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir tmp;
        tmp.write("vesk-history.db", c.bytes);
        Repository repo(tmp.path() + "/");
        EXPECT_NE(repo.notice().find("damaged"), std::string::npos) << repo.notice();
        // The part after damaged- is chosen by the Repository, so the name is looked up by
        // pattern; the notice has to carry that same name for the user to find the file.
        const auto aside = platform::fs::listFiles(tmp.path() + "/", "vesk-history.db.damaged-*");
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_NE(repo.notice().find(aside[0]), std::string::npos) << repo.notice();
        EXPECT_EQ(tmp.read(aside[0]), c.bytes);
        EXPECT_EQ(repo.count(), 0u);
        const std::int64_t id = repo.add(makeRun(1, "/maps/a.map"), "fresh");
        EXPECT_EQ(repo.log(id), "fresh");
    }
}

// The runs of a new history, started after a damaged one was set aside, get
// ids the old one used; their logs never take the old one's files.
TEST(RepositoryTest, LogsOfASetAsideHistoryStayAsTheyWere) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/";
    {
        Repository repo(folder);
        for (int i = 0; i < 3; ++i)
            repo.add(makeRun(i, "/maps/a.map"), "old run " + std::to_string(i));
    }
    std::vector<std::pair<std::string, std::string>> oldLogs;
    for (const std::string& name : platform::fs::listFiles(folder + "history/", "*"))
        oldLogs.emplace_back(name, tmp.read("history/" + name));
    ASSERT_EQ(oldLogs.size(), 3u);
    tmp.write("vesk-history.db", "damaged beyond repair");

    Repository repo(folder);
    EXPECT_NE(repo.notice().find("damaged"), std::string::npos);
    for (int i = 0; i < 3; ++i) {
        const std::int64_t id = repo.add(makeRun(10 + i, "/maps/a.map"), "new run");
        // The new database counts from 1 again, so the ids 1 to 3 repeat those of the old runs.
        EXPECT_EQ(id, i + 1);
        EXPECT_EQ(repo.log(id), "new run");
    }
    const std::string logs = folder + "history/";
    for (const auto& [name, bytes] : oldLogs) {
        EXPECT_EQ(tmp.read("history/" + name), bytes) << name;
        EXPECT_NE(readLog(logs + name, 100, 100)->text.find("old run"), std::string::npos);
    }
    EXPECT_EQ(platform::fs::listFiles(folder + "history/", "*").size(), 6u);
}

// Another program holding the history: each use gives up after its wait,
// and works again once the lock goes.
TEST(RepositoryTest, ALockedHistoryIsReportedAsLockedAndWorksOnceReleased) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/";
    { Repository(folder).add(makeRun(1, "/maps/a.map"), "first"); }
    HeldLock lock(folder + "vesk-history.db");
    // The 30 is the longest wait for the lock; a small one keeps the two refusals in this test
    // quick.
    EXPECT_THROW(Repository(folder, {}, 30), Locked);

    lock.release();
    Repository repo(folder, {}, 30);
    // This time the history is open already and only writing is held up, so the refusal comes from
    // add and not from the opening.
    HeldLock again(folder + "vesk-history.db", HeldLock::Writers);
    EXPECT_THROW(repo.add(makeRun(2, "/maps/a.map"), "second"), Locked);
    // The run that was not recorded leaves no log behind.
    EXPECT_EQ(platform::fs::listFiles(folder + "history/", "*").size(), 1u);
    again.release();
    repo.add(makeRun(2, "/maps/a.map"), "second");
    EXPECT_EQ(repo.count(), 2u);
}

// Two programs writing at once: every run of both is kept, none twice.
TEST(RepositoryTest, TwoWritersAtOnceLoseNothing) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/";
    constexpr int kEach = 40;
    std::vector<std::int64_t> ids[2];
    std::string errors[2];
    // Each thread writes just its own element of ids and errors, and the main thread reads them
    // after the joins, so no mutex is needed. Exceptions are turned into text because one leaving
    // a thread's function would end the process.
    const auto writer = [&](int who) {
        try {
            Repository repo(folder);
            for (int i = 0; i < kEach; ++i) {
                const std::string map = "/maps/w" + std::to_string(who) + ".map";
                // Starts interleave without a repeat: writer 0 takes the even values and writer 1
                // the odd ones.
                ids[who].push_back(
                    repo.add(makeRun(i * 2 + who, map),
                             "writer " + std::to_string(who) + " run " + std::to_string(i)));
            }
        } catch (const std::exception& e) {
            errors[who] = e.what();
        }
    };
    std::thread one(writer, 0);
    std::thread two(writer, 1);
    one.join();
    two.join();
    EXPECT_EQ(errors[0], "");
    EXPECT_EQ(errors[1], "");

    Repository repo(folder);
    EXPECT_EQ(repo.count(), 2u * kEach);
    // A matching count could still hide logs swapped between runs, so each id is asked for the
    // text its own writer gave it.
    for (int who = 0; who < 2; ++who) {
        ASSERT_EQ(ids[who].size(), static_cast<size_t>(kEach));
        for (int i = 0; i < kEach; ++i) {
            EXPECT_EQ(repo.log(ids[who][static_cast<size_t>(i)]),
                      "writer " + std::to_string(who) + " run " + std::to_string(i));
        }
        EXPECT_EQ(repo.list("/maps/w" + std::to_string(who) + ".map").size(),
                  static_cast<size_t>(kEach));
    }
}

// Pseudo-random bytes do not compress, so a log's size on disk stays close to its size here. The
// same size and seed give the same bytes, which lets a test make the expected log again instead of
// keeping it.
std::string noise(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

TEST(RepositoryTest, KeepsTheNewestRunsWithinTheLimits) {
    TempDir tmp;
    {
        // Limits takes the number of runs and then the bytes of packed files; at 1 << 30 the
        // second plays no part here.
        Repository repo(tmp.path() + "/", Limits{3, 1 << 30});
        std::vector<std::int64_t> ids;
        ids.reserve(5);
        for (int i = 0; i < 5; ++i)
            ids.push_back(repo.add(makeRun(100 + i, "/maps/a.map"), "log"));
        const auto kept = repo.list();
        ASSERT_EQ(kept.size(), 3u);
        EXPECT_EQ(kept[0].id, ids[4]);
        EXPECT_EQ(kept[2].id, ids[2]);
        EXPECT_FALSE(repo.get(ids[1]));
        EXPECT_FALSE(repo.log(ids[0]));
        EXPECT_EQ(platform::fs::listFiles(tmp / "history/", "*.log.gz").size(), 3u);
        const auto keptLog = repo.logOf(ids[2]);
        ASSERT_TRUE(keptLog);
        EXPECT_TRUE(platform::fs::fileExists(keptLog->file));

        // A run that started before all the others (the clock was set back)
        // is kept all the same, and the limit still holds.
        const std::int64_t early = repo.add(makeRun(50, "/maps/a.map"), "early");
        ASSERT_EQ(repo.count(), 3u);
        EXPECT_EQ(repo.log(early), "early");
        // With four runs for three places, ids[2], started at 102, goes: it is the oldest apart
        // from the run just added.
        EXPECT_FALSE(repo.get(ids[2]));
    }
    {
        // Logs that do not compress: about 10 kB each on disk; 25 kB keep two.
        TempDir other;
        Repository repo(other.path() + "/", Limits{1000, 25'000});
        std::vector<std::int64_t> ids;
        for (unsigned i = 0; i < 4; ++i)
            ids.push_back(repo.add(makeRun(100 + i, "/maps/a.map"), noise(10'000, i)));
        const auto kept = repo.list();
        // Two logs take about 20,000 bytes and a third would bring them to about 30,000, above the
        // limit of 25,000.
        ASSERT_EQ(kept.size(), 2u);
        EXPECT_EQ(kept[0].id, ids[3]);
        EXPECT_EQ(kept[1].id, ids[2]);
        EXPECT_LE(repo.logBytes(), 25'000);
        EXPECT_EQ(repo.log(ids[2]), noise(10'000, 2));
        EXPECT_EQ(platform::fs::listFiles(other / "history/", "*").size(), 2u);

        // A run whose log alone is over the limit is still kept: the newest
        // run always is.
        const std::int64_t big = repo.add(makeRun(200, "/maps/a.map"), noise(40'000, 9));
        ASSERT_EQ(repo.count(), 1u);
        EXPECT_EQ(repo.list()[0].id, big);
    }
}

// A successful compile keeps a packed copy of its map, which a later
// compile of the same map is compared with; a failed run and a copy of the
// .bsp keep none. The copies count against the size limit with the logs and
// go with their runs.
TEST(RepositoryTest, KeepsMapCopiesOfCompilesWithinTheLimits) {
    TempDir tmp;
    Repository repo(tmp.path() + "/", Limits{1000, 40'000});
    // Gives each run a map text, whatever its plan or outcome, so that it is the Repository and
    // not the test that decides which copies are kept.
    const auto run = [](std::int64_t started, Plan plan, Outcome outcome, std::string map) {
        history::Run r = makeRun(started, "/maps/a.map");
        r.plan = plan;
        r.outcome = outcome;
        r.fullBatch = "qcsg.exe a\r\n";
        r.inputs = "5 6 /tools/qcsg.exe\n";
        r.mapHash = "00ff";
        r.mapText = std::move(map);
        return r;
    };
    const std::int64_t full =
        repo.add(run(100, Plan::Full, Outcome::Success, noise(15'000, 1)), "log");
    EXPECT_EQ(repo.lastCompile("/maps/a.map"), full);
    const std::int64_t failed =
        repo.add(run(110, Plan::Full, Outcome::Failed, noise(15'000, 2)), "log");
    const std::int64_t copy = repo.add(run(120, Plan::CopyOnly, Outcome::Success, "x"), "log");
    EXPECT_EQ(repo.lastCompile("/maps/a.map"), full);
    EXPECT_FALSE(repo.lastCompile("/maps/b.map"));
    EXPECT_FALSE(repo.mapCopy(failed));
    EXPECT_FALSE(repo.mapCopy(copy));
    EXPECT_EQ(repo.mapCopy(full), noise(15'000, 1));

    const auto kept = repo.get(full);
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->plan, Plan::Full);
    EXPECT_EQ(kept->fullBatch, "qcsg.exe a\r\n");
    EXPECT_EQ(kept->inputs, "5 6 /tools/qcsg.exe\n");
    EXPECT_EQ(kept->mapHash, "00ff");
    EXPECT_TRUE(kept->keepsMap);
    EXPECT_EQ(repo.list()[0].plan, Plan::CopyOnly);
    EXPECT_EQ(platform::fs::listFiles(tmp / "history/", "*.map.gz").size(), 1u);

    // Two more map copies that do not compress: the first compile goes, its
    // copy with it.
    const std::int64_t entities =
        repo.add(run(130, Plan::EntitiesOnly, Outcome::Success, noise(15'000, 3)), "log");
    // A run with the plan EntitiesOnly counts as a compile here, as one with the plan Full does,
    // and keeps its map too.
    EXPECT_EQ(repo.lastCompile("/maps/a.map"), entities);
    repo.add(run(140, Plan::Full, Outcome::Success, noise(15'000, 4)), "log");
    // The third copy of 15,000 bytes brings the total to about 45,000, above 40,000, so the oldest
    // run, full, is dropped and about 30,000 remain in two copies.
    EXPECT_FALSE(repo.get(full));
    EXPECT_LE(repo.logBytes(), 40'000);
    EXPECT_EQ(platform::fs::listFiles(tmp / "history/", "*.map.gz").size(), 2u);
}

TEST(RecorderTest, WritesQueuedRunsInOrderAndReportsFailures) {
    TempDir tmp;
    std::mutex mutex;
    std::vector<std::pair<std::int64_t, std::string>> reports;
    // The recorder may call this from its own thread, hence the mutex. The test reads reports
    // without it only after wait or after the recorder has gone, when the queued runs are done.
    const auto report = [&](std::int64_t id, const std::string& error) {
        std::lock_guard lock(mutex);
        reports.emplace_back(id, error);
    };
    {
        Recorder recorder(tmp.path() + "/");
        for (int i = 0; i < 4; ++i)
            tmp.write("log" + std::to_string(i), "log " + std::to_string(i));
        for (int i = 0; i < 3; ++i)
            recorder.record(makeRun(i, "/maps/a.map"), tmp / ("log" + std::to_string(i)), report);
        recorder.wait();
        ASSERT_EQ(reports.size(), 3u);
        // Queued last, just before the recorder goes: written all the same.
        recorder.record(makeRun(3, "/maps/a.map"), tmp / "log3", report);
    }
    ASSERT_EQ(reports.size(), 4u);
    Repository repo(tmp.path() + "/");
    const auto runs = repo.list();
    ASSERT_EQ(runs.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(reports[i].second, "");
        EXPECT_EQ(runs[3 - i].id, reports[i].first);
        EXPECT_EQ(repo.log(reports[i].first), "log " + std::to_string(i));
    }

    // A history that cannot be opened: each run says so, none is lost silently.
    tmp.mkdir("blocked/vesk-history.db");
    reports.clear();
    {
        Recorder recorder(tmp / "blocked/");
        recorder.record(makeRun(1, "/maps/a.map"), tmp / "log0", report);
        recorder.wait();
    }
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].second.find("vesk-history.db"), std::string::npos) << reports[0].second;
    // Its log is not left behind.
    EXPECT_TRUE(platform::fs::listFiles(tmp / "blocked/history/", "*").empty());
}

// What the recorder's thread learns of a run before writing it (the .bsp's
// figures) is written with it; a completion that fails costs only what it
// was to add.
TEST(RecorderTest, CompletesARunOnItsThreadBeforeWritingIt) {
    TempDir tmp;
    tmp.write("log", "the log");
    std::vector<std::int64_t> ids;
    std::thread::id completedOn;
    {
        Recorder recorder(tmp.path() + "/");
        const auto done = [&](std::int64_t id, const std::string&) { ids.push_back(id); };
        // The empty braces are the callback for a run that has to wait, not needed here. The last
        // argument gets the run before it is written and may fill in more of it.
        recorder.record(makeRun(1, "/maps/a.map"), tmp / "log", done, {}, [&](history::Run& run) {
            completedOn = std::this_thread::get_id();
            takeLimits(run, VESK_FIXTURES_DIR "/diag/boxroom.bsp");
        });
        recorder.record(makeRun(2, "/maps/a.map"), tmp / "log", done, {}, [](history::Run& run) {
            // The limit is set before the throw, so the recorder must drop what a failing
            // completion has changed and write the run as it was queued.
            run.limits = {{"models", 1, 512}};
            throw platform::Error("the .bsp went away");
        });
        recorder.wait();
    }
    EXPECT_NE(completedOn, std::thread::id{});
    EXPECT_NE(completedOn, std::this_thread::get_id());
    ASSERT_EQ(ids.size(), 2u);
    Repository repo(tmp.path() + "/");
    EXPECT_EQ(repo.get(ids[0])->limits.size(), diag::limitNames().size());
    // Both runs are of the same map, yet just the first gives a point: the limit set before the
    // throw was not kept.
    EXPECT_EQ(repo.limitHistory("/maps/a.map", "models", 30).size(), 1u);
    const auto failed = repo.get(ids[1]);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->limits.empty());
    EXPECT_EQ(repo.log(ids[1]), "the log");
}

// A run that finds the history locked waits in the queue, its log already
// packed, and is written once the lock goes; one still waiting when the
// recorder goes is reported, and leaves nothing behind.
TEST(RecorderTest, ARunWaitsForALockedHistory) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/";
    { Repository{folder}; }
    tmp.write("vesk.log", "the run's log\n");
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> waited;
    std::vector<std::pair<std::int64_t, std::string>> reports;
    const auto report = [&](std::int64_t id, const std::string& error) {
        const std::lock_guard guard(mutex);
        reports.emplace_back(id, error);
        changed.notify_all();
    };
    const auto waiting = [&](const std::string& reason) {
        const std::lock_guard guard(mutex);
        waited.push_back(reason);
        changed.notify_all();
    };
    // The condition is tested with the mutex held, so it may read waited and reports but must not
    // lock again. There is no time limit: a callback that never comes hangs the test.
    const auto waitFor = [&](const std::function<bool()>& condition) {
        std::unique_lock guard(mutex);
        changed.wait(guard, condition);
    };
    const RecorderTiming quick{10, 5, 20};
    {
        // Kept by pointer so that the lock can go in the middle of the block, while the recorder
        // is still at work.
        auto lock = std::make_unique<HeldLock>(folder + "vesk-history.db");
        Recorder recorder(folder, {}, quick);
        recorder.record(makeRun(1, "/maps/a.map"), tmp / "vesk.log", report, waiting);
        waitFor([&] { return !waited.empty(); });
        EXPECT_NE(waited[0].find("another program"), std::string::npos) << waited[0];
        EXPECT_EQ(recorder.queued(), 1u);
        EXPECT_TRUE(reports.empty());
        // The log is taken already: the next run may overwrite the file.
        tmp.write("vesk.log", "the next run's log\n");
        EXPECT_EQ(platform::fs::listFiles(folder + "history/", "*.log.gz").size(), 1u);
        lock.reset();
        recorder.wait();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].second, "");
        EXPECT_EQ(recorder.queued(), 0u);
        // The reason is given once per wait, not at each new try.
        EXPECT_EQ(waited.size(), 1u);
    }
    EXPECT_EQ(Repository(folder).log(reports[0].first), "the run's log\n");

    reports.clear();
    {
        HeldLock lock(folder + "vesk-history.db");
        {
            // The inner block ends the recorder while the lock is still held, so its destructor
            // cannot write the run and has to report it. An id of 0 stands for a run that was not
            // recorded.
            Recorder recorder(folder, {}, quick);
            recorder.record(makeRun(2, "/maps/a.map"), tmp / "vesk.log", report, waiting);
        }
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].first, 0);
        EXPECT_NE(reports[0].second.find("another program"), std::string::npos);
    }
    EXPECT_EQ(Repository(folder).count(), 1u);
    // The one log is that of the first run; the second run's packed log was removed when it was
    // given up.
    EXPECT_EQ(platform::fs::listFiles(folder + "history/", "*.log.gz").size(), 1u);
}

// Reads run on the recorder's thread; a history that cannot be opened says
// why instead.
TEST(RecorderTest, ReadsOnItsThreadOrSaysWhyNot) {
    TempDir tmp;
    { Repository(tmp.path() + "/").add(makeRun(1, "/maps/a.map"), "log"); }
    std::size_t runs = 0;
    std::string error;
    std::thread::id where;
    {
        Recorder recorder(tmp.path() + "/");
        recorder.read(
            [&](Repository& repo) {
                runs = repo.count();
                where = std::this_thread::get_id();
            },
            [&](const std::string& e) { error = e; });
        recorder.wait();
    }
    EXPECT_EQ(runs, 1u);
    EXPECT_EQ(error, "");
    EXPECT_NE(where, std::this_thread::get_id());

    tmp.mkdir("blocked/vesk-history.db");
    Recorder recorder(tmp / "blocked/");
    bool read = false;
    recorder.read([&](Repository&) { read = true; }, [&](const std::string& e) { error = e; });
    recorder.wait();
    EXPECT_FALSE(read);
    EXPECT_NE(error.find("vesk-history.db"), std::string::npos) << error;
}

TEST(RunTest, ChangedOptionsNameEachDifferenceOnce) {
    const std::vector<Option> before = {
        {0, "[qcsg] glview", "0"}, {15, "[qcsg] texdata", "4096"}, {49, "[qrad] bounce", "8"}};
    const std::vector<Option> after = {
        {0, "[qcsg] glview", "1"}, {15, "[qcsg] texdata", "4096"}, {50, "[qrad] chop", "64"}};
    // Options are matched by row. Row 0 changed, row 15 is alike and left out, row 49 is only in
    // before and row 50 only in after, and the side that lacks an option shows an empty string.
    const auto changes = changedOptions(before, after);
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].name, "[qcsg] glview");
    EXPECT_EQ(changes[0].before, "0");
    EXPECT_EQ(changes[0].after, "1");
    EXPECT_EQ(changes[1].name, "[qrad] bounce");
    EXPECT_EQ(changes[1].after, "");
    EXPECT_EQ(changes[2].name, "[qrad] chop");
    EXPECT_EQ(changes[2].before, "");
    EXPECT_EQ(changes[2].row, 50);
    EXPECT_TRUE(changedOptions(after, after).empty());
}

TEST(RunTest, AProblemIsNewWhenTheRunBeforeHadNoneOfItsKindFromTheSameTool) {
    // Steps as the history keeps them: the program and its tool.
    const std::vector<Step> allFour = {{"hlcsg", "", "done", "", 0, 1, 0},
                                       {"hlbsp", "", "done", "", 1, 1, 1},
                                       {"hlvis", "", "done", "", 2, 1, 2},
                                       {"ripent", "", "done", "", 3, 1, -1}};
    // The run before skipped CSG: its steps sit one place earlier.
    const std::vector<Step> noCsg = {{"hlbsp", "", "done", "", 0, 1, 1},
                                     {"hlvis", "", "done", "", 1, 1, 2},
                                     {"ripent", "", "done", "", 2, 1, -1}};
    const auto run = [](std::vector<Step> steps, std::vector<RunProblem> problems) {
        history::Run r;
        r.steps = std::move(steps);
        r.diagnosed = true;
        r.problems = std::move(problems);
        return r;
    };
    const auto problem = [](const char* kind, int step) {
        return RunProblem{kind, false, step, 1, kind, 0};
    };
    // The five problems come from tool 1, tool 2, tool 0, ripent, which has no tool number, and
    // from no step at all, shown by -1. The flags in each case follow this order.
    const history::Run now =
        run(allFour, {problem("leak", 1), problem("leak", 2), problem("mixed", 0),
                      problem("odd", 3), problem("odd", -1)});
    struct Case {
        const char* what;
        std::optional<history::Run> before;
        std::vector<bool> fresh;
    };
    // Has no problems either, but unlike the run in the case "none before" it was not diagnosed,
    // so nothing can be called new against it.
    history::Run undiagnosed = run(allFour, {});
    undiagnosed.diagnosed = false;
    // Steps are compared by tool number, or by program name where that is -1, and not by place. In
    // the third case leak at step 0 is from hlbsp, tool 1, so the first leak is known and the one
    // from hlvis is new; odd at step 2 is from ripent, as is step 3 now. In the fifth, a leak from
    // ripent2 matches neither hlbsp nor hlvis.
    const Case cases[] = {
        {"the same problems", now, {false, false, false, false, false}},
        {"none before", run(allFour, {}), {true, true, true, true, true}},
        {"the same tool, another place",
         run(noCsg, {problem("leak", 0), problem("odd", 2)}),
         {false, true, true, false, true}},
        {"the same kind from another tool",
         run(allFour, {problem("leak", 0), problem("mixed", 1)}),
         {true, true, true, true, true}},
        {"the same kinds from a program, and another",
         run({{"ripent2", "", "done", "", 0, 1, -1}, {"ripent", "", "done", "", 1, 1, -1}},
             {problem("leak", 0), problem("odd", 1)}),
         {true, true, true, false, true}},
        {"no run before", std::nullopt, {false, false, false, false, false}},
        {"a run before whose problems were not kept",
         undiagnosed,
         {false, false, false, false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(newProblems(c.before, now), c.fresh) << c.what;
}

}  // namespace
}  // namespace vesk::history
