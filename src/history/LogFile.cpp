#include "history/LogFile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <functional>
#include <mutex>
#include <random>

#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::history {

namespace {

// 15 + 16: a gzip stream rather than a bare zlib one.
constexpr int kGzipWindow = 15 + 16;
constexpr std::size_t kOutput = std::size_t{64} * 1024;

using Take = std::function<bool(std::string_view)>;

// Compresses the pieces that give hands it into write; returns the bytes
// taken in, or none when zlib or a write failed.
std::optional<std::int64_t> pack(const std::function<bool(const Take&)>& give,
                                 const platform::fs::PieceWriter& write, std::size_t chunk) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // zlib counts what it is given in 32 bits.
    chunk = std::clamp<std::size_t>(chunk, 1, UINT_MAX);
    std::array<char, kOutput> out{};
    std::int64_t bytes = 0;
    // Hands data to zlib, at most chunk bytes per call, and writes what comes out.
    const auto feed = [&](std::string_view data, int flush) {
        do {
            const std::size_t now = std::min(data.size(), chunk);
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(now);
            data.remove_prefix(now);
            const int last = data.empty() ? flush : Z_NO_FLUSH;
            int rc = Z_OK;
            do {
                z.next_out = reinterpret_cast<Bytef*>(out.data());
                z.avail_out = static_cast<uInt>(out.size());
                rc = deflate(&z, last);
                if (rc == Z_STREAM_ERROR)
                    return false;
                const std::size_t made = out.size() - z.avail_out;
                if (made > 0 && !write(std::string_view(out.data(), made)))
                    return false;
            } while (z.avail_out == 0 || (last == Z_FINISH && rc != Z_STREAM_END));
        } while (!data.empty());
        return true;
    };
    const bool packed = give([&](std::string_view piece) {
                            bytes += static_cast<std::int64_t>(piece.size());
                            return piece.empty() || feed(piece, Z_NO_FLUSH);
                        }) &&
                        feed({}, Z_FINISH);
    deflateEnd(&z);
    if (!packed)
        return std::nullopt;
    return bytes;
}

StoredLog packInto(const std::string& folder, const std::function<bool(const Take&)>& give,
                   std::size_t chunk, std::string name) {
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
            const platform::fs::PieceWriter counted = [&](std::string_view piece) {
                packed += static_cast<std::int64_t>(piece.size());
                return write(piece);
            };
            bytes = pack(
                [&](const Take& take) {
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

// Unpacks file piece by piece into take, at most cap bytes; chunk is how
// much of the file is read at once. None when the file cannot be opened.
std::optional<LogText> unpack(const std::string& file, std::int64_t cap, std::size_t chunk,
                              const Take& take) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK)
        return std::nullopt;
    std::array<char, kOutput> out{};
    LogText result;
    bool input = false;    // some of the file was read
    bool stopped = false;  // the reading stopped on purpose
    bool ended = false;    // the stream ended as it should
    const bool read = platform::fs::readFileInChunks(file, chunk, [&](std::string_view piece) {
        input = true;
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
        z.avail_in = static_cast<uInt>(piece.size());
        for (;;) {
            z.next_out = reinterpret_cast<Bytef*>(out.data());
            z.avail_out = static_cast<uInt>(out.size());
            const int rc = inflate(&z, Z_NO_FLUSH);
            auto made = static_cast<std::int64_t>(out.size() - z.avail_out);
            if (made > cap - result.bytes) {
                made = cap - result.bytes;
                result.overCap = true;
            }
            result.bytes += made;
            if ((made > 0 && !take(std::string_view(out.data(), static_cast<size_t>(made)))) ||
                result.overCap) {
                stopped = true;
                return false;
            }
            if (rc == Z_STREAM_END) {
                ended = true;  // anything after the stream is no part of the log
                stopped = true;
                return false;
            }
            if (rc != Z_OK && rc != Z_BUF_ERROR) {
                stopped = true;  // no gzip, or damaged: the rest is not read
                return false;
            }
            if (z.avail_in == 0 && z.avail_out != 0)
                return true;  // this piece is used up
        }
    });
    inflateEnd(&z);
    if (!read && !stopped && !input)
        return std::nullopt;
    result.damaged = !ended && !result.overCap;
    return result;
}

}  // namespace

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
        [&](const Take& take) { return platform::fs::readFileInChunks(source, chunk, take); },
        chunk, newLogName());
}

namespace {

StoredLog packText(std::string_view text, const std::string& folder, std::size_t chunk,
                   std::string name) {
    return packInto(
        folder,
        [&](const Take& take) {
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
    name.replace(name.size() - 7, 7, ".map.gz");
    return packText(text, folder, kLogChunk, std::move(name));
}

bool keepsMapCopy(const Run& run) {
    return run.outcome == Outcome::Success && run.plan != Plan::CopyOnly && !run.mapText.empty();
}

std::optional<LogText> readLog(const std::string& file, std::int64_t keep, std::int64_t cap,
                               std::size_t chunk) {
    keep = std::max<std::int64_t>(keep, 0);
    const auto kept = static_cast<std::size_t>(std::min<std::int64_t>(keep, cap));
    std::string tail;
    // What is beyond the last keep bytes goes now and then, not at every piece.
    const std::size_t slack = std::max<std::size_t>(kept, kOutput);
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

std::optional<LogText> unpackLog(const std::string& file, const std::string& target,
                                 std::int64_t cap) {
    std::optional<LogText> result;
    bool writeFailed = false;
    const bool written =
        platform::fs::writeFileAtomicFrom(target, [&](const platform::fs::PieceWriter& write) {
            result = unpack(file, cap, kLogChunk, [&](std::string_view piece) {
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
