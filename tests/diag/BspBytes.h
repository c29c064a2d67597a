#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "diag/BspReader.h"

namespace vesk::test {

// A small BSP made in memory: each lump's bytes laid out after the header in
// order, so that a test knows every count.
struct BspBytes {
    std::int32_t version = diag::kBspVersion;
    std::array<std::string, diag::kLumpCount> lumps;

    std::string& lump(diag::Lump which) { return lumps[static_cast<std::size_t>(which)]; }

    static void put32(std::string& out, std::int32_t value) {
        const auto bits = static_cast<std::uint32_t>(value);
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((bits >> (8 * i)) & 0xff);
    }

    // A lump of count entries of its entry size, filled with zero bytes.
    void entries(diag::Lump which, std::size_t count) {
        lump(which).assign(count * diag::entrySize(which), '\0');
    }

    std::string bytes() const {
        std::string out;
        put32(out, version);
        std::size_t at = diag::kBspHeaderSize;
        for (const std::string& l : lumps) {
            put32(out, static_cast<std::int32_t>(at));
            put32(out, static_cast<std::int32_t>(l.size()));
            at += l.size();
        }
        for (const std::string& l : lumps)
            out += l;
        return out;
    }
};

}  // namespace vesk::test
