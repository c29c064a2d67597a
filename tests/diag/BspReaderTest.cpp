/*
 * Checks the BSP reader on a map built in memory, on the same bytes read from a file, on damaged
 * copies and on a compiled map. The small map has known counts, and the damaged copies come from
 * patching single header or lump words in its bytes, so an expected message can be traced to the
 * word that was changed.
 */
#include "diag/BspReader.h"

#include <gtest/gtest.h>

#include "BspBytes.h"
#include "TempDir.h"
#include "TestPaths.h"

namespace vesk::test {
namespace {

using diag::Lump;

// Overwrites the 32-bit word at byte at.
void patch32(std::string& bytes, std::size_t at, std::int32_t value) {
    std::string word;
    BspBytes::put32(word, value);
    // Replaces four bytes with four, so the length and the offsets of the other lumps stay valid.
    bytes.replace(at, 4, word);
}

// The header is a 4-byte version followed by an offset and a size, 4 bytes each, for every lump.
// Lump 0 thus has its offset at byte 4 and its size at 8, lump 1 its size at 16; the offset is
// always 4 bytes before the size.
std::size_t sizeField(Lump lump) {
    return 8 + static_cast<std::size_t>(lump) * 8;
}

// Where a lump starts, as the header says.
std::size_t offsetOf(const std::string& bytes, Lump lump) {
    std::uint32_t value = 0;
    // Puts the word together from its lowest byte up. The cast to unsigned char keeps a byte of
    // 0x80 or more from being sign-extended into the higher bits.
    for (std::size_t i = 0; i < 4; ++i)
        value |=
            static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[sizeField(lump) - 4 + i]))
            << (8 * i);
    return value;
}

// Planes, faces, edges and others get different counts, so that a reader taking a neighbouring
// lump's entry gives a wrong number.
BspBytes smallMap() {
    BspBytes bsp;
    bsp.lump(Lump::Entities) =
        "{\n\"classname\" \"worldspawn\"\n\"wad\" \"a{b}.wad\"\n}\n"
        "{\n\"classname\" \"func_door\"\n\"model\" \"*1\"\n\"model\" \"*1\"\n}\n"
        "{\n\"classname\" \"info_player_start\"\n\"target\" \"model\"\n}\n"
        "{\n\"model\" \"models/box.mdl\"\n}\n";
    // Added on its own because appending a string literal leaves out its terminating zero.
    bsp.lump(Lump::Entities) += '\0';
    bsp.entries(Lump::Planes, 7);
    bsp.entries(Lump::Vertexes, 11);
    bsp.entries(Lump::Nodes, 3);
    bsp.entries(Lump::Texinfo, 2);
    bsp.entries(Lump::Faces, 9);
    bsp.entries(Lump::Clipnodes, 5);
    bsp.entries(Lump::Leaves, 4);
    bsp.entries(Lump::MarkSurfaces, 6);
    bsp.entries(Lump::Edges, 13);
    bsp.entries(Lump::SurfEdges, 17);
    bsp.entries(Lump::Models, 2);
    // The face count follows nine floats (bounds and origin), four head nodes, the leaf count and
    // the first face: 36 + 16 + 4 + 4 = byte 60. With 9 faces in the lump, 8 here tells the
    // world's faces from the total.
    patch32(bsp.lump(Lump::Models), 9 * 4 + 4 * 4 + 4 + 4, 8);  // model 0: 8 faces
    // A count, three 4-byte offsets and 40 more bytes make 56, the size the texture messages below
    // quote.
    bsp.lump(Lump::Textures) = std::string(4 + 3 * 4 + 40, '\0');
    patch32(bsp.lump(Lump::Textures), 0, 3);
    bsp.lump(Lump::Lighting) = std::string(300, 'L');
    bsp.lump(Lump::Visibility) = std::string(33, 'V');
    return bsp;
}

TEST(BspReader, CountsEveryLumpOfAKnownMap) {
    const BspBytes bsp = smallMap();
    const diag::BspRead read = diag::parseBsp(bsp.bytes());
    ASSERT_EQ(read.error, "");
    const diag::BspCounts& c = read.counts;
    EXPECT_EQ(c.count(Lump::Planes), 7u);
    EXPECT_EQ(c.count(Lump::Vertexes), 11u);
    EXPECT_EQ(c.count(Lump::Nodes), 3u);
    EXPECT_EQ(c.count(Lump::Texinfo), 2u);
    EXPECT_EQ(c.count(Lump::Faces), 9u);
    EXPECT_EQ(c.count(Lump::Clipnodes), 5u);
    EXPECT_EQ(c.count(Lump::Leaves), 4u);
    EXPECT_EQ(c.count(Lump::MarkSurfaces), 6u);
    EXPECT_EQ(c.count(Lump::Edges), 13u);
    EXPECT_EQ(c.count(Lump::SurfEdges), 17u);
    EXPECT_EQ(c.count(Lump::Models), 2u);
    EXPECT_EQ(c.worldFaces, 8u);
    EXPECT_EQ(c.textures, 3u);
    EXPECT_EQ(c.size(Lump::Textures), 56u);
    EXPECT_EQ(c.size(Lump::Lighting), 300u);
    EXPECT_EQ(c.size(Lump::Visibility), 33u);
    // Braces inside a quoted value open no entity; a "model" value, not a
    // key, names no brush model, nor does a studio model; a repeated "model"
    // key still makes one brush entity.
    EXPECT_EQ(c.entities, 4u);
    EXPECT_EQ(c.brushEntities, 1u);
}

TEST(BspReader, ReadsTheSameFromAFileAsFromMemory) {
    const TempDir dir;
    const std::string bytes = smallMap().bytes();
    dir.write("small.bsp", bytes);
    const diag::BspRead file = diag::readBspFile(dir / "small.bsp");
    const diag::BspRead memory = diag::parseBsp(bytes);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.counts.entries, memory.counts.entries);
    EXPECT_EQ(file.counts.entities, memory.counts.entities);
    EXPECT_EQ(file.counts.textures, memory.counts.textures);
    EXPECT_EQ(file.counts.worldFaces, memory.counts.worldFaces);

    EXPECT_EQ(diag::readBspFile(dir / "missing.bsp").error, "the file cannot be opened");
    // A directory must give the same message as a missing file.
    EXPECT_EQ(diag::readBspFile(dir.path()).error, "the file cannot be opened");
}

TEST(BspReader, RefusesMalformedFilesWithAClearMessage) {
    const std::string good = smallMap().bytes();
    struct Case {
        const char* what;
        std::string bytes;
        std::string error;
    };
    // Each damaged copy starts from the good bytes, so one fault does not hide another.
    std::string version29 = good;
    patch32(version29, 0, 29);
    std::string negativeSize = good;
    patch32(negativeSize, sizeField(Lump::Faces), -20);
    std::string negativeOffset = good;
    patch32(negativeOffset, sizeField(Lump::Edges) - 4, -1);
    std::string pastTheEnd = good;
    // A size of 1048576 bytes reaches far past this small file; the expected end is the lump's
    // offset plus that number.
    patch32(pastTheEnd, sizeField(Lump::Lighting), 1 << 20);
    std::string wrapsAround = good;
    // 2147483647 + 2147483628 = 4294967275, which would be -21 in signed 32 bits and seem to lie
    // inside the file. The size is no multiple of 20 either, so the expected message also fixes
    // that the end is checked before the entry size.
    patch32(wrapsAround, sizeField(Lump::Planes) - 4, 0x7fffffff);
    patch32(wrapsAround, sizeField(Lump::Planes), 0x7fffffec);
    std::string partEntry = good;
    // One byte more than a 20-byte entry, still inside the file, so the bounds check passes and
    // the entry check has to answer.
    patch32(partEntry, sizeField(Lump::Planes), 21);
    std::string manyTextures = good;
    // The count is the lump's first word. A thousand textures would need 4000 bytes of offsets
    // alone.
    patch32(manyTextures, offsetOf(good, Lump::Textures), 1000);
    std::string negativeTextures = good;
    patch32(negativeTextures, offsetOf(good, Lump::Textures), -2);
    // The full header takes 4 + 15 * 8 = 124 bytes, so the 100-byte cut falls short of it.
    const Case cases[] = {
        {"empty", "", "not a BSP file: shorter than its header (0 bytes)"},
        {"cut header", good.substr(0, 100), "not a BSP file: shorter than its header (100 bytes)"},
        {"wrong version", version29, "version 29, not 30: not a Half-Life BSP file"},
        {"negative size", negativeSize, "the faces lump has a negative size (-20)"},
        {"negative offset", negativeOffset, "the edges lump has a negative offset (-1)"},
        {"lump past the end", pastTheEnd,
         "the lighting lump ends at byte " +
             std::to_string(offsetOf(good, Lump::Lighting) + (1 << 20)) +
             ", past the end of the file (" + std::to_string(good.size()) + " bytes)"},
        {"offset and size that overflow 32 bits", wrapsAround,
         "the planes lump ends at byte 4294967275, past the end of the file (" +
             std::to_string(good.size()) + " bytes)"},
        {"part of an entry", partEntry,
         "the planes lump holds 21 bytes, not a whole number of its 20-byte entries"},
        {"texture count past the lump", manyTextures,
         "the textures lump claims 1000 textures, more than its 56 bytes hold"},
        {"negative texture count", negativeTextures,
         "the textures lump claims -2 textures, more than its 56 bytes hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(diag::parseBsp(c.bytes).error, c.error);
    }
}

TEST(BspReader, ReadsTheBspTheCompileToolsWrote) {
    // boxroom.bsp: a sealed room with a light and a door (make-maps.py),
    // compiled by the SDHLT tools hlcsg, hlbsp and hlvis; the counts are
    // those of the chart the tools printed.
    const diag::BspRead read = diag::readBspFile(VESK_FIXTURES_DIR "/diag/boxroom.bsp");
    // Stops here on a read error, so that the counts below are not compared after a failed read.
    ASSERT_EQ(read.error, "");
    const diag::BspCounts& c = read.counts;
    EXPECT_EQ(c.count(Lump::Models), 2u);
    EXPECT_EQ(c.count(Lump::Planes), 39u);
    EXPECT_EQ(c.count(Lump::Vertexes), 60u);
    EXPECT_EQ(c.count(Lump::Nodes), 12u);
    EXPECT_EQ(c.count(Lump::Texinfo), 3u);
    EXPECT_EQ(c.count(Lump::Faces), 48u);
    EXPECT_EQ(c.count(Lump::Clipnodes), 36u);
    EXPECT_EQ(c.count(Lump::Leaves), 8u);
    EXPECT_EQ(c.count(Lump::MarkSurfaces), 48u);
    EXPECT_EQ(c.count(Lump::Edges), 105u);
    EXPECT_EQ(c.count(Lump::SurfEdges), 208u);
    EXPECT_EQ(c.textures, 1u);
    EXPECT_EQ(c.size(Lump::Entities), 287u);
    EXPECT_EQ(c.entities, 4u);
    EXPECT_EQ(c.brushEntities, 1u);
    // Of the 48 faces 42 belong to the world; the other six are the second model's.
    EXPECT_EQ(c.worldFaces, 42u);
    EXPECT_EQ(c.worldFaces, 42u);
}

}  // namespace
}  // namespace vesk::test
