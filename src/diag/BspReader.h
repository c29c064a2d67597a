#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The counts a compiled map (.bsp, version 30) holds: the header and its 15
// lumps. Only the header, the entity text and the few words the counts need
// are read; every offset and size is checked against the file's size first.
namespace vesk::diag {

inline constexpr std::int32_t kBspVersion = 30;

// The lumps in the order of the header.
enum class Lump {
    Entities,
    Planes,
    Textures,
    Vertexes,
    Visibility,
    Nodes,
    Texinfo,
    Faces,
    Lighting,
    Clipnodes,
    Leaves,
    MarkSurfaces,
    Edges,
    SurfEdges,
    Models,
};
inline constexpr std::size_t kLumpCount = 15;
inline constexpr std::size_t kBspHeaderSize = 4 + kLumpCount * 8;

// "planes", "mark-surfaces", ... as messages name them.
std::string_view lumpName(Lump lump);
// The size of one entry of a lump that holds a table; 1 for the lumps that
// hold bytes (entities, textures, visibility, lighting).
std::size_t entrySize(Lump lump);

struct BspCounts {
    std::array<std::uint64_t, kLumpCount> bytes{};    // each lump's size
    std::array<std::uint64_t, kLumpCount> entries{};  // bytes / entry size
    std::uint64_t entities = 0;                       // in the entity text
    std::uint64_t brushEntities = 0;                  // entities with a "model" "*n"
    std::uint64_t textures = 0;                       // the texture lump's count
    std::uint64_t worldFaces = 0;                     // the faces of model 0

    std::uint64_t count(Lump lump) const { return entries[static_cast<std::size_t>(lump)]; }
    std::uint64_t size(Lump lump) const { return bytes[static_cast<std::size_t>(lump)]; }
};

struct BspRead {
    BspCounts counts;
    std::string error;  // empty: read whole
};

// The largest entity text read; far above the largest any engine loads.
inline constexpr std::uint64_t kMaxEntityText = 64u << 20;

// Reads size bytes at offset into out; false when they cannot be read.
using BspSource = std::function<bool(std::uint64_t offset, std::size_t size, std::string& out)>;

// Reads a BSP of fileSize bytes through source. The error says what is wrong:
// "not a BSP file: ...", "version 29, not 30", "the planes lump ends past the
// end of the file ...".
BspRead readBsp(const BspSource& source, std::uint64_t fileSize);

// A whole BSP held in memory, for tests and fuzzing.
BspRead parseBsp(std::string_view bytes);

// Reads a .bsp file; the error also says when it cannot be opened.
BspRead readBspFile(const std::string& path);

// Counts the entities of an entity text, and those that carry a brush model
// ("model" "*3"). Quotes are honoured; the text may end in a zero byte.
void countEntities(std::string_view text, BspCounts& counts);

}  // namespace vesk::diag
