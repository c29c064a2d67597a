/*
 * Packs text through gzipPieces and reads it back with gunzipFile, with both ends of the packer
 * played by callbacks that pass pieces on and may refuse them. A refusal or a file that is not
 * there has to come out as an empty result, not as a short one.
 */
#include "history/Gzip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TempDir.h"

namespace vesk::history {
namespace {

using test::TempDir;

// Hands text on in pieces of the given size.
PieceGiver giving(const std::string& text, std::size_t piece) {
    // Captures the text by copy, so the giver stays valid after the caller's string has gone.
    // Empty text gives no piece at all and still succeeds.
    return [text, piece](const PieceTaker& take) {
        for (std::size_t at = 0; at < text.size(); at += piece) {
            if (!take(std::string_view(text).substr(at, piece)))
                return false;
        }
        return true;
    };
}

std::optional<std::string> packed(const PieceGiver& give, std::size_t chunk) {
    std::string out;
    const auto bytes = gzipPieces(
        give,
        [&](std::string_view piece) {
            out.append(piece);
            return true;
        },
        chunk);
    if (!bytes)
        return std::nullopt;
    return out;
}

// Whatever the pieces, the file unpacks to the bytes packed, and the bytes
// after the stream are no part of it.
TEST(GzipTest, UnpacksWhatWasPackedAndStopsAtTheStreamsEnd) {
    TempDir tmp;
    std::string text;
    for (int i = 0; i < 30'000; ++i)
        text += "line " + std::to_string(i * 7919 % 10007) +
                (i % 101 == 0 ? std::string("\0\xff\n", 3) : "\n");
    for (const std::string& data : {std::string{}, std::string("x"), text}) {
        // A tiny chunk and one just above kGzipPiece: the result must not depend on how the bytes
        // are split.
        for (const std::size_t chunk : {std::size_t{3}, kGzipPiece + 1}) {
            SCOPED_TRACE(std::to_string(data.size()) + " bytes, chunk " + std::to_string(chunk));
            const auto gz = packed(giving(data, 1000), chunk);
            ASSERT_TRUE(gz);
            EXPECT_EQ(gz->substr(0, 2), "\x1f\x8b");
            // Unless the end is found in the stream itself, the 14 extra bytes would show up in
            // back or mark the file as damaged.
            tmp.write("data.gz", *gz + "trailing bytes");
            std::string back;
            const auto found =
                gunzipFile(tmp / "data.gz", INT64_MAX, chunk, [&](std::string_view p) {
                    back.append(p);
                    return true;
                });
            ASSERT_TRUE(found);
            EXPECT_EQ(back, data);
            EXPECT_EQ(found->bytes, static_cast<std::int64_t>(data.size()));
            EXPECT_FALSE(found->damaged);
            EXPECT_FALSE(found->overCap);
        }
    }
}

TEST(GzipTest, ARefusalOnEitherSideGivesNothing) {
    // Here the giver refuses before giving anything; below, the taker refuses the first packed
    // piece.
    EXPECT_FALSE(packed([](const PieceTaker&) { return false; }, 64));
    const auto refused = gzipPieces(
        giving(std::string(1000, 'a'), 10), [](std::string_view) { return false; }, 64);
    EXPECT_FALSE(refused);
    TempDir tmp;
    EXPECT_FALSE(
        gunzipFile(tmp / "missing.gz", INT64_MAX, 64, [](std::string_view) { return true; }));
}

}  // namespace
}  // namespace vesk::history
