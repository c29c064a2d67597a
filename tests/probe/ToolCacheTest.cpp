/*
 * Checks how probe results are stored on disk and when a stored result stops counting, so that a
 * program is probed again. The first two tests fill a cache from made-up entries or written ini
 * text and run no tool. The others put stub tools in a temporary folder and go round the same
 * circle: probesToRun names the programs without a matching entry, probeProgram runs them, and
 * store keeps the results. Then they alter a program or the saved file and ask again. An entry
 * matches only while the key read from the program on disk equals the stored key.
 */
#include "probe/ToolCache.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "FakeSession.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"
#include "probe/ToolCheck.h"

namespace vesk::probe {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Calls differ in path, size and usage only. The stamp counts nanoseconds and needs all 19 digits:
// read back through a double it would lose the last ones, and find would miss the entry.
Capabilities sample(const std::string& path, std::int64_t size, Usage usage) {
    Capabilities caps;
    caps.key = {path, size, 1'700'000'000'123'456'789, 4242, 1'700'000'001'000'000'000};
    caps.usage = usage;
    // Only an entry whose usage was read has options, and the others carry a detail instead. The
    // options use Listed, Accepted, Rejected and Undecided, so each of these must survive the trip
    // through the file.
    if (usage != Usage::Read)
        caps.detail = "exit 1";
    else
        caps.options = {{"-chart", Verdict::Listed},
                        {"-skyclip", Verdict::Accepted},
                        {"-estimate", Verdict::Rejected},
                        {"-v", Verdict::Rejected},
                        {"-threads", Verdict::Undecided}};
    return caps;
}

// A failed ASSERT_NE leaves this helper only, not the test that called it, so the caller goes on
// to its next entry after a missing one is reported by its path.
void expectSame(const Capabilities* got, const Capabilities& want) {
    ASSERT_NE(got, nullptr) << want.key.path;
    EXPECT_EQ(got->key, want.key);
    EXPECT_EQ(got->usage, want.usage);
    EXPECT_EQ(got->detail, want.detail);
    EXPECT_EQ(got->options, want.options);
}

TEST(CapabilityCache, ReadsBackWhatItWroteAndFindsOnlyTheExactKey) {
    TempDir dir;
    CapabilityCache cache;
    const Capabilities first = sample("/opt/tools/hlcsg", 1000, Usage::Read);
    // Blanks at both ends, an equals sign and a semicolon are what an ini reader could trim or
    // take as syntax. The path must come back exactly, or find fails.
    const Capabilities odd = sample(" /a folder/with = and ;/hlrad.exe ", 2000, Usage::Missing);
    const Capabilities stale = sample("/opt/tools/hlbsp", 10, Usage::TimedOut);
    const Capabilities fresh = sample("/opt/tools/hlbsp", 11, Usage::Crashed);
    for (const Capabilities& c : {first, odd, stale, fresh})
        cache.store(c);
    EXPECT_EQ(cache.entries().size(), 3u);  // the newer hlbsp replaced the older
    ASSERT_TRUE(cache.save(dir / kCacheFileName));

    CapabilityCache read;
    read.load(dir / kCacheFileName);
    EXPECT_EQ(read.entries().size(), 3u);
    expectSame(read.find(first.key), first);
    expectSame(read.find(odd.key), odd);
    expectSame(read.find(fresh.key), fresh);
    EXPECT_EQ(read.find(stale.key), nullptr);
    // Each pass copies the key and raises one field by 1, so a match that ignored any one of the
    // four numbers would show up here.
    for (std::int64_t ProgramKey::*part :
         {&ProgramKey::size, &ProgramKey::stamp, &ProgramKey::inode, &ProgramKey::change}) {
        ProgramKey touched = first.key;
        touched.*part += 1;
        EXPECT_EQ(read.find(touched), nullptr);
    }
}

TEST(CapabilityCache, ADamagedFileGivesOnlyItsWholeEntries) {
    TempDir dir;
    // The length 18 is given because the text starts with a zero byte; without it the string would
    // end there and be empty.
    dir.write("garbage.ini", std::string("\0\xff[Program1\nPath=\n", 18));
    // Program1 has a size that is no number and Program3 an unknown usage, so both are dropped.
    // Program2 stands between them and must still be read.
    dir.write("partial.ini",
              "[Program1]\nPath=/t/a\nSize=x\nStamp=1\nUsage=read\n"
              "[Program2]\nPath=/t/b\nSize=2\nStamp=3\nUsage=read\nRejected=-v -fast\n"
              "[Program3]\nPath=/t/c\nSize=2\nStamp=3\nUsage=sideways\n");
    CapabilityCache garbage;
    garbage.load(dir / "garbage.ini");
    garbage.load(dir / "missing.ini");
    EXPECT_TRUE(garbage.entries().empty());

    CapabilityCache partial;
    partial.load(dir / "partial.ini");
    ASSERT_EQ(partial.entries().size(), 1u);
    // Program2 has no inode or change time in the file. They read as 0, so the key to find ends in
    // two zeros.
    const Capabilities* b = partial.find({"/t/b", 2, 3, 0, 0});
    ASSERT_NE(b, nullptr);
    // The names come back sorted, not in the order of the file, which has -v first.
    EXPECT_EQ(b->rejected(), (std::vector<std::string>{"-fast", "-v"}));
}

// The stub stands in for all four tools; CSG and BSP exist, VIS and RAD not.
class ProbeJobs : public ::testing::Test {
protected:
    // The search path is a folder that does not exist, so tools installed on the machine cannot
    // turn up as hlvis or hlrad.
    std::vector<ProbeJob> jobs() const {
        return probesToRun(dir.path(), names, "/nonexistent", cache);
    }
    // Probes every job and keeps the results, as the window does.
    void probeAll() {
        for (const ProbeJob& job : jobs())
            cache.store(*probeProgram(job.program, job.key, job.offered, {}));
    }

    // The folder is declared before the tools because their initialisers install into it, and
    // members are built in this order.
    TempDir dir;
    core::ToolNames names{"hlcsg", "hlbsp", "hlvis", "hlrad"};
    std::string csg = test::installStubTool(dir.path(), "hlcsg");
    std::string bsp = test::installStubTool(dir.path(), "hlbsp");
    CapabilityCache cache;
    ScopedEnv env{{"VESK_STUB_USAGE", "-chart"}};
};

TEST_F(ProbeJobs, AProgramIsProbedOnceUntilItChanges) {
    const auto first = jobs();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].program.path, csg);
    EXPECT_EQ(first[1].program.path, bsp);
    probeAll();
    ASSERT_TRUE(cache.save(dir / kCacheFileName));
    const size_t runs = test::stubCalls(dir.path()).size();

    // The same programs, in a cache read back: nothing to probe, no run.
    cache = {};
    cache.load(dir / kCacheFileName);
    EXPECT_TRUE(jobs().empty());
    probeAll();
    EXPECT_EQ(test::stubCalls(dir.path()).size(), runs);

    // A program that changed size or stamp is probed again, alone.
    const std::string bytes = platform::fs::readFile(bsp).value() + "padding";
    // The longer content changes the size, so the stored key of hlbsp no longer matches, while the
    // entry of hlcsg stays good.
    ASSERT_TRUE(platform::fs::writeFileAtomic(bsp, bytes));
    const auto again = jobs();
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].program.path, bsp);
    probeAll();
    EXPECT_GT(test::stubCalls(dir.path()).size(), runs);
    EXPECT_TRUE(jobs().empty());
}

// Another program of the same size with the same stamp, put in place of
// the probed one or written over it, is probed again; so is a program whose
// entry an older cache file holds, keyed without its inode and change time.
TEST_F(ProbeJobs, AnotherFileWithTheSameSizeAndStampIsProbedAgain) {
    const struct {
        const char* name;
        std::function<bool(const std::string& path, const std::string& bytes)> change;
    } cases[] = {
        {"put in its place",
         [](const std::string& path, const std::string& bytes) {
             return platform::fs::writeFileAtomic(path, bytes);
         }},
        {"written over it",
         [](const std::string& path, const std::string& bytes) {
             // Without O_TRUNC the same file is overwritten from offset 0 and keeps its inode and
             // length. Once the stamp is set back below, only the change time can tell the two
             // contents apart.
             const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
             const bool written = fd >= 0 && ::pwrite(fd, bytes.data(), bytes.size(), 0) ==
                                                 static_cast<ssize_t>(bytes.size());
             // The close stands first so that it also runs after a failed write. After a failed
             // open, close(-1) fails and the case reports false.
             return ::close(fd) == 0 && written;
         }},
    };
    for (const auto& c : cases) {
        // Starting empty gives each case entries for the programs as they are now, including the
        // hlbsp that the case before altered.
        cache = {};
        probeAll();
        ASSERT_TRUE(jobs().empty()) << c.name;
        const ProgramKey before = programKey(bsp).value();
        std::string bytes = platform::fs::readFile(bsp).value();
        // Flipping the lowest bit of the last byte changes the content but not the length.
        bytes.back() = static_cast<char>(bytes.back() ^ 1);
        ASSERT_TRUE(c.change(bsp, bytes)) << c.name;
        // The access time is left alone, and the stamp is split into seconds and nanoseconds:
        // 1'700'000'000'123'456'789 gives 1'700'000'000 and 123'456'789.
        const timespec times[2] = {{0, UTIME_OMIT},
                                   {before.stamp / 1'000'000'000, before.stamp % 1'000'000'000}};
        ASSERT_EQ(::utimensat(AT_FDCWD, bsp.c_str(), times, 0), 0) << c.name;
        const ProgramKey after = programKey(bsp).value();
        // If size or stamp differed, the new probe below would say nothing about the inode and
        // change time.
        ASSERT_EQ(after.size, before.size) << c.name;
        ASSERT_EQ(after.stamp, before.stamp) << c.name;

        const auto again = jobs();
        ASSERT_EQ(again.size(), 1u) << c.name;
        EXPECT_EQ(again[0].program.path, bsp) << c.name;
    }

    // An older file's entries: read, and missed.
    cache = {};
    probeAll();
    ASSERT_TRUE(cache.save(dir / kCacheFileName));
    std::string text = platform::fs::readFile(dir / kCacheFileName).value();
    for (const char* key : {"Inode=", "Change="}) {
        // Erases from the key through its line end. With "Inode=42" at 100 the newline is at 108,
        // so 108 + 1 - 100 = 9 characters go. The search then starts over until no such line is
        // left.
        for (size_t at = text.find(key); at != std::string::npos; at = text.find(key))
            text.erase(at, text.find('\n', at) + 1 - at);
    }
    ASSERT_TRUE(platform::fs::writeFileAtomic(dir / kCacheFileName, text));
    cache = {};
    cache.load(dir / kCacheFileName);
    // Both entries load, but with 0 for the erased fields, which the keys of the files on disk do
    // not have. Hence two entries and still two jobs.
    EXPECT_EQ(cache.entries().size(), 2u);
    EXPECT_EQ(jobs().size(), 2u);
}

TEST_F(ProbeJobs, AProgramThatTwoToolsShareIsProbedOnceForTheOptionsOfBoth) {
    names = {"hlcsg", "hlcsg", "hlcsg", "hlcsg"};
    const auto shared = jobs();
    ASSERT_EQ(shared.size(), 1u);
    // Counts rather than searches, so a result of 1 shows both that the option is offered and that
    // merging the tools did not repeat it.
    const auto offers = [&](const std::string& name) {
        return std::count_if(shared[0].offered.begin(), shared[0].offered.end(),
                             [&](const OfferedOption& o) { return o.name == name; });
    };
    EXPECT_EQ(offers("-noclip"), 1);   // CSG only
    EXPECT_EQ(offers("-fast"), 1);     // VIS only
    EXPECT_EQ(offers("-ambient"), 1);  // RAD only
    EXPECT_EQ(offers("-threads"), 1);  // all four
}

}  // namespace
}  // namespace vesk::probe
