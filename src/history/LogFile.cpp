/*
 * Turns run logs and map texts into gzip files in the log folder and unpacks them again, streaming
 * both ways through gzipPieces and gunzipFile. Packing from a file or from memory ends in
 * packInto, which takes a giver of pieces and writes the compressed bytes through an atomic file
 * write. Reading goes through unpack, whose taker either gathers a tail in memory or writes to a
 * target file. Packing reports failure by throwing platform::Error, while reading returns nullopt
 * or sets flags in LogText.
 */
#include "history/LogFile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>

#include "history/Gzip.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::history {

namespace {

StoredLog packInto(const std::string& folder, const PieceGiver& give, std::size_t chunk,
                   std::string name) {
    // The second dirExists covers a folder that something else created between the first check and
    // createDirectory, which then fails although the folder is there.
    if (!platform::fs::dirExists(folder) && !platform::fs::createDirectory(folder) &&
        !platform::fs::dirExists(folder)) {
        throw platform::Error("Compile history: cannot create the folder " + folder);
    }
    StoredLog log;
    log.name = std::move(name);
    const std::string target = folder + log.name;
    bool read = true;
    std::optional<std::int64_t> bytes;
    const bool written =
        platform::fs::writeFileAtomicFrom(target, [&](const platform::fs::PieceWriter& write) {
            std::int64_t packed = 0;
            // gzipPieces returns only the count of bytes taken in, so the compressed size is
            // summed here as each piece passes to the file.
            const platform::fs::PieceWriter counted = [&](std::string_view piece) {
                packed += static_cast<std::int64_t>(piece.size());
                return write(piece);
            };
            bytes = gzipPieces(
                [&](const PieceTaker& take) {
                    read = give(take);
                    return read;
                },
                counted, chunk);
            log.packedBytes = packed;
            return bytes.has_value();
        });
    if (!read)
        throw platform::Error("Compile history: cannot read the run's log");
    if (!written || !bytes)
        throw platform::Error("Compile history: cannot write " + target);
    log.bytes = *bytes;
    return log;
}

// Unpacks file into take as a log: what gunzipFile found, with no text yet.
std::optional<LogText> unpack(const std::string& file, std::int64_t cap, std::size_t chunk,
                              const PieceTaker& take) {
    const auto found = gunzipFile(file, cap, chunk, take);
    if (!found)
        return std::nullopt;
    LogText result;
    result.bytes = found->bytes;
    result.damaged = found->damaged;
    result.overCap = found->overCap;
    return result;
}

}  // namespace

// The name is two 64-bit draws, each zero-padded to 16 hex digits: a half of 0x1f prints as
// 000000000000001f, which keeps the length fixed. The generator is seeded once, on the first call,
// and shared by all callers, hence the mutex around the draws.
std::string newLogName() {
    static std::mutex mutex;
    static std::mt19937_64 random{[] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64{seed};
    }()};
    std::uint64_t halves[2];
    {
        const std::lock_guard lock(mutex);
        halves[0] = random();
        halves[1] = random();
    }
    std::array<char, 40> name{};
    std::snprintf(name.data(), name.size(), "%016llx%016llx",
                  static_cast<unsigned long long>(halves[0]),
                  static_cast<unsigned long long>(halves[1]));
    return std::string(name.data()) + ".log.gz";
}

StoredLog packLogFile(const std::string& source, const std::string& folder, std::size_t chunk) {
    if (!platform::fs::fileExists(source))
        return packLogText({}, folder, chunk);
    return packInto(
        folder,
        [&](const PieceTaker& take) { return platform::fs::readFileInChunks(source, chunk, take); },
        chunk, newLogName());
}

namespace {

// Gives packInto the text in slices of at most chunk bytes: 5 bytes with a chunk of 2 go as 2, 2
// and 1. A chunk of 0 counts as 1, since otherwise rest would never shrink and the loop would not
// end. Empty text gives no piece and still makes a complete gzip stream.
StoredLog packText(std::string_view text, const std::string& folder, std::size_t chunk,
                   std::string name) {
    return packInto(
        folder,
        [&](const PieceTaker& take) {
            for (std::string_view rest = text; !rest.empty();) {
                const std::size_t now = std::min(rest.size(), std::max<std::size_t>(chunk, 1));
                if (!take(rest.substr(0, now)))
                    return false;
                rest.remove_prefix(now);
            }
            return true;
        },
        chunk, std::move(name));
}

}  // namespace

StoredLog packLogText(std::string_view text, const std::string& folder, std::size_t chunk) {
    return packText(text, folder, chunk, newLogName());
}

StoredLog packMapText(std::string_view text, const std::string& folder) {
    std::string name = newLogName();
    // The 7 characters replaced are ".log.gz", the ending newLogName always appends; changing that
    // ending means changing this count too.
    name.replace(name.size() - 7, 7, ".map.gz");
    return packText(text, folder, kLogChunk, std::move(name));
}

// Reads mapText, so it has to be asked before the recorder clears that text.
bool keepsMapCopy(const Run& run) {
    return run.outcome == Outcome::Success && run.plan != Plan::CopyOnly && !run.mapText.empty();
}

std::optional<LogText> readLog(const std::string& file, std::int64_t keep, std::int64_t cap,
                               std::size_t chunk) {
    keep = std::max<std::int64_t>(keep, 0);
    const auto kept = static_cast<std::size_t>(std::min<std::int64_t>(keep, cap));
    // tail may grow to kept + slack before it is trimmed back to kept, because each erase at the
    // front moves the bytes that stay. With keep at 100 and a larger cap, slack is 65536, so
    // trimming starts above 65636 bytes.
    std::string tail;
    // What is beyond the last keep bytes goes now and then, not at every piece.
    const std::size_t slack = std::max<std::size_t>(kept, kGzipPiece);
    auto result = unpack(file, cap, chunk, [&](std::string_view piece) {
        tail.append(piece);
        if (tail.size() > kept + slack)
            tail.erase(0, tail.size() - kept);
        return true;
    });
    if (!result)
        return std::nullopt;
    if (tail.size() > kept)
        tail.erase(0, tail.size() - kept);
    if (static_cast<std::int64_t>(tail.size()) < result->bytes) {
        result->cut = true;
        // The part shown starts with a whole line.
        const auto end = tail.find('\n');
        if (end != std::string::npos && end + 1 < tail.size())
            tail.erase(0, end + 1);
    }
    result->text = std::move(tail);
    return result;
}

// A damaged or over-cap log still produces a target holding what was unpacked, with the flags
// telling the caller so.
std::optional<LogText> unpackLog(const std::string& file, const std::string& target,
                                 std::int64_t cap) {
    std::optional<LogText> result;
    bool writeFailed = false;
    const bool written =
        platform::fs::writeFileAtomicFrom(target, [&](const platform::fs::PieceWriter& write) {
            result = unpack(file, cap, kLogChunk, [&](std::string_view piece) {
                // gunzipFile still returns a result when its taker stops it, so a refused write
                // has to be remembered separately to make the whole write fail.
                writeFailed = !write(piece);
                return !writeFailed;
            });
            return result.has_value() && !writeFailed;
        });
    if (!written)
        return std::nullopt;
    return result;
}

}  // namespace vesk::history
