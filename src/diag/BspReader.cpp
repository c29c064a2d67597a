/*
 * Counts the contents of a compiled map through a read callback, so files and memory share one
 * parser. readBsp checks the header and the whole lump table, then makes small reads for the
 * texture count and world faces, and hands the entity text to countEntities. The first failure
 * ends the read with an error; counts gathered until then stay in the result, so callers must look
 * at the error before using them. parseBsp and readBspFile supply only the callback and the size.
 */
#include "diag/BspReader.h"

#include <cstdio>

#include "platform/RegularFile.h"

namespace vesk::diag {

namespace {

// Indexed by the Lump value, so the order must follow the enum; the same holds for kEntrySizes.
constexpr std::array<std::string_view, kLumpCount> kLumpNames{
    "entities", "planes",        "textures", "vertexes",      "visibility",
    "nodes",    "texinfo",       "faces",    "lighting",      "clipnodes",
    "leaves",   "mark-surfaces", "edges",    "surface edges", "models"};

// The sizes of dplane_t, dvertex_t, dnode_t, texinfo_t, dface_t, dclipnode_t,
// dleaf_t, the mark-surface's unsigned short, dedge_t, the surface edge's int
// and dmodel_t.
constexpr std::array<std::size_t, kLumpCount> kEntrySizes{1, 20, 1,  12, 1, 24, 40, 20,
                                                          1, 8,  28, 2,  4, 4,  64};

// Where model 0's face count sits in dmodel_t: after 9 floats, 4 head nodes,
// visleafs and firstface.
constexpr std::size_t kModelNumFaces = 9 * 4 + 4 * 4 + 4 + 4;

// Needs four bytes from at onward and checks no bounds. The cast through unsigned char stops a
// byte such as 0xFF from sign-extending over the higher ones. Bytes 1E 00 00 00 give 30 on any
// host.
std::int32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return static_cast<std::int32_t>(value);
}

std::string lumpText(Lump lump) {
    return "the " + std::string(lumpName(lump)) + " lump";
}

}  // namespace

std::string_view lumpName(Lump lump) {
    return kLumpNames[static_cast<std::size_t>(lump)];
}

std::size_t entrySize(Lump lump) {
    return kEntrySizes[static_cast<std::size_t>(lump)];
}

// Walks the text once, switching between key and value at each closing quote, and adds to counts
// without clearing them. Braces inside quotes are plain text, and a '{' inside an open entity
// starts no new one.
void countEntities(std::string_view text, BspCounts& counts) {
    // Pairs of quoted texts between braces; a key "model" whose value starts
    // with '*' names a brush model. An entity counts once, however many such
    // keys it repeats.
    bool inEntity = false;
    bool entityHasBrush = false;
    bool quoted = false;
    bool isKey = true;
    bool keyIsModel = false;
    std::string token;
    for (const char c : text) {
        if (c == '\0')
            break;
        if (quoted) {
            if (c != '"') {
                // Eight characters are enough to tell "model" from longer keys and to see a
                // leading '*', so the rest of a long value is dropped.
                if (token.size() < 8)
                    token += c;
                continue;
            }
            quoted = false;
            if (isKey) {
                keyIsModel = token == "model";
            } else if (keyIsModel && !token.empty() && token[0] == '*' && !entityHasBrush) {
                entityHasBrush = true;
                ++counts.brushEntities;
            }
            isKey = !isKey;
            continue;
        }
        if (c == '"' && inEntity) {
            quoted = true;
            token.clear();
        } else if (c == '{' && !inEntity) {
            inEntity = true;
            entityHasBrush = false;
            // Pairing restarts here, so a key left without a value in one entity cannot turn the
            // next one's keys into values.
            isKey = true;
            ++counts.entities;
        } else if (c == '}') {
            inEntity = false;
        }
    }
}

BspRead readBsp(const BspSource& source, std::uint64_t fileSize) {
    BspRead result;
    BspCounts& counts = result.counts;
    std::string header;
    if (fileSize < kBspHeaderSize || !source(0, kBspHeaderSize, header) ||
        header.size() < kBspHeaderSize) {
        result.error =
            "not a BSP file: shorter than its header (" + std::to_string(fileSize) + " bytes)";
        return result;
    }
    const std::int32_t version = littleEndian32(header, 0);
    if (version != kBspVersion) {
        result.error = "version " + std::to_string(version) + ", not " +
                       std::to_string(kBspVersion) + ": not a Half-Life BSP file";
        return result;
    }
    std::array<std::uint64_t, kLumpCount> offsets{};
    for (std::size_t i = 0; i < kLumpCount; ++i) {
        const auto lump = static_cast<Lump>(i);
        // Lump i has its offset at byte 4 + 8i and its size four bytes later; for Models, lump 14,
        // these are bytes 116 and 120.
        const std::int32_t offset = littleEndian32(header, 4 + i * 8);
        const std::int32_t size = littleEndian32(header, 8 + i * 8);
        // Must come before the unsigned conversions below, which would turn -1 into a huge number.
        // Two non-negative 32-bit values then cannot overflow the 64-bit sum.
        if (offset < 0 || size < 0) {
            result.error = lumpText(lump) + " has a negative " +
                           (offset < 0 ? "offset (" + std::to_string(offset) + ")"
                                       : "size (" + std::to_string(size) + ")");
            return result;
        }
        const std::uint64_t end = std::uint64_t(offset) + std::uint64_t(size);
        if (end > fileSize) {
            result.error = lumpText(lump) + " ends at byte " + std::to_string(end) +
                           ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
            return result;
        }
        // 40 bytes of planes make 2 entries of 20, while 50 bytes are refused. Lumps with entry
        // size 1 pass at any size.
        if (std::uint64_t(size) % entrySize(lump) != 0) {
            result.error = lumpText(lump) + " holds " + std::to_string(size) +
                           " bytes, not a whole number of its " + std::to_string(entrySize(lump)) +
                           "-byte entries";
            return result;
        }
        offsets[i] = std::uint64_t(offset);
        counts.bytes[i] = std::uint64_t(size);
        counts.entries[i] = std::uint64_t(size) / entrySize(lump);
    }

    const auto at = [&](Lump lump) { return offsets[static_cast<std::size_t>(lump)]; };
    std::string bytes;
    if (const std::uint64_t size = counts.size(Lump::Textures); size > 0) {
        if (size < 4 || !source(at(Lump::Textures), 4, bytes) || bytes.size() < 4) {
            result.error = lumpText(Lump::Textures) + " is too short for its count";
            return result;
        }
        const std::int32_t textures = littleEndian32(bytes, 0);
        // Each texture needs a four-byte word after the count, so 12 bytes hold at most 2.
        // Widening before the multiplication avoids overflow.
        if (textures < 0 || 4 + std::uint64_t(textures) * 4 > size) {
            result.error = lumpText(Lump::Textures) + " claims " + std::to_string(textures) +
                           " textures, more than its " + std::to_string(size) + " bytes hold";
            return result;
        }
        counts.textures = std::uint64_t(textures);
    }
    if (counts.count(Lump::Models) > 0) {
        // The table check above proves at least one whole 64-byte entry, so the four bytes at 60
        // lie inside the lump.
        if (!source(at(Lump::Models) + kModelNumFaces, 4, bytes) || bytes.size() < 4) {
            result.error = lumpText(Lump::Models) + " cannot be read";
            return result;
        }
        const std::int32_t faces = littleEndian32(bytes, 0);
        // A negative face count is taken as 0 and does not fail the read.
        counts.worldFaces = faces < 0 ? 0 : std::uint64_t(faces);
    }
    if (const std::uint64_t size = counts.size(Lump::Entities); size > 0) {
        // Tested before the read, so the source is never asked to fill a buffer above the limit.
        if (size > kMaxEntityText) {
            result.error = lumpText(Lump::Entities) + " holds " + std::to_string(size) +
                           " bytes, more than " + std::to_string(kMaxEntityText) + " read";
            return result;
        }
        if (!source(at(Lump::Entities), static_cast<std::size_t>(size), bytes) ||
            bytes.size() < size) {
            result.error = lumpText(Lump::Entities) + " cannot be read";
            return result;
        }
        countEntities(bytes, counts);
    }
    return result;
}

BspRead parseBsp(std::string_view bytes) {
    const BspSource source = [bytes](std::uint64_t offset, std::size_t size, std::string& out) {
        // Comparing size with what is left after offset avoids the wrap that offset + size could
        // have.
        if (offset > bytes.size() || size > bytes.size() - offset)
            return false;
        out.assign(bytes.substr(static_cast<std::size_t>(offset), size));
        return true;
    };
    return readBsp(source, bytes.size());
}

BspRead readBspFile(const std::string& path) {
    const platform::RegularFile opened(path);
    if (!opened.isOpen())
        return {{}, "the file cannot be opened"};
    const BspSource source = [&opened](std::uint64_t offset, std::size_t size, std::string& out) {
        // A short read counts as a failure, so readBsp gets either every byte it asked for or
        // false.
        return opened.readAt(offset, out, size) && out.size() == size;
    };
    return readBsp(source, opened.size());
}

}  // namespace vesk::diag
