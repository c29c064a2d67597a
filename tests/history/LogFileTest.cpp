#include "history/LogFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::history {
namespace {

using test::TempDir;

// Lines of a compile log, with bytes that are no text among them.
std::string logLines(std::size_t lines, unsigned seed) {
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t i = 0; i < lines; ++i) {
        text += "line " + std::to_string(i) + ": BuildTree " + std::to_string(random() % 1000);
        if (i % 97 == 0)
            text += std::string("\0\xff\r", 3);
        text += '\n';
    }
    return text;
}

std::string whole(const std::string& file) {
    const auto read = readLog(file, INT64_MAX, INT64_MAX);
    EXPECT_TRUE(read);
    if (!read)
        return {};
    EXPECT_FALSE(read->damaged);
    EXPECT_FALSE(read->cut);
    return read->text;
}

// Whatever the size of the pieces zlib is handed, every byte comes back, and
// the file is gzip.
TEST(LogFileTest, PacksEveryByteWhateverTheChunk) {
    TempDir tmp;
    const std::string folder = tmp.path() + "/history/";
    const std::string big = logLines(20'000, 1);
    for (const std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, kLogChunk}) {
        for (const std::string& text : {std::string{}, std::string{"one line, no end"}, big}) {
            if (chunk == 1 && text.size() > 100'000)
                continue;  // a byte at a time is slow and shows nothing more
            SCOPED_TRACE("chunk " + std::to_string(chunk) + ", " + std::to_string(text.size()) +
                         " bytes");
            tmp.write("vesk.log", text);
            for (const StoredLog& log :
                 {packLogFile(tmp / "vesk.log", folder, chunk), packLogText(text, folder, chunk)}) {
                const std::string packed = tmp.read("history/" + log.name);
                EXPECT_EQ(log.bytes, static_cast<std::int64_t>(text.size()));
                EXPECT_EQ(log.packedBytes, static_cast<std::int64_t>(packed.size()));
                ASSERT_GE(packed.size(), 2u);
                EXPECT_EQ(packed.substr(0, 2), "\x1f\x8b");
                EXPECT_EQ(whole(folder + log.name), text);
            }
        }
    }
    // A missing log is an empty one.
    EXPECT_EQ(whole(folder + packLogFile(tmp / "none.log", folder).name), "");
}

// A real log of some size through the default pieces, and its last part.
TEST(LogFileTest, PacksALargeLogInPiecesAndShowsItsLastPart) {
    TempDir tmp;
    const std::string text = logLines(1'500'000, 2);  // about 40 MB
    ASSERT_GT(text.size(), 3 * kLogChunk);
    tmp.write("vesk.log", text);
    const StoredLog log = packLogFile(tmp / "vesk.log", tmp.path() + "/");
    EXPECT_EQ(log.bytes, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(whole(tmp / log.name), text);

    const auto tail = readLog(tmp / log.name, 10'000, INT64_MAX);
    ASSERT_TRUE(tail);
    EXPECT_TRUE(tail->cut);
    EXPECT_FALSE(tail->damaged);
    EXPECT_EQ(tail->bytes, static_cast<std::int64_t>(text.size()));
    EXPECT_LE(tail->text.size(), 10'000u);
    EXPECT_GT(tail->text.size(), 9'000u);
    // The last part, from the start of a line.
    EXPECT_TRUE(text.ends_with(tail->text));
    EXPECT_EQ(text[text.size() - tail->text.size() - 1], '\n');
}

// A file cut short or spoiled gives what can be read and says it is
// damaged; one that is no gzip at all gives nothing more.
TEST(LogFileTest, ADamagedLogGivesWhatCanBeRead) {
    TempDir tmp;
    const std::string text = logLines(50'000, 3);
    const StoredLog log = packLogText(text, tmp.path() + "/");
    const std::string packed = tmp.read(log.name);
    std::string spoiled = packed;
    for (std::size_t i = packed.size() / 2; i < packed.size() / 2 + 64; ++i)
        spoiled[i] = static_cast<char>(~spoiled[i]);
    // What each gives: the log up to where it breaks, or, for bytes spoiled
    // in the middle, a part before them (what follows is garbage until zlib
    // notices).
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t intact;  // the log's first bytes that must come back
        bool upToTheBreak;   // and nothing but the log's own bytes
    };
    const std::vector<Case> cases = {
        {"cut in half", packed.substr(0, packed.size() / 2), text.size() / 4, true},
        {"without its length and checksum", packed.substr(0, packed.size() - 8), text.size(), true},
        {"spoiled in the middle", spoiled, 1000, false},
        {"no gzip", "plain text, not packed\n", 0, true},
        {"empty", "", 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tmp.write("bad.log.gz", c.bytes);
        const auto read = readLog(tmp / "bad.log.gz", INT64_MAX, INT64_MAX);
        ASSERT_TRUE(read);
        EXPECT_TRUE(read->damaged);
        EXPECT_FALSE(read->overCap);
        EXPECT_GE(read->text.size(), c.intact);
        EXPECT_EQ(read->text.substr(0, c.intact), text.substr(0, c.intact));
        if (c.upToTheBreak) {
            EXPECT_TRUE(text.starts_with(read->text));
        }
    }
    EXPECT_FALSE(readLog(tmp / "missing.log.gz", 100, 100));
}

// A small file that unpacks to far more than a log could be is read up to
// the cap, with bounded memory, and says so.
TEST(LogFileTest, ABombStopsAtTheCap) {
    TempDir tmp;
    // 256 MiB of zeros, packed from a sparse file: about 256 kB of gzip.
    const std::string zeros = tmp / "zeros";
    const int fd = ::open(zeros.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, 256LL << 20), 0);
    ::close(fd);
    const StoredLog bomb = packLogFile(zeros, tmp.path() + "/");
    ::unlink(zeros.c_str());
    EXPECT_LT(bomb.packedBytes, 1 << 20);

    constexpr std::int64_t kCap = 8 << 20;
    const auto read = readLog(tmp / bomb.name, 4096, kCap);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->overCap);
    EXPECT_FALSE(read->damaged);
    EXPECT_EQ(read->bytes, kCap);
    EXPECT_EQ(read->text, std::string(4096, '\0'));

    const auto unpacked = unpackLog(tmp / bomb.name, tmp / "out.log", kCap);
    ASSERT_TRUE(unpacked);
    EXPECT_TRUE(unpacked->overCap);
    EXPECT_EQ(tmp.read("out.log").size(), static_cast<std::size_t>(kCap));
}

TEST(LogFileTest, UnpacksIntoAFileForTheEditor) {
    TempDir tmp;
    const std::string text = logLines(30'000, 4);
    const StoredLog log = packLogText(text, tmp.path() + "/");
    const auto unpacked = unpackLog(tmp / log.name, tmp / "run.log", INT64_MAX);
    ASSERT_TRUE(unpacked);
    EXPECT_FALSE(unpacked->damaged);
    EXPECT_EQ(unpacked->bytes, static_cast<std::int64_t>(text.size()));
    EXPECT_EQ(tmp.read("run.log"), text);
    EXPECT_FALSE(unpackLog(tmp / "missing.log.gz", tmp / "other.log", INT64_MAX));
    EXPECT_FALSE(tmp.exists("other.log"));
}

}  // namespace
}  // namespace vesk::history
