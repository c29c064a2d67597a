// Reads any bytes as a BSP: no crash, and every count it gives is one the
// bytes can hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "diag/BspReader.h"
#include "diag/Limits.h"

namespace {

void check(bool condition) {
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesk::diag;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const BspRead read = parseBsp(bytes);
    if (!read.error.empty())
        return 0;
    for (std::size_t i = 0; i < kLumpCount; ++i) {
        check(read.counts.bytes[i] <= size);
        check(read.counts.entries[i] * entrySize(static_cast<Lump>(i)) == read.counts.bytes[i]);
    }
    check(read.counts.entities <= read.counts.size(Lump::Entities));
    check(read.counts.brushEntities <= read.counts.entities);
    check(read.counts.textures * 4 <= read.counts.size(Lump::Textures));
    check(limitRows(read.counts).size() == limitNames().size());
    return 0;
}
