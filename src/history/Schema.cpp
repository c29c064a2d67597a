#include "history/Schema.h"

#include <iterator>

#include "history/Sqlite.h"
#include "platform/Error.h"

namespace vesk::history {

namespace {

// Each run's problems, one row per kind and step, and its figures against
// the engine's limits after its BSP step. The runs recorded before have
// diagnosed NULL: their problems are unknown, not none.
constexpr const char* kDiagnosisSchema =
    "ALTER TABLE runs ADD COLUMN diagnosed INTEGER;"
    "CREATE TABLE problems("
    " run INTEGER NOT NULL,"
    " idx INTEGER NOT NULL,"
    " kind TEXT NOT NULL,"
    " error INTEGER NOT NULL,"
    " step INTEGER NOT NULL,"
    " count INTEGER NOT NULL,"
    " first_line TEXT NOT NULL,"
    " line_number INTEGER NOT NULL,"
    " PRIMARY KEY(run, idx));"
    "CREATE TABLE limits("
    " run INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " used INTEGER NOT NULL,"
    " max INTEGER NOT NULL,"
    " PRIMARY KEY(run, name));";

// 4 to 5: which plan a run took (a full compile, the entities only, or a
// copy of the .bsp), and what a later compile of the same map is compared
// with: the batch COMPILE wrote, the files the tools read, and a packed copy
// of the map in the log folder with its hash. Older runs are full compiles
// without a copy.
constexpr const char* kAddPlansAndMapCopies =
    "ALTER TABLE runs ADD COLUMN plan TEXT NOT NULL DEFAULT 'full';"
    "ALTER TABLE runs ADD COLUMN full_batch TEXT;"
    "ALTER TABLE runs ADD COLUMN inputs TEXT;"
    "ALTER TABLE runs ADD COLUMN map_hash TEXT;"
    "ALTER TABLE runs ADD COLUMN map_name TEXT;"
    "ALTER TABLE runs ADD COLUMN map_size INTEGER;"
    "ALTER TABLE runs ADD COLUMN map_packed INTEGER NOT NULL DEFAULT 0;";

// Each step brings a file from version i to version i + 1.
constexpr const char* kMigrations[] = {
    // 0 to 1: the runs, their steps and their options.
    "CREATE TABLE runs("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " started INTEGER NOT NULL,"
    " map TEXT NOT NULL,"
    " batch TEXT NOT NULL,"
    " outcome TEXT NOT NULL,"
    " failed_step INTEGER NOT NULL,"
    " total_ms INTEGER NOT NULL,"
    " log_bytes INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE steps("
    " run INTEGER NOT NULL,"
    " idx INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " line TEXT NOT NULL,"
    " state TEXT NOT NULL,"
    " exit_status TEXT NOT NULL,"
    " start_ms INTEGER NOT NULL,"
    " duration_ms INTEGER NOT NULL,"
    " tool INTEGER NOT NULL,"
    " PRIMARY KEY(run, idx));"
    "CREATE TABLE options("
    " run INTEGER NOT NULL,"
    " row INTEGER NOT NULL,"
    " name TEXT NOT NULL,"
    " value TEXT NOT NULL,"
    " PRIMARY KEY(run, row));",
    // 1 to 2: the map's version, the .bsp produced, each tool's time kept
    // with the run (so that the list reads no steps), and the runs of one map
    // found without reading them all.
    "ALTER TABLE runs ADD COLUMN version INTEGER;"
    "ALTER TABLE runs ADD COLUMN bsp_size INTEGER;"
    "ALTER TABLE runs ADD COLUMN bsp_stamp INTEGER;"
    "ALTER TABLE runs ADD COLUMN csg_ms INTEGER;"
    "ALTER TABLE runs ADD COLUMN bsp_ms INTEGER;"
    "ALTER TABLE runs ADD COLUMN vis_ms INTEGER;"
    "ALTER TABLE runs ADD COLUMN rad_ms INTEGER;"
    "UPDATE runs SET"
    " csg_ms = (SELECT sum(duration_ms) FROM steps WHERE run = runs.id AND tool = 0"
    "  AND start_ms >= 0),"
    " bsp_ms = (SELECT sum(duration_ms) FROM steps WHERE run = runs.id AND tool = 1"
    "  AND start_ms >= 0),"
    " vis_ms = (SELECT sum(duration_ms) FROM steps WHERE run = runs.id AND tool = 2"
    "  AND start_ms >= 0),"
    " rad_ms = (SELECT sum(duration_ms) FROM steps WHERE run = runs.id AND tool = 3"
    "  AND start_ms >= 0);"
    "CREATE INDEX runs_by_map ON runs(map, started);"
    "CREATE INDEX runs_by_start ON runs(started);",
    // 2 to 3: each log's own file name, so that no two histories share a
    // log file, and its length as written; older runs keep "<id>.log.gz".
    "ALTER TABLE runs ADD COLUMN log_name TEXT; ALTER TABLE runs ADD COLUMN log_size INTEGER;",
    kDiagnosisSchema,
    kAddPlansAndMapCopies,
};
static_assert(std::size(kMigrations) == kSchemaVersion);

int schemaVersion(sqlite3* db) {
    Statement query(db, "PRAGMA user_version");
    return query.step() ? static_cast<int>(query.integer(0)) : 0;
}

}  // namespace

void migrate(sqlite3* db, const std::string& path) {
    if (schemaVersion(db) == kSchemaVersion)
        return;
    // Another program may be migrating the same file: the version is read
    // again under the write lock.
    Transaction transaction(db);
    int version = schemaVersion(db);
    if (version > kSchemaVersion) {
        throw platform::Error("Compile history: " + path +
                              " was written by a newer version of the program (schema " +
                              std::to_string(version) + ")");
    }
    for (; version < kSchemaVersion; ++version)
        exec(db, kMigrations[version]);
    exec(db, ("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    transaction.commit();
}

}  // namespace vesk::history
