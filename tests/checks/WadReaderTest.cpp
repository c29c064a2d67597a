/*
 * Checks that the names in a WAD3 directory come back in order and in lower case, and that a
 * damaged file yields an error text and an empty name list. wadBytes builds a well-formed file in
 * memory, and the tests then cut it or overwrite four bytes of it. The bytes go straight to
 * parseWad, or through a temporary folder to readWadFile, and both must agree.
 */
#include <gtest/gtest.h>

#include "TempDir.h"
#include "WadBytes.h"
#include "checks/WadReader.h"

namespace vesk::test {
namespace {

using namespace checks;
using Names = std::vector<std::string>;

TEST(WadReader, ReadsTheLumpNamesInSmallLetters) {
    // A name of all 16 bytes has no zero byte to end it.
    const std::string bytes = wadBytes({"BRICK1", "{Blue", "SIXTEEN_LETTERS_", "", "!water"});
    const Names expected{"brick1", "{blue", "sixteen_letters_", "", "!water"};
    const WadDirectory parsed = parseWad(bytes);
    EXPECT_EQ(parsed.error, "");
    EXPECT_EQ(parsed.names, expected);

    TempDir tmp;
    tmp.write("a.wad", bytes);
    const WadDirectory read = readWadFile(tmp / "a.wad");
    EXPECT_EQ(read.error, "");
    EXPECT_EQ(read.names, expected);
    EXPECT_EQ(parseWad(wadBytes({})).names, Names{});
}

// A WAD cut anywhere is refused with a message: the directory sits at the
// end, so any cut loses part of it or of a lump it points to.
TEST(WadReader, ATruncatedWadIsRefusedWhereverItIsCut) {
    const std::string bytes = wadBytes({"one", "two", "three"});
    TempDir tmp;
    // The loop stops one byte short of the whole file, since the full size is valid. Size 0 covers
    // the empty file.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE(size);
        const WadDirectory parsed = parseWad(bytes.substr(0, size));
        EXPECT_EQ(parsed.error.substr(0, 10), "truncated:") << parsed.error;
        EXPECT_TRUE(parsed.names.empty());
        tmp.write("cut.wad", bytes.substr(0, size));
        EXPECT_EQ(readWadFile(tmp / "cut.wad").error, parsed.error);
    }
}

TEST(WadReader, AHostileHeaderOrDirectoryGivesAMessage) {
    const std::string good = wadBytes({"one"});
    // Overwrites one 32-bit field of the good file and leaves its length alone, so a case differs
    // from a valid WAD in a single number.
    const auto patched = [&](std::size_t at, std::uint32_t value) {
        std::string bytes = good;
        std::string field;
        putLittleEndian32(field, value);
        bytes.replace(at, 4, field);
        return bytes;
    };
    // The directory is one 32-byte entry at the end: 52 - 32 = 20. With a claimed count of 2 it
    // would end at 20 + 64 = 84, the number in the message below. An offset of 0xfffffff0 gives
    // 4294967280 + 32 = 4294967312, which no longer fits 32 bits, so the sum must be made in a
    // wider type.
    const std::size_t entry = good.size() - 32;
    const std::pair<std::string, std::string> cases[] = {
        {"WAD2" + good.substr(4), "not a WAD3 file"},
        {patched(4, 0xffffffffu), "the header claims 4294967295 lumps, more than 262144"},
        {patched(4, 2),
         "truncated: the directory ends at byte 84, past the end of the file (52 "
         "bytes)"},
        {patched(8, 0xfffffff0u), "truncated: the directory ends at byte 4294967312"},
        {patched(8, 4), "the directory overlaps the header"},
        {patched(entry, 0x7fffffffu), "truncated: lump 1 (one) ends past the end of the file"},
        {patched(entry + 4, 0xffffffffu), "truncated: lump 1 (one) ends past the end"},
    };
    for (const auto& [bytes, expected] : cases) {
        SCOPED_TRACE(expected);
        const WadDirectory parsed = parseWad(bytes);
        // Compares just the beginning, because some expected texts leave out the end of the
        // message.
        EXPECT_EQ(parsed.error.substr(0, expected.size()), expected) << parsed.error;
        EXPECT_TRUE(parsed.names.empty());
    }
}

TEST(WadReader, AFolderOrMissingFileIsNotAWad) {
    TempDir tmp;
    EXPECT_EQ(readWadFile(tmp.path()).error, "the file cannot be opened");
    EXPECT_EQ(readWadFile(tmp / "none.wad").error, "the file cannot be opened");
}

}  // namespace
}  // namespace vesk::test
