/*
 * Wraps SQLite's C calls so that a failed open, exec, prepare or step surfaces as an exception
 * chosen from the result code. A use sets its deadline with startWait and then opens the
 * Connection; the busy handler and the open's retry loop both measure against that one deadline.
 * Statements and transactions borrow the raw handle and do not close it.
 */
#include "history/Sqlite.h"

#include <sqlite3.h>

#include <algorithm>
#include <thread>

namespace vesk::history {

namespace {

// How long an open that found the file locked waits before it tries again.
constexpr int kOpenRetryMs = 20;

// The error a failed call gives, with SQLite's word for it.
bool busy(int code) {
    // Extended codes carry the primary one in their low byte: SQLITE_BUSY_SNAPSHOT, 517, is 2 *
    // 256 + 5 and gives 5, SQLITE_BUSY.
    const int primary = code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool damaged(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

void fail(sqlite3* db, const std::string& what) {
    const std::string text =
        "Compile history: " + what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
    if (db != nullptr && busy(sqlite3_errcode(db)))
        throw Locked(text + " (another program holds it)");
    throw platform::Error(text);
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    // Copied before the free below; where SQLite left no message, the code's own text serves.
    const std::string text = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    if (rc == SQLITE_OK)
        return;
    if (damaged(rc))
        throw Damaged{text};
    if (busy(rc))
        throw Locked("Compile history: " + text + " (another program holds it)");
    throw platform::Error("Compile history: " + text);
}

// SQLite's wait for a lock: short sleeps, growing, until the use's wait is
// over.
int Connection::whileBusy(void* self, int count) {
    const auto* connection = static_cast<const Connection*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (now >= connection->deadline_)
        return 0;
    // Counts 0 to 3 sleep 1, 2, 4 and 8 ms, later ones 20 ms, each cut to the time left. Once that
    // is used up, the 0 returned above makes SQLite give up with SQLITE_BUSY.
    const std::chrono::steady_clock::duration step =
        std::chrono::milliseconds(count < 4 ? 1 << count : kOpenRetryMs);
    std::this_thread::sleep_for(std::min(step, connection->deadline_ - now));
    return 1;
}

void Connection::close() {
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::openOnce(const std::string& path, const std::function<void()>& setUp) {
    // A failed attempt leaves its handle in db_; it is released here before the next one
    // overwrites it.
    close();
    const int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        fail(db_, "cannot open " + path);
    sqlite3_busy_handler(db_, &Connection::whileBusy, this);
    // A file that is no database shows itself at its first read.
    exec(db_, "PRAGMA journal_mode=WAL");
    exec(db_, "PRAGMA synchronous=NORMAL");
    { Statement(db_, "SELECT count(*) FROM sqlite_master").step(); }
    setUp();
}

// Two programs opening a new file at once can find it locked while the other
// switches its journal, a case SQLite's busy handler is not asked about: such
// an open is tried again, within the same wait.
void Connection::open(const std::string& path, const std::function<void()>& setUp) {
    // A Locked thrown by setUp also starts the whole open again, so setUp must bear being run more
    // than once.
    for (;;) {
        try {
            openOnce(path, setUp);
            return;
        } catch (const Locked&) {
            const auto left = deadline_ - std::chrono::steady_clock::now();
            if (left <= std::chrono::steady_clock::duration::zero())
                throw;
            std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
                left, std::chrono::milliseconds(kOpenRetryMs)));
        }
    }
}

Statement::Statement(sqlite3* db, const char* sql) : db_(db) {
    const int rc = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    if (rc != SQLITE_OK)
        check(rc, "preparing a query");
}

Statement::~Statement() {
    sqlite3_finalize(stmt_);
}

Statement& Statement::bind(int index, std::int64_t value) {
    sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

Statement& Statement::bind(int index, const std::string& value) {
    // SQLITE_TRANSIENT has SQLite copy the bytes, so value may be gone before the step.
    sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::bindNull(int index) {
    sqlite3_bind_null(stmt_, index);
    return *this;
}

bool Statement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc != SQLITE_DONE)
        check(rc, "reading or writing");
    return false;
}

void Statement::reset() {
    // sqlite3_reset keeps the bindings; clearing them makes a parameter that is not bound again
    // NULL instead of the last run's value.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

void Statement::run() {
    step();
    reset();
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::optional<std::int64_t> Statement::maybe(int column) const {
    if (sqlite3_column_type(stmt_, column) == SQLITE_NULL)
        return std::nullopt;
    return integer(column);
}

std::string Statement::text(int column) const {
    // The text is asked for before the size: sqlite3_column_text may convert the value, and the
    // bytes counted must be those of the converted form.
    const auto* data = sqlite3_column_text(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    return data != nullptr
               ? std::string(reinterpret_cast<const char*>(data), static_cast<size_t>(size))
               : std::string{};
}

void Statement::check(int rc, const char* what) const {
    if (damaged(rc))
        throw Damaged{sqlite3_errmsg(db_)};
    fail(db_, what);
}

Transaction::Transaction(sqlite3* db) : db_(db) {
    // Takes the write lock at once, so that what is read inside cannot be changed by another
    // writer before the commit.
    exec(db_, "BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    // A COMMIT that throws leaves open_ true and is rolled back here. The raw call drops errors,
    // since a destructor must not throw.
    if (open_)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::commit() {
    exec(db_, "COMMIT");
    open_ = false;
}

}  // namespace vesk::history
