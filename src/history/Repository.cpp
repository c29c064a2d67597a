/*
 * Keeps compile runs as rows in an SQLite database and their compressed logs and map copies as
 * files in a folder beside it, named by those rows. Recording a run packs its files, inserts its
 * rows and removes the runs beyond the limits in one transaction, then deletes the files of the
 * removed runs. The files are outside the transaction, so that order matters: a file exists before
 * a row names it and goes only after its row is gone. Reads put runs in order of start time, then
 * id, and fetch logs or map copies through the names in the rows.
 */
#include "history/Repository.h"

#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::history {

namespace {

constexpr const char* kDatabaseName = "vesk-history.db";
constexpr const char* kLogFolderName = "history";

// "20261216-071502": the moment a damaged file was put aside.
std::string stampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char text[32];
    // The text has 15 characters and a terminator, which the 32 bytes hold. It is local time with
    // no colons or spaces, so it can be part of a file name.
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &parts);
    return text;
}

// Each tool's time: the sum of its steps that ran; none when none did.
std::array<std::optional<std::int64_t>, kToolCount> toolTimes(const std::vector<Step>& steps) {
    // The optionals start empty, which keeps a tool that did not run apart from one that took 0
    // ms.
    std::array<std::optional<std::int64_t>, kToolCount> times;
    for (const Step& step : steps) {
        // Tool -1 (no compile tool) and startMs -1 (never started) are left out here. Two CSG
        // steps of 300 and 200 ms give 500 at index 0; a VIS step that never started leaves index
        // 2 empty.
        if (step.tool >= 0 && step.tool < kToolCount && step.startMs >= 0)
            times[static_cast<size_t>(step.tool)] =
                times[static_cast<size_t>(step.tool)].value_or(0) + step.durationMs;
    }
    return times;
}

}  // namespace

std::string logFolderOf(const std::string& folder) {
    return folder + kLogFolderName + "/";
}

Repository::Repository(const std::string& folder, Limits limits, int waitMs)
    : folder_(folder),
      dbPath_(folder + kDatabaseName),
      logFolder_(logFolderOf(folder)),
      limits_(limits),
      waitMs_(waitMs) {
    // One wait covers the whole opening, including the second attempt after a damaged file was
    // renamed.
    startWait();
    openOrReplace();
}

void Repository::openOrReplace() {
    // Opening and migrating are one action, so damage found while migrating is handled like damage
    // found while opening.
    const auto open = [this] { db_.open(dbPath_, [this] { migrate(db_.get(), dbPath_); }); };
    try {
        open();
    } catch (const Damaged& damage) {
        // The connection is closed before the rename, so that it no longer holds the file being
        // moved. Only Damaged leads here; any other exception leaves the constructor without the
        // file being renamed.
        db_.close();
        std::string aside = dbPath_ + ".damaged-" + stampNow();
        // A second damaged file within the same second must not replace the first: when
        // ".damaged-20261216-071502" exists, "-2" is appended, then "-3", until a name is free.
        // The stamp is taken afresh on each turn.
        for (int n = 2; platform::fs::fileExists(aside); ++n)
            aside = dbPath_ + ".damaged-" + stampNow() + "-" + std::to_string(n);
        // If the rename fails the opening stops here, since opening again would only meet the same
        // damaged file.
        if (std::rename(dbPath_.c_str(), aside.c_str()) != 0) {
            throw platform::Error("Compile history: " + dbPath_ + " is damaged (" + damage.reason +
                                  ") and cannot be renamed aside");
        }
        // Its journal belongs to it, not to the new file.
        for (const char* suffix : {"-wal", "-shm"}) {
            // SQLite finds these files by the database's name plus the suffix. Moved along with
            // the same new prefix, they still match the old database and are not taken for the new
            // one's.
            if (platform::fs::fileExists(dbPath_ + suffix))
                std::rename((dbPath_ + suffix).c_str(), (aside + suffix).c_str());
        }
        notice_ = "The compile history " + dbPath_ + " was damaged (" + damage.reason +
                  "). It was renamed to " + aside +
                  " and a new history was started; the logs of the old one stay in " + logFolder_ +
                  ".";
        // The path is free now, so this creates an empty database. Damage reported a second time
        // goes to fail instead of another rename, which limits the opening to two attempts.
        try {
            open();
        } catch (const Damaged& again) {
            fail(db_.get(), "cannot start a new history: " + again.reason);
        }
    }
}

std::string Repository::logFile(std::int64_t id, const std::string& name) const {
    // A run whose row holds no log name has its log under its id: run 42 gives "42.log.gz".
    // Callers pass an empty name for a NULL column.
    return logFolder_ + (name.empty() ? std::to_string(id) + ".log.gz" : name);
}

std::int64_t Repository::add(const Run& run, std::string_view log) {
    // Packing comes before the transaction, so other programs are not kept waiting while a long
    // log is compressed. It is outside the try because there is no file name to clean up until it
    // returns.
    const StoredLog stored = packLogText(log, logFolder_);
    std::optional<StoredLog> map;
    try {
        if (keepsMapCopy(run))
            map = packMapText(run.mapText, logFolder_);
        return add(run, stored, map);
    } catch (...) {
        // Reached when packing the map or recording the run fails. In the first case map is still
        // empty and only the log is deleted. The files were made by this call and no recorded row
        // names them.
        platform::fs::deleteFile(logFolder_ + stored.name);
        if (map)
            platform::fs::deleteFile(logFolder_ + map->name);
        // Rethrowing keeps the exception's type, so a caller can still tell Locked from other
        // errors.
        throw;
    }
}

std::int64_t Repository::add(const Run& run, const StoredLog& log,
                             const std::optional<StoredLog>& map) {
    // The wait starts here, after the other overload has done its packing, so time spent
    // compressing does not count against it.
    startWait();
    std::int64_t id = 0;
    std::vector<std::string> dropped;  // the logs of the runs no longer kept
    try {
        Transaction transaction(db_.get());
        Statement insert(db_.get(),
                         "INSERT INTO runs(started, map, batch, outcome, failed_step, total_ms,"
                         " log_bytes, version, bsp_size, bsp_stamp, csg_ms, bsp_ms, vis_ms, rad_ms,"
                         " log_name, log_size, plan, full_batch, inputs, map_hash, map_name,"
                         " map_size, map_packed)"
                         " VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15,"
                         " ?16, ?17, ?18, ?19, ?20, ?21, ?22, ?23)");
        // The numbers follow the column list of the INSERT above; a new column needs its number in
        // VALUES and its bind here. Number 7 is the log's packed size, which counts towards the
        // limits, while 16 is its unpacked length, which bounds later reads.
        insert.bind(1, run.startedMs)
            .bind(2, run.map)
            .bind(3, run.batch)
            .bind(4, std::string{outcomeWord(run.outcome)})
            .bind(5, std::int64_t{run.failedStep})
            .bind(6, run.totalMs)
            .bind(7, log.packedBytes)
            .bind(8, run.version)
            .bind(9, run.bspSize)
            .bind(10, run.bspStamp);
        const auto times = toolTimes(run.steps);
        // CSG, BSP, VIS and RAD go to parameters 11 to 14, so the tool order must match the
        // columns csg_ms to rad_ms. An empty time is stored as NULL, which list turns into -1.
        for (int t = 0; t < kToolCount; ++t)
            insert.bind(11 + t, times[static_cast<size_t>(t)]);
        insert.bind(15, log.name).bind(16, log.bytes);
        insert.bind(17, std::string{planWord(run.plan)})
            .bind(18, run.fullBatch)
            .bind(19, run.inputs)
            .bind(20, run.mapHash);
        if (map) {
            insert.bind(21, map->name).bind(22, map->bytes).bind(23, map->packedBytes);
        } else {
            // Name and size are NULL without a map copy, but the packed size must be 0: log_bytes
            // + map_packed would otherwise be NULL and the log's own bytes would be lost from the
            // totals.
            insert.bind(21, std::optional<std::int64_t>{})
                .bind(22, std::optional<std::int64_t>{})
                .bind(23, std::int64_t{0});
        }
        insert.run();
        // Must be read before the inserts below, because SQLite reports the latest insert on the
        // connection, which would then be a step or an option.
        id = sqlite3_last_insert_rowid(db_.get());

        Statement step(db_.get(),
                       "INSERT INTO steps(run, idx, name, line, state, exit_status, start_ms,"
                       " duration_ms, tool) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        // The index is stored because failedStep and the problems' step refer to positions in this
        // list; get reads the steps back in the same order.
        for (size_t i = 0; i < run.steps.size(); ++i) {
            const Step& s = run.steps[i];
            step.bind(1, id)
                .bind(2, static_cast<std::int64_t>(i))
                .bind(3, s.name)
                .bind(4, s.line)
                .bind(5, s.state)
                .bind(6, s.exitStatus)
                .bind(7, s.startMs)
                .bind(8, s.durationMs)
                .bind(9, std::int64_t{s.tool});
            step.run();
        }
        Statement option(db_.get(),
                         "INSERT INTO options(run, row, name, value) VALUES(?1, ?2, ?3, ?4)");
        for (const Option& o : run.options) {
            option.bind(1, id).bind(2, std::int64_t{o.row}).bind(3, o.name).bind(4, o.value);
            option.run();
        }
        // Has to follow the insert into runs, since it updates that row.
        addDiagnosis(id, run);

        // Runs after the insert so that the new run is among those counted; its id is passed
        // because it must stay.
        dropBeyondLimits(id, dropped);
        // Until this commit the old runs may still come back, so their files are only listed in
        // dropped. An exception before it skips the deletion below, and the old rows keep their
        // logs.
        transaction.commit();
    } catch (const Damaged& damage) {
        // Damage found while recording does not rename the database; only the opening does that.
        // The caller gets a platform::Error instead.
        throw platform::Error("Compile history: " + dbPath_ + " is damaged (" + damage.reason +
                              "); the run was not recorded");
    }
    for (const std::string& old : dropped)
        platform::fs::deleteFile(old);
    return id;
}

// Within add's transaction: drops the runs the limits no longer keep, and
// adds their logs and map copies to files.
void Repository::dropBeyondLimits(std::int64_t id, std::vector<std::string>& files) {
    // The rows are collected newest first, as runsToDrop requires, with the higher id first when
    // starts are equal. The block ends the query before rows are deleted.
    std::vector<RunBytes> runs;
    {
        // A run's map copy counts with its log.
        Statement newest(db_.get(),
                         "SELECT id, log_bytes + map_packed FROM runs"
                         " ORDER BY started DESC, id DESC");
        while (newest.step())
            runs.push_back({newest.integer(0), newest.integer(1)});
    }
    const std::vector<std::int64_t> gone = runsToDrop(id, runs, limits_);
    Statement names(
        db_.get(), "SELECT coalesce(log_name, ''), coalesce(map_name, '') FROM runs WHERE id = ?1");
    for (const std::int64_t old : gone) {
        // The names must be read before the deletes below, as the rows are where they are kept. An
        // empty log name falls back to the id's file, while an empty map name means there is no
        // copy to delete.
        names.bind(1, old);
        if (names.step()) {
            files.push_back(logFile(old, names.text(0)));
            if (!names.text(1).empty())
                files.push_back(logFolder_ + names.text(1));
        }
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // prepares it for the next id.
        names.reset();
    }
    for (const char* sql :
         {"DELETE FROM steps WHERE run = ?1", "DELETE FROM options WHERE run = ?1",
          "DELETE FROM problems WHERE run = ?1", "DELETE FROM limits WHERE run = ?1",
          "DELETE FROM runs WHERE id = ?1"}) {
        // Each statement is prepared once and run for every dropped id. The rows that refer to a
        // run go first and the run itself last.
        Statement drop(db_.get(), sql);
        for (const std::int64_t old : gone) {
            drop.bind(1, old);
            drop.run();
        }
    }
}

std::vector<RunSummary> Repository::list(const std::optional<std::string>& map,
                                         std::size_t limit) const {
    startWait();
    std::string sql =
        "SELECT id, started, map, version, outcome, failed_step, total_ms,"
        " csg_ms, bsp_ms, vis_ms, rad_ms, plan FROM runs";
    // The limit is always ?1 and the map ?2, so the limit's bind is the same with or without this
    // clause. The map is bound only when the clause is there.
    if (map)
        sql += " WHERE map = ?2";
    sql += " ORDER BY started DESC, id DESC LIMIT ?1";
    Statement query(db_.get(), sql.c_str());
    // SQLite takes a negative LIMIT as no limit. The default SIZE_MAX does not fit a signed 64-bit
    // integer and becomes -1, while 50 stays 50.
    query.bind(1, limit > static_cast<std::size_t>(INT64_MAX) ? std::int64_t{-1}
                                                              : static_cast<std::int64_t>(limit));
    if (map)
        query.bind(2, *map);
    std::vector<RunSummary> runs;
    while (query.step()) {
        RunSummary r;
        r.id = query.integer(0);
        r.startedMs = query.integer(1);
        r.map = query.text(2);
        if (const auto v = query.maybe(3))
            r.version = static_cast<int>(*v);
        // A word outside the known list reads as Failed here, and an unknown plan below reads as
        // Full, so such a row is still listed.
        r.outcome = outcomeFromWord(query.text(4)).value_or(Outcome::Failed);
        r.failedStep = static_cast<int>(query.integer(5));
        r.totalMs = query.integer(6);
        for (int t = 0; t < kToolCount; ++t)
            r.toolMs[t] = query.maybe(7 + t).value_or(-1);
        r.plan = planFromWord(query.text(11)).value_or(Plan::Full);
        runs.push_back(std::move(r));
    }
    return runs;
}

std::optional<Run> Repository::get(std::int64_t id) const {
    startWait();
    Statement query(db_.get(),
                    "SELECT started, map, version, batch, outcome, failed_step, total_ms,"
                    " bsp_size, bsp_stamp, plan, coalesce(full_batch, ''), coalesce(inputs, ''),"
                    " coalesce(map_hash, ''), map_name IS NOT NULL FROM runs WHERE id = ?1");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    Run run;
    run.id = id;
    run.startedMs = query.integer(0);
    run.map = query.text(1);
    if (const auto v = query.maybe(2))
        run.version = static_cast<int>(*v);
    run.batch = query.text(3);
    run.outcome = outcomeFromWord(query.text(4)).value_or(Outcome::Failed);
    run.failedStep = static_cast<int>(query.integer(5));
    run.totalMs = query.integer(6);
    run.bspSize = query.maybe(7);
    run.bspStamp = query.maybe(8);
    run.plan = planFromWord(query.text(9)).value_or(Plan::Full);
    run.fullBatch = query.text(10);
    run.inputs = query.text(11);
    run.mapHash = query.text(12);
    // Only tells that the row names a copy; mapText stays empty, and mapCopy reads the file
    // itself.
    run.keepsMap = query.integer(13) != 0;

    Statement steps(db_.get(),
                    "SELECT name, line, state, exit_status, start_ms, duration_ms, tool"
                    " FROM steps WHERE run = ?1 ORDER BY idx");
    steps.bind(1, id);
    while (steps.step()) {
        run.steps.push_back({steps.text(0), steps.text(1), steps.text(2), steps.text(3),
                             steps.integer(4), steps.integer(5),
                             static_cast<int>(steps.integer(6))});
    }
    Statement options(db_.get(),
                      "SELECT row, name, value FROM options WHERE run = ?1 ORDER BY row");
    options.bind(1, id);
    while (options.step())
        run.options.push_back(
            {static_cast<int>(options.integer(0)), options.text(1), options.text(2)});
    // Uses run.id, which was set above, to find the rows.
    readDiagnosis(run);
    return run;
}

// Within add's transaction.
void Repository::addDiagnosis(std::int64_t id, const Run& run) {
    // The mark sets a run examined without finding problems apart from one that was not examined;
    // the problems table is empty for both. Without it the column is left as the insert made it,
    // and readDiagnosis takes NULL as false.
    if (run.diagnosed) {
        Statement mark(db_.get(), "UPDATE runs SET diagnosed = 1 WHERE id = ?1");
        mark.bind(1, id);
        mark.run();
    }
    Statement problem(db_.get(),
                      "INSERT INTO problems(run, idx, kind, error, step, count, first_line,"
                      " line_number) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (std::size_t i = 0; i < run.problems.size(); ++i) {
        const RunProblem& p = run.problems[i];
        problem.bind(1, id)
            .bind(2, static_cast<std::int64_t>(i))
            .bind(3, p.kind)
            .bind(4, std::int64_t{p.error ? 1 : 0})
            .bind(5, std::int64_t{p.step})
            .bind(6, p.count)
            .bind(7, p.firstLine)
            .bind(8, p.lineNumber);
        problem.run();
    }
    // A name given twice keeps its first figures.
    Statement limit(db_.get(),
                    "INSERT OR IGNORE INTO limits(run, name, used, max) VALUES(?1, ?2, ?3, ?4)");
    for (const LimitUse& l : run.limits) {
        limit.bind(1, id).bind(2, l.name).bind(3, l.used).bind(4, l.max);
        limit.run();
    }
}

void Repository::readDiagnosis(Run& run) const {
    Statement marked(db_.get(), "SELECT coalesce(diagnosed, 0) FROM runs WHERE id = ?1");
    marked.bind(1, run.id);
    // A missing row also gives false.
    run.diagnosed = marked.step() && marked.integer(0) != 0;
    Statement problems(db_.get(),
                       "SELECT kind, error, step, count, first_line, line_number FROM problems"
                       " WHERE run = ?1 ORDER BY idx");
    problems.bind(1, run.id);
    while (problems.step()) {
        run.problems.push_back({problems.text(0), problems.integer(1) != 0,
                                static_cast<int>(problems.integer(2)), problems.integer(3),
                                problems.text(4), problems.integer(5)});
    }
    Statement limits(db_.get(), "SELECT name, used, max FROM limits WHERE run = ?1 ORDER BY rowid");
    limits.bind(1, run.id);
    while (limits.step())
        run.limits.push_back({limits.text(0), limits.integer(1), limits.integer(2)});
}

std::vector<LimitPoint> Repository::limitHistory(const std::string& map, const std::string& name,
                                                 std::size_t limit) const {
    startWait();
    // The join leaves out runs without figures for this limit, so LIMIT counts only runs that
    // yield a point.
    Statement query(db_.get(),
                    "SELECT r.id, r.started, l.used, l.max FROM runs r"
                    " JOIN limits l ON l.run = r.id AND l.name = ?2"
                    " WHERE r.map = ?1 ORDER BY r.started DESC, r.id DESC LIMIT ?3");
    query.bind(1, map).bind(2, name).bind(3, limit > static_cast<std::size_t>(INT64_MAX)
                                                 ? std::int64_t{-1}
                                                 : static_cast<std::int64_t>(limit));
    std::vector<LimitPoint> points;
    while (query.step())
        points.push_back({query.integer(0), query.integer(1), query.integer(2), query.integer(3)});
    return points;
}

std::optional<LogRef> Repository::logOf(std::int64_t id) const {
    startWait();
    Statement query(db_.get(), "SELECT coalesce(log_name, ''), log_size FROM runs WHERE id = ?1");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    return LogRef{logFile(id, query.text(0)), query.maybe(1)};
}

std::optional<std::string> Repository::log(std::int64_t id) const {
    const auto where = logOf(id);
    if (!where)
        return std::nullopt;
    // The recorded length is the most the log may unpack to; a row without one allows 4 GiB.
    const std::int64_t cap = where->bytes.value_or(kOldLogCap);
    auto read = readLog(where->file, cap, cap);
    if (!read || read->damaged || read->overCap)
        return std::nullopt;
    // The text is moved out of the result, since a log can be large and would otherwise be copied.
    return std::move(read->text);
}

std::optional<std::int64_t> Repository::lastCompile(const std::string& map) const {
    startWait();
    // The words in the query are those outcomeWord and planWord store, and must change with them.
    // Plan 'copy' is left out, because such a run only copied an earlier .bsp.
    Statement query(db_.get(),
                    "SELECT id FROM runs WHERE map = ?1 AND outcome = 'success'"
                    " AND plan IN ('full', 'entities') ORDER BY started DESC, id DESC LIMIT 1");
    query.bind(1, map);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

std::optional<std::string> Repository::mapCopy(std::int64_t id) const {
    startWait();
    Statement query(db_.get(),
                    "SELECT map_name, map_size FROM runs WHERE id = ?1 AND map_name IS NOT NULL");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    const std::string file = logFolder_ + query.text(0);
    const std::int64_t size = query.integer(1);
    auto read = readLog(file, size, size);
    // The copy must unpack to exactly the recorded size, so a shorter text is refused as well as a
    // longer one.
    if (!read || read->damaged || read->overCap || read->bytes != size)
        return std::nullopt;
    return std::move(read->text);
}

std::optional<std::int64_t> Repository::previousOnSameMap(std::int64_t id) const {
    startWait();
    // Here r is the given run and p a candidate before it. Equal starts are settled by id, as in
    // list: if runs 7 and 8 started in the same millisecond, 7 comes before 8 and 8 does not come
    // before 7.
    Statement query(db_.get(),
                    "SELECT p.id FROM runs r JOIN runs p ON p.map = r.map"
                    " AND (p.started < r.started OR (p.started = r.started AND p.id < r.id))"
                    " WHERE r.id = ?1 ORDER BY p.started DESC, p.id DESC LIMIT 1");
    query.bind(1, id);
    if (!query.step())
        return std::nullopt;
    return query.integer(0);
}

std::size_t Repository::count() const {
    startWait();
    Statement query(db_.get(), "SELECT count(*) FROM runs");
    return query.step() ? static_cast<std::size_t>(query.integer(0)) : 0;
}

std::int64_t Repository::logBytes() const {
    startWait();
    // Adds up the sizes in the rows without looking at the folder. The sum over no rows is NULL in
    // SQL, hence the coalesce.
    Statement query(db_.get(), "SELECT coalesce(sum(log_bytes + map_packed), 0) FROM runs");
    return query.step() ? query.integer(0) : 0;
}

}  // namespace vesk::history
