#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vesk::test {

inline void putLittleEndian32(std::string& bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A WAD3 file whose lumps are named names: each lump 8 bytes of content,
// then the directory at the end, as the texture tools write it.
inline std::string wadBytes(const std::vector<std::string>& names) {
    std::string lumps;
    std::string directory;
    for (const std::string& name : names) {
        putLittleEndian32(directory, static_cast<std::uint32_t>(12 + lumps.size()));
        putLittleEndian32(directory, 8);  // size on disk
        putLittleEndian32(directory, 8);  // size
        directory += '\x43';              // a mip texture
        directory += '\0';                // not compressed
        directory += std::string(2, '\0');
        std::string field = name.substr(0, 16);
        field.resize(16, '\0');
        directory += field;
        lumps += "mipdata!";
    }
    std::string bytes = "WAD3";
    putLittleEndian32(bytes, static_cast<std::uint32_t>(names.size()));
    putLittleEndian32(bytes, static_cast<std::uint32_t>(12 + lumps.size()));
    return bytes + lumps + directory;
}

}  // namespace vesk::test
