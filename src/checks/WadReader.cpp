/*
 * Reads the lump names of a WAD3 file, either from memory or from disk. Both ways first pass the
 * header through parseWadHeader, which bounds the directory's place and length, and only then hand
 * the directory bytes to parseWadDirectory. That order is needed, because the directory's offset
 * and length are used without further checks. Errors come back as text, empty on success.
 */
#include "checks/WadReader.h"

#include "platform/RegularFile.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

// Needs four bytes from the given index. Bytes 00 01 00 00 give 256 on any machine; without the
// unsigned cast a byte such as FF could be sign-extended and fill the higher bits.
std::uint32_t littleEndian32(std::string_view bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return value;
}

}  // namespace

// The output is written before the later checks, so its values may be used only when the returned
// text is empty.
std::string parseWadHeader(std::string_view header, std::uint64_t fileSize, WadHeader& out) {
    if (header.size() < kWadHeaderSize || fileSize < kWadHeaderSize)
        return "truncated: shorter than a WAD header";
    if (header.substr(0, 4) != "WAD3")
        return "not a WAD3 file";
    out.lumps = littleEndian32(header, 4);
    out.directoryOffset = littleEndian32(header, 8);
    if (out.lumps > kMaxWadLumps)
        return "the header claims " + std::to_string(out.lumps) + " lumps, more than " +
               std::to_string(kMaxWadLumps);
    if (out.directoryOffset < kWadHeaderSize)
        return "the directory overlaps the header";
    // Computed in 64 bits, since an offset near 4 GiB plus the directory's length would wrap in
    // 32. Two lumps at offset 12 end at 12 + 2 * 32 = 76; a file of exactly 76 bytes passes.
    const std::uint64_t end =
        std::uint64_t{out.directoryOffset} + std::uint64_t{out.lumps} * kWadEntrySize;
    if (end > fileSize)
        return "truncated: the directory ends at byte " + std::to_string(end) +
               ", past the end of the file (" + std::to_string(fileSize) + " bytes)";
    return {};
}

WadDirectory parseWadDirectory(std::string_view directory, const WadHeader& header,
                               std::uint64_t fileSize) {
    WadDirectory result;
    // Extra bytes after the directory are allowed, as parseWad passes everything from the offset
    // on.
    if (directory.size() < std::size_t{header.lumps} * kWadEntrySize) {
        result.error = "truncated: the directory is incomplete";
        return result;
    }
    result.names.reserve(header.lumps);
    for (std::uint32_t i = 0; i < header.lumps; ++i) {
        const std::string_view entry =
            directory.substr(std::size_t{i} * kWadEntrySize, kWadEntrySize);
        const std::uint32_t offset = littleEndian32(entry, 0);
        const std::uint32_t size = littleEndian32(entry, 4);
        // The name: 16 bytes, ended by the first zero byte when there is one.
        std::string_view name = entry.substr(16, 16);
        // Without a zero byte the search gives npos, and the cut keeps all 16 bytes.
        name = name.substr(0, name.find('\0'));
        // Widened first: in 32 bits, offset FFFFFFF0 plus size 20 (hexadecimal) would wrap to 10
        // and pass.
        if (std::uint64_t{offset} + size > fileSize) {
            result.error = "truncated: lump " + std::to_string(i + 1) + " (" + std::string(name) +
                           ") ends past the end of the file";
            // A failed read gives no names at all, not those collected so far.
            result.names.clear();
            return result;
        }
        result.names.push_back(platform::lowerCase(name));
    }
    return result;
}

WadDirectory parseWad(std::string_view bytes) {
    WadHeader header;
    if (std::string error = parseWadHeader(bytes, bytes.size(), header); !error.empty())
        return {{}, error};
    // The header check has shown that the offset lies within the bytes; past their end, substr
    // would throw.
    return parseWadDirectory(bytes.substr(header.directoryOffset), header, bytes.size());
}

// The size is asked for once and serves both the header check and the lump checks, so both judge
// by the same number.
WadDirectory readWadFile(const std::string& path) {
    const platform::RegularFile file(path);
    if (!file.isOpen())
        return {{}, "the file cannot be opened"};
    const std::uint64_t fileSize = file.size();
    std::string header;
    if (!file.readAt(0, header, kWadHeaderSize))
        return {{}, "the file cannot be read"};
    WadHeader parsed;
    if (std::string error = parseWadHeader(header, fileSize, parsed); !error.empty())
        return {{}, error};
    // Bounded by the file's size and by kMaxWadLumps.
    std::string directory;
    if (!file.readAt(parsed.directoryOffset, directory, std::size_t{parsed.lumps} * kWadEntrySize))
        return {{}, "the file cannot be read"};
    return parseWadDirectory(directory, parsed, fileSize);
}

}  // namespace vesk::checks
