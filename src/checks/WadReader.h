#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The directory of a WAD3 texture file: the names of its lumps. Only the
// header and the directory are read, never the lumps, and every offset and
// size is checked against the file's size before anything is read or
// allocated.
namespace vesk::checks {

struct WadHeader {
    std::uint32_t lumps = 0;
    std::uint32_t directoryOffset = 0;
};

// The most lumps a WAD may list: far beyond any real texture file, and small
// enough that reading the directory stays a few megabytes.
inline constexpr std::uint32_t kMaxWadLumps = 1u << 18;
inline constexpr std::size_t kWadHeaderSize = 12;
inline constexpr std::size_t kWadEntrySize = 32;

// The outcome of reading a WAD: the lump names in small letters, or an error.
struct WadDirectory {
    std::vector<std::string> names;
    std::string error;  // empty: read whole
};

// Checks the 12-byte header against the file's size; the error says what is
// wrong ("not a WAD3 file", "truncated: ...").
std::string parseWadHeader(std::string_view header, std::uint64_t fileSize, WadHeader& out);

// Reads the directory entries (header.lumps entries of 32 bytes each), each
// checked to lie within the file.
WadDirectory parseWadDirectory(std::string_view directory, const WadHeader& header,
                               std::uint64_t fileSize);

// A whole WAD held in memory, for tests and fuzzing.
WadDirectory parseWad(std::string_view bytes);

// Reads the header and the directory of a WAD file.
WadDirectory readWadFile(const std::string& path);

}  // namespace vesk::checks
