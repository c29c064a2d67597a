#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/Error.h"

struct sqlite3;
struct sqlite3_stmt;

// The history's use of SQLite: a connection, its statements and transactions,
// each released when it goes out of scope, and SQLite's errors turned into
// the history's own.
namespace vesk::history {

// Another program holds the history: what was asked may work later.
class Locked : public platform::Error {
public:
    using platform::Error::Error;
};

// An error that says the file is no sound database.
struct Damaged {
    std::string reason;
};

// Throws for the failed call what, with SQLite's word for it: Locked when
// another program holds the file, platform::Error otherwise.
[[noreturn]] void fail(sqlite3* db, const std::string& what);

// Runs sql, one or more statements. Throws Damaged, Locked or
// platform::Error.
void exec(sqlite3* db, const char* sql);

// One database file open, closed when it goes out of scope. Each use of it
// waits a bounded time in all for another program that holds the file.
class Connection {
public:
    Connection() = default;
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Starts the wait of one use: SQLite's waits and the open's retries
    // count together against it.
    void startWait(int waitMs) const {
        deadline_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(waitMs);
    }

    // Opens (or creates) the file at path in WAL mode and runs setUp on it.
    // An open that finds the file locked is tried again while the use's wait
    // lasts. Throws Damaged when the file is no sound database, Locked or
    // platform::Error; the file then stays open for the error's words.
    void open(const std::string& path, const std::function<void()>& setUp);
    void close();

    sqlite3* get() const { return db_; }

private:
    static int whileBusy(void* self, int count);
    void openOnce(const std::string& path, const std::function<void()>& setUp);

    sqlite3* db_ = nullptr;
    mutable std::chrono::steady_clock::time_point deadline_;
};

// One prepared statement, finalized when it goes out of scope.
class Statement {
public:
    Statement(sqlite3* db, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, std::int64_t value);
    Statement& bind(int index, const std::string& value);
    template <class T>
    Statement& bind(int index, const std::optional<T>& value) {
        if (value)
            return bind(index, static_cast<std::int64_t>(*value));
        return bindNull(index);
    }
    Statement& bindNull(int index);
    // True while there is a row to read.
    bool step();
    // Makes the statement ready to run again, with new values.
    void reset();
    // Runs the statement once and makes it ready for new values.
    void run();
    std::int64_t integer(int column) const;
    std::optional<std::int64_t> maybe(int column) const;
    std::string text(int column) const;

private:
    [[noreturn]] void check(int rc, const char* what) const;

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// A transaction that is rolled back unless committed.
class Transaction {
public:
    explicit Transaction(sqlite3* db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();

private:
    sqlite3* db_;
    bool open_ = true;
};

}  // namespace vesk::history
