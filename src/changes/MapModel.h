#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A map as the comparison sees it: its entities in order, each with its keys
// and a hash of each of its brushes. Read with the bounded map reader.
namespace vesk::changes {

struct MapEntity {
    std::vector<std::pair<std::string, std::string>> keys;  // as written, in order
    // One hash per brush, of its tokens as written: two brushes hash alike
    // when their planes, textures and texture axes are spelt alike.
    std::vector<std::uint64_t> brushes;

    // The value of key (the last one written, as the tools read it); empty
    // when it has none.
    std::string value(std::string_view key) const;
    bool has(std::string_view key) const;
    std::string classname() const { return value("classname"); }
};

struct MapModel {
    std::vector<MapEntity> entities;
    std::string error;  // empty: read whole
};

MapModel scanMapModel(std::string_view text);
MapModel readMapModel(const std::string& path);

// The 64-bit FNV-1a hash of bytes, continuing from seed.
inline constexpr std::uint64_t kHashSeed = 14695981039346656037ULL;
std::uint64_t hashBytes(std::string_view bytes, std::uint64_t seed = kHashSeed);
// The hash of a whole file's bytes as 16 hex digits, as the history keeps it.
std::string hashText(std::string_view bytes);

}  // namespace vesk::changes
