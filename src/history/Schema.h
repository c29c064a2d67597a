#pragma once

#include <string>

struct sqlite3;

// The tables of the history database and the steps that bring a file
// written by an older version of the program up to them.
namespace vesk::history {

// The schema version this program writes. Older files are brought up to it
// when opened.
inline constexpr int kSchemaVersion = 5;

// Brings the open database up to kSchemaVersion in one transaction; path
// names it in messages. A file of a newer schema is left alone and refused
// with platform::Error. Throws Damaged, Locked or platform::Error.
void migrate(sqlite3* db, const std::string& path);

}  // namespace vesk::history
