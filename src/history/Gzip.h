#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// A gzip stream (so that zcat reads it), packed and unpacked piece by piece:
// memory stays bounded, and no size overflows zlib's 32-bit counts, however
// long the data.
namespace vesk::history {

// Takes one piece of data; false stops the stream.
using PieceTaker = std::function<bool(std::string_view)>;
// Hands every piece of the data to the taker it is given; false when the
// data cannot be read or the taker refused a piece.
using PieceGiver = std::function<bool(const PieceTaker&)>;

// The most that one step of the stream hands on at once.
inline constexpr std::size_t kGzipPiece = std::size_t{64} * 1024;

// Compresses the pieces that give hands on into write, taking in at most
// chunk bytes per call of zlib. Returns the bytes taken in; none when the
// data could not be read, zlib failed or write refused a piece.
std::optional<std::int64_t> gzipPieces(const PieceGiver& give, const PieceTaker& write,
                                       std::size_t chunk);

// What unpacking a gzip file found.
struct Gunzipped {
    std::int64_t bytes = 0;  // how much was unpacked in all
    bool damaged = false;    // the file ends early or is no gzip
    bool overCap = false;    // it unpacks to more than the cap, and was not read further
};

// Unpacks file piece by piece into take, at most cap bytes; chunk is how
// much of the file is read at once. Anything after the end of the stream is
// not read. None when the file cannot be opened.
std::optional<Gunzipped> gunzipFile(const std::string& file, std::int64_t cap, std::size_t chunk,
                                    const PieceTaker& take);

}  // namespace vesk::history
