#pragma once

#include <cstdio>
#include <string>

namespace vesk::bench {

// The baseline of the readers' benchmarks: the whole file read once, in the
// 64 KB chunks the readers use. Returns the bytes read; 0 when it cannot be
// opened.
inline std::size_t readFileOnce(const std::string& path, std::string& buffer) {
    buffer.resize(64 * 1024);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return 0;
    std::size_t total = 0;
    while (const std::size_t got = std::fread(buffer.data(), 1, buffer.size(), file))
        total += got;
    std::fclose(file);
    return total;
}

}  // namespace vesk::bench
