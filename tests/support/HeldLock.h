#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

namespace vesk::test {

// Another program holding an SQLite database until release. Taken before
// anyone else has the file open, it keeps out readers and writers alike;
// when others have it open already, it can keep out only writers.
class HeldLock {
public:
    enum Kind { Everyone, Writers };
    explicit HeldLock(const std::string& file, Kind kind = Everyone) {
        sqlite3_open(file.c_str(), &db_);
        const char* sql = kind == Everyone ? "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;"
                                           : "BEGIN IMMEDIATE;";
        EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    }
    ~HeldLock() { release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;
    void release() {
        if (db_ == nullptr)
            return;
        sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
        db_ = nullptr;
    }

private:
    sqlite3* db_ = nullptr;
};

}  // namespace vesk::test
