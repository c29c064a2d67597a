#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "history/Run.h"

struct sqlite3;

// The compile history: an SQLite database, vesk-history.db, and beside it the
// folder history/ with each run's log compressed. Several programs may hold
// it open at once; each write is one transaction.
namespace vesk::history {

// How much the history keeps; the oldest runs go first.
struct Limits {
    std::size_t maxRuns = 1000;
    std::int64_t maxLogBytes = 500LL * 1024 * 1024;  // compressed, on disk
};

// The schema version this program writes. Older files are brought up to it
// when opened.
inline constexpr int kSchemaVersion = 2;

class Repository {
public:
    // Opens (or creates) the history in folder, which ends with a separator.
    // A file that is no database, or a damaged one, is renamed aside and a
    // new history is started; notice() then says so. Throws
    // platform::Error when the history cannot be opened at all.
    explicit Repository(const std::string& folder, Limits limits = {});
    ~Repository();
    Repository(const Repository&) = delete;
    Repository& operator=(const Repository&) = delete;

    const std::string& databasePath() const { return dbPath_; }
    const std::string& logFolder() const { return logFolder_; }
    // What the user should hear of the opening; empty when all went well.
    const std::string& notice() const { return notice_; }

    // Records a run and its log, then drops what the limits no longer keep.
    // Returns the run's id. Throws platform::Error when nothing was recorded.
    std::int64_t add(const Run& run, const std::string& log);

    // The runs, newest first; only those of map when it is given.
    std::vector<RunSummary> list(const std::optional<std::string>& map = std::nullopt,
                                 std::size_t limit = SIZE_MAX) const;
    // The whole run (without its log); nullopt when it is gone.
    std::optional<Run> get(std::int64_t id) const;
    // The log as it was written; nullopt when it is gone.
    std::optional<std::string> log(std::int64_t id) const;
    // The run of the same map just before id; nullopt when there is none.
    std::optional<std::int64_t> previousOnSameMap(std::int64_t id) const;
    std::size_t count() const;
    // The size on disk of the kept logs.
    std::int64_t logBytes() const;

private:
    void openOrReplace();
    void migrate();
    std::string logFile(std::int64_t id) const;

    std::string folder_;
    std::string dbPath_;
    std::string logFolder_;
    Limits limits_;
    std::string notice_;
    sqlite3* db_ = nullptr;
};

}  // namespace vesk::history
