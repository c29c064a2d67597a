#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "history/Run.h"

// A run's log as the history keeps it: gzip (so that zcat reads it), under a
// random name of its own, so that no two logs ever share a file, whichever
// database names them. Logs are packed and unpacked piece by piece: memory
// stays bounded, and no size overflows zlib's 32-bit counts, however long
// the log.
namespace vesk::history {

// How much of a log zlib takes in at once.
inline constexpr std::size_t kLogChunk = 1 << 20;

// A log packed into the log folder.
struct StoredLog {
    std::string name;  // the file's name in the log folder
    std::int64_t packedBytes = 0;
    std::int64_t bytes = 0;  // as written by the run
};

// 32 random hex digits and ".log.gz".
std::string newLogName();

// Packs the file source into a new file of folder (which ends with a
// separator), written whole or not at all; a missing source is an empty log.
// chunk: how much is read and compressed at once. Throws platform::Error.
StoredLog packLogFile(const std::string& source, const std::string& folder,
                      std::size_t chunk = kLogChunk);
// The same for a log held in memory.
StoredLog packLogText(std::string_view text, const std::string& folder,
                      std::size_t chunk = kLogChunk);

// A copy of a map, packed as a log is, under a random name ending in
// ".map.gz".
StoredLog packMapText(std::string_view text, const std::string& folder);

// Whether a run keeps a copy of its map: a successful run that compiled
// (not a copy of the .bsp) and read its map.
bool keepsMapCopy(const Run& run);

// What reading a packed log found.
struct LogText {
    std::string text;        // the log, or its last part when cut
    std::int64_t bytes = 0;  // how much was unpacked in all
    bool cut = false;        // text is only the last part of what was unpacked
    bool damaged = false;    // the file ends early or is no gzip: text is what could be read
    bool overCap = false;    // it unpacks to more than the cap, and was not read further
};

// Unpacks the log file, keeping its last keep bytes (from the start of a
// line where there is one), and unpacking no more than cap bytes: a file
// that would unpack to more is read up to the cap. None when the file cannot
// be opened.
std::optional<LogText> readLog(const std::string& file, std::int64_t keep, std::int64_t cap,
                               std::size_t chunk = kLogChunk);

// Unpacks the log file into target, written whole or not at all, no more
// than cap bytes of it. The result says what was found (its text is empty);
// none when the file cannot be opened or target cannot be written.
std::optional<LogText> unpackLog(const std::string& file, const std::string& target,
                                 std::int64_t cap);

}  // namespace vesk::history
