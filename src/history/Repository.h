#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/LogFile.h"
#include "history/Retention.h"
#include "history/Run.h"
#include "history/Schema.h"
#include "history/Sqlite.h"

// The compile history: an SQLite database, vesk-history.db, and beside it the
// folder history/ with each run's log compressed. Several programs may hold
// it open at once; each write is one transaction.
namespace vesk::history {

// How long one use of the history (opening it, adding a run, a read) waits in
// all for another program that holds it.
inline constexpr int kWaitMs = 2000;

// Where a run's log is, and how long it was when written (none for a run
// recorded before that was kept).
struct LogRef {
    std::string file;
    std::optional<std::int64_t> bytes;
};

// What one run of a map used of one limit, for a chart over the runs.
struct LimitPoint {
    std::int64_t run = 0;
    std::int64_t startedMs = 0;
    std::int64_t used = 0;
    std::int64_t max = 0;
};

// What a log of unknown length may unpack to at most: logs were cut at
// 4 GiB before their length was kept.
inline constexpr std::int64_t kOldLogCap = 4LL << 30;

// The folder of the logs of the history in folder (which ends with a
// separator); it ends with a separator too.
std::string logFolderOf(const std::string& folder);

class Repository {
public:
    // Opens (or creates) the history in folder, which ends with a separator.
    // A file that is no database, or a damaged one, is renamed aside and a
    // new history is started; notice() then says so. Each use waits at most
    // waitMs in all for another program holding the file, then throws
    // Locked. Throws platform::Error when the history cannot be opened at all.
    explicit Repository(const std::string& folder, Limits limits = {}, int waitMs = kWaitMs);
    ~Repository() = default;
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    const std::string& databasePath() const { return dbPath_; }
    const std::string& logFolder() const { return logFolder_; }
    // What the user should hear of the opening; empty when all went well.
    const std::string& notice() const { return notice_; }

    // How long each use waits from now on.
    void setWait(int waitMs) { waitMs_ = waitMs; }

    // Records a run whose log (and copy of the map, when it keeps one) is
    // packed in logFolder() already, then drops what the limits no longer
    // keep, logs and map copies included. Returns the run's id. Throws
    // platform::Error when nothing was recorded; the files are then left
    // where they are.
    std::int64_t add(const Run& run, const StoredLog& log,
                     const std::optional<StoredLog>& map = std::nullopt);
    // Packs the log (and the map, see keepsMapCopy) and records the run with
    // them; nothing stays of any when the run is not recorded.
    std::int64_t add(const Run& run, std::string_view log);

    // The runs, newest first; only those of map when it is given.
    std::vector<RunSummary> list(const std::optional<std::string>& map = std::nullopt,
                                 std::size_t limit = SIZE_MAX) const;
    // The whole run (without its log); nullopt when it is gone.
    std::optional<Run> get(std::int64_t id) const;
    // Where the run's log is; none when the run is gone.
    std::optional<LogRef> logOf(std::int64_t id) const;
    // The whole log as it was written; none when it is gone, damaged or
    // longer than it was.
    std::optional<std::string> log(std::int64_t id) const;
    // The newest successful run of map that left its .bsp: a full compile
    // or an entities-only update. nullopt when there is none.
    std::optional<std::int64_t> lastCompile(const std::string& map) const;
    // The copy of the map the run keeps, whole; none when it keeps none or
    // the copy is gone or damaged.
    std::optional<std::string> mapCopy(std::int64_t id) const;
    // The run of the same map just before id; nullopt when there is none.
    std::optional<std::int64_t> previousOnSameMap(std::int64_t id) const;
    // One limit's figures over the last runs of map that have them,
    // newest first, at most limit of them.
    std::vector<LimitPoint> limitHistory(const std::string& map, const std::string& name,
                                         std::size_t limit) const;
    std::size_t count() const;
    // The size on disk of the kept logs and map copies.
    std::int64_t logBytes() const;

private:
    // Starts the wait of one use.
    void startWait() const { db_.startWait(waitMs_); }
    void openOrReplace();
    void dropBeyondLimits(std::int64_t id, std::vector<std::string>& files);
    void addDiagnosis(std::int64_t id, const Run& run);
    void readDiagnosis(Run& run) const;
    std::string logFile(std::int64_t id, const std::string& name) const;

    std::string folder_;
    std::string dbPath_;
    std::string logFolder_;
    Limits limits_;
    std::string notice_;
    int waitMs_;
    Connection db_;
};

}  // namespace vesk::history
