#include "history/Gzip.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <climits>

#include "platform/FileSystem.h"

namespace vesk::history {

namespace {

// 15 + 16: a gzip stream rather than a bare zlib one.
constexpr int kGzipWindow = 15 + 16;

}  // namespace

std::optional<std::int64_t> gzipPieces(const PieceGiver& give, const PieceTaker& write,
                                       std::size_t chunk) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, kGzipWindow, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    // zlib counts what it is given in 32 bits.
    chunk = std::clamp<std::size_t>(chunk, 1, UINT_MAX);
    std::array<char, kGzipPiece> out{};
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

std::optional<Gunzipped> gunzipFile(const std::string& file, std::int64_t cap, std::size_t chunk,
                                    const PieceTaker& take) {
    z_stream z{};
    if (inflateInit2(&z, kGzipWindow) != Z_OK)
        return std::nullopt;
    std::array<char, kGzipPiece> out{};
    Gunzipped result;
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
                ended = true;  // anything after the stream is no part of it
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

}  // namespace vesk::history
