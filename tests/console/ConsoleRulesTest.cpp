/*
 * Checks how the raw output of the compile tools is turned into terminal-like lines, line kinds,
 * progress and leak reports, and how run marks and run events travel in a byte stream. The stream
 * classes are fed chunks that may be cut anywhere and keep their state between calls, handing
 * results to a sink or a callback. Text still held after the last chunk comes out only through a
 * closing flush or release, or, for events, a line feed. The other rules work on a single line or
 * argument list, apart from the leak file check, which compares file stamps taken before and after
 * a tool.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "TempDir.h"
#include "console/Output.h"
#include "console/RunEvents.h"
#include "console/RunMarks.h"
#include "console/Steps.h"

namespace vesk::console {
namespace {

// Copies each ended line into a string of its own, because the view passed in need not stay valid
// after the call.
struct Lines : LineAssembler::Sink {
    void lineEnded(std::string_view line) override { ended.emplace_back(line); }
    std::vector<std::string> ended;
};

TEST(LineAssemblerTest, ShowsLinesAsATerminalWould) {
    // A carriage return or backspace moves the writing position and erases nothing. In "0...1...2"
    // followed by "\rdone", the four letters replace "0..." and "1...2" stays. For the same reason
    // the return in "dos\r\n" costs no text. The colour sequence cut between two chunks shows that
    // a half-read sequence is remembered from one feed to the next.
    const struct {
        std::vector<std::string> chunks;
        std::vector<std::string> ended;
        std::string current;
    } cases[] = {
        {{"one\ntwo\n"}, {"one", "two"}, ""},
        {{"dos\r\nline\r\n"}, {"dos", "line"}, ""},
        // A progress line redraws itself: only its last state is kept.
        {{"\r10%", "\r20%", "\r30%\n"}, {"30%"}, ""},
        {{"0...1", "...2", "\rdone\n"}, {"done1...2"}, ""},  // overwrites, does not clear
        {{"abc\b\bX\n"}, {"aXc"}, ""},
        {{"abc\rXYZW", "V\n"}, {"XYZWV"}, ""},  // overwrites, then writes past the end
        {{"\x1b[1;3", "1mred\x1b[0m text\n"}, {"red text"}, ""},
        {{"\x1b]0;title\atext"}, {}, "text"},
        {{"partial"}, {}, "partial"},
        // A sequence that is never ended does not take the line feed with it.
        {{"text\x1b]0;never ended\nmore\n"}, {"text", "more"}, ""},
        {{"a\x1b[12", "\nb\n"}, {"a", "b"}, ""},
        {{"\n\n"}, {"", ""}, ""},
    };
    for (const auto& c : cases) {
        Lines sink;
        LineAssembler lines(sink);
        for (const std::string& chunk : c.chunks)
            lines.feed(chunk);
        EXPECT_EQ(sink.ended, c.ended) << c.chunks.front();
        EXPECT_EQ(lines.current(), c.current) << c.chunks.front();
    }
}

TEST(LineAssemblerTest, AnEndlessLineKeepsItsStartAndItsLength) {
    const size_t max = LineAssembler::kMaxLineBytes;
    const std::string start(max, 'x');
    // The byte count is the length the line reached, not the number of bytes fed. After max bytes
    // and "ab" the line is max + 2 long; "\rZ" then changes its first byte and leaves the count
    // alone. In the last case max bytes are overwritten and 5 more follow, which gives max + 5.
    const struct {
        std::vector<std::string> chunks;
        std::string ended;
    } cases[] = {
        {{start, "\n"}, start},  // exactly at the limit: whole
        {{start, "yz\n"}, start + "\u2026 (" + std::to_string(max + 2) + " bytes)"},
        {{start, std::string(3 * max, 'y'), "\n"},
         start + "\u2026 (" + std::to_string(4 * max) + " bytes)"},
        // Back over its start, then on past the limit a byte at a time.
        {{start, "ab", "\rZ\n"},
         "Z" + start.substr(1) + "\u2026 (" + std::to_string(max + 2) + " bytes)"},
        {{start, "\r", std::string(max + 5, 'y'), "\n"},
         std::string(max, 'y') + "\u2026 (" + std::to_string(max + 5) + " bytes)"},
    };
    for (const auto& c : cases) {
        Lines sink;
        LineAssembler lines(sink);
        for (const std::string& chunk : c.chunks) {
            lines.feed(chunk);
            // Checked after each chunk, not just at the end, since the limit is there to bound
            // what is kept while a line is still growing.
            EXPECT_LE(lines.current().size(), max);
        }
        ASSERT_EQ(sink.ended.size(), 1U);
        EXPECT_EQ(sink.ended[0], c.ended);
    }
}

// The first flush ends "last" and empties the line, so the second has nothing to hand on. A line
// feed differs: it ends an empty line too.
TEST(LineAssemblerTest, FlushEndsTheLastLineOnlyWhenItHoldsText) {
    Lines sink;
    LineAssembler lines(sink);
    lines.feed("done\nlast");
    lines.flush();
    lines.flush();
    EXPECT_EQ(sink.ended, (std::vector<std::string>{"done", "last"}));
}

// What the mark filter hands on: output bytes as they are, marks as "<E>"
// and "<Z>".
struct Marked : RunMarkFilter::Sink {
    void runOutput(std::string_view bytes) override { text.append(bytes); }
    void runMark(RunMark mark) override { text += mark == RunMark::Event ? "<E>" : "<Z>"; }
    std::string text;
};

TEST(RunMarksTest, MarksAreTakenOutWhereverTheChunksSplitThem) {
    // The output carries an escape sequence of its own, which has to pass through untouched
    // although it begins with the same byte as the event mark.
    const std::string output = "Entity info_player_start @ (-368,-176, 36)\n\x1b[0m";
    const std::string whole = std::string{kEventMark} + output + std::string{kEventMark} +
                              "tail\x1b" + std::string{kEndMark};
    // Runs from 0 up to and including the full size, so that an empty first chunk and an empty
    // second chunk are covered as well as each cut inside a mark.
    for (size_t split = 0; split <= whole.size(); ++split) {
        RunMarkFilter filter;
        Marked sink;
        filter.feed(std::string_view{whole}.substr(0, split), sink);
        filter.feed(std::string_view{whole}.substr(split), sink);
        filter.release(sink);
        EXPECT_EQ(sink.text, "<E>" + output + "<E>tail\x1b<Z>") << split;
    }
}

TEST(RunMarksTest, WhatOnlyLooksLikeAMarkIsOutput) {
    // The beginning of a real mark. The filter cannot tell yet whether the rest will follow, so it
    // has to hold these bytes back and give them out in order once the next byte does not fit.
    // With part, part, "y", the first byte of the second part breaks the first match and begins a
    // new one, which "y" then breaks.
    const std::string part{kEventMark.substr(0, 5)};
    const struct {
        std::vector<std::string> chunks;
        std::string out;  // with what is released at the end
    } cases[] = {
        {{part + "x"}, part + "x"},
        {{part, part, "y"}, part + part + "y"},
        {{"a" + part}, "a" + part},  // held back, then released
        {{"\x1b]0;title\a", "\x1b]7700;Q\a"}, "\x1b]0;title\a\x1b]7700;Q\a"},
        {{"\x1b\x1b]7700;E\a"}, "\x1b<E>"},
    };
    for (const auto& c : cases) {
        RunMarkFilter filter;
        Marked sink;
        for (const std::string& chunk : c.chunks)
            filter.feed(chunk, sink);
        filter.release(sink);
        EXPECT_EQ(sink.text, c.out);
    }
}

TEST(OutputRulesTest, WarningsAndErrorsAreTheirOwnKind) {
    // The word counts only at the start of the message and directly before a colon, in any case,
    // so the summary "0 errors, 0 warnings" is not shown as an error. A counter may come first
    // only if it is complete: "12 / " lacks its second number, "(50% " its closing bracket and "5
    // " its slash.
    const struct {
        const char* line;
        LineKind kind;
    } cases[] = {
        {"Warning: texture not found", LineKind::Warning},
        {"  WARNING: odd brush", LineKind::Warning},
        {"*** Error: leak", LineKind::Error},
        {"Error: === LEAK in hull 0 ===", LineKind::Error},
        {"error:", LineKind::Error},
        {"0 errors, 0 warnings", LineKind::Plain},
        {"Errors: none", LineKind::Plain},
        {"", LineKind::Plain},
        // After the counter the tools print before a message on its line.
        {"1234 / 1742Warning: texture axis", LineKind::Warning},
        {"     0 /     2Warning: Entity 0, Brush 0: Malformed", LineKind::Warning},
        {"2319 / 3182Error: leak", LineKind::Error},
        {"     1 /     2  (50%: est. time to completion <1 sec)   Warning: x", LineKind::Warning},
        {"12 / 40 brushes done", LineKind::Plain},
        {"12 / Warning: x", LineKind::Plain},
        {"1 / 2 (50% Warning: x", LineKind::Plain},
        {"5 Warning: x", LineKind::Plain},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lineKind(c.line), c.kind) << c.line;
}

TEST(OutputRulesTest, ProgressComesFromPercentagesAndDottedCounts) {
    // The last value on the line wins, so "10%...20%...30%" gives 30. A dotted count runs from 0
    // to 10 and each step is worth ten percent: "0...1...2...3" gives 30. Percentages above 100
    // are no progress, and "0..." gives 0, which is not the same as no value.
    const struct {
        const char* line;
        std::optional<int> progress;
    } cases[] = {
        {"40%", 40},
        {"[RadWorld] 10%...20%...30%", 30},
        {"100%", 100},
        {"0...1...2...3", 30},
        {"BuildTree: 0...1...2...3...4...5...6...7...8...9...10 (0.5 seconds)", 100},
        {"0...", 0},
        {"1...2...3", std::nullopt},  // a count starts at 0
        {"10...3", std::nullopt},     // 10... is no start
        {"Reading 3 files...", std::nullopt},
        {"1234%", std::nullopt},
        {"250% of normal", std::nullopt},
        {"no progress here", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(progressOf(c.line), c.progress) << c.line;
}

TEST(LeakRulesTest, LeakLinesAndThePlaceTheyName) {
    // LEAK has to stand as a whole word in capitals; LEAKS, CHECKLEAK and "no leak" are turned
    // down.
    EXPECT_TRUE(isLeakLine("LEAK LEAK LEAK"));
    EXPECT_TRUE(isLeakLine("Error: === LEAK in hull 0 ==="));
    EXPECT_FALSE(isLeakLine("LEAKS: none"));
    EXPECT_FALSE(isLeakLine("no leak"));
    EXPECT_FALSE(isLeakLine("CHECKLEAK"));

    const auto place = leakPlaceOf("Entity info_player_start @ (-368,-176, 36)");
    // Stops the test here when no place was found, since the next lines read through the optional.
    ASSERT_TRUE(place);
    EXPECT_EQ(place->entity, "info_player_start");
    EXPECT_EQ(place->position, "(-368,-176, 36)");
    EXPECT_FALSE(leakPlaceOf("Entity @ (1 2 3)"));
    EXPECT_FALSE(leakPlaceOf("Entity light without a position"));
    EXPECT_FALSE(leakPlaceOf("Entities: 12 (4 lights)"));
}

TEST(LeakRulesTest, OnlyFilesTheToolWroteCount) {
    test::TempDir tmp;
    const std::string stem = tmp / "castle";
    tmp.write("castle.err", "from an earlier run");
    tmp.write("castle.lin", "from an earlier run");
    // Access and modification time, set far in the past. Without this a rewrite moments later
    // could get the same time stamp and pass for an untouched file.
    const timespec old[2] = {{1'000'000, 0}, {1'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, (stem + ".err").c_str(), old, 0), 0);
    ASSERT_EQ(::utimensat(AT_FDCWD, (stem + ".lin").c_str(), old, 0), 0);
    const LeakStamps before = leakStamps(stem);
    // An earlier run's files, left as they were, are no leak of this one.
    EXPECT_TRUE(leakFilesWritten(stem, before).empty());

    tmp.write("castle.pts", "written by the tool");
    // Rewriting a file that was already there counts just as creating one does. castle.err is left
    // alone and so must not be reported.
    tmp.write("castle.lin", "written by the tool");
    EXPECT_EQ(leakFilesWritten(stem, before),
              (std::vector<std::string>{stem + ".pts", stem + ".lin"}));
    // The next tool starts from what this one left.
    EXPECT_TRUE(leakFilesWritten(stem, leakStamps(stem)).empty());
    EXPECT_TRUE(leakFilesWritten("", before).empty());
}

TEST(StepRulesTest, TheMapAToolWorksOnAndPointFiles) {
    // The first argument is the program and is never taken for the map, so "hlrad" alone gives an
    // empty stem. Arguments starting with a dash are passed over, the extension is dropped in any
    // case, and a relative name is joined to the folder: castle.bsp in /maps gives /maps/castle.
    EXPECT_EQ(mapStemOf({"hlbsp", "-estimate", "/maps/castle"}, "/tools"), "/maps/castle");
    EXPECT_EQ(mapStemOf({"hlbsp", "/maps/castle.MAP"}, "/tools"), "/maps/castle");
    EXPECT_EQ(mapStemOf({"hlrad", "castle.bsp", "-bounce"}, "/maps"), "/maps/castle");
    EXPECT_EQ(mapStemOf({"hlrad", "-full"}, "/maps"), "");
    EXPECT_EQ(mapStemOf({"hlrad"}, "/maps"), "");

    EXPECT_TRUE(isPointFile("/maps/castle.pts"));
    EXPECT_TRUE(isPointFile("C:\\MAPS\\CASTLE.PTS"));
    EXPECT_FALSE(isPointFile("/maps/castle.bsp"));
    EXPECT_FALSE(isPointFile("pts"));
}

TEST(RunEventsTest, EveryEventReadsBackAsWritten) {
    RunEvent step;
    step.type = RunEvent::Type::Step;
    step.index = 3;
    step.kind = StepKind::Copy;
    step.name = "COPY";
    // Holds a tab on purpose. A tab also parts the name from the line in a step event, so the
    // reader must split at the first one and keep the later one as text.
    step.line = "COPY \"/my maps/castle.pts\"\t/hl";
    RunEvent start;
    start.type = RunEvent::Type::Start;
    start.index = 3;
    start.stem = "/my maps/castle";
    RunEvent end;
    end.type = RunEvent::Type::End;
    end.index = 3;
    end.state = StepState::NothingToCopy;
    end.status = "exit 0";
    RunEvent finish;
    finish.index = 143;
    // All fields are compared for each event, including those its type does not use. These are
    // still at their defaults here, so parsing must leave them at their defaults too.
    for (const RunEvent& e : {step, start, end, finish}) {
        const std::string text = formatEvent(e);
        ASSERT_TRUE(text.ends_with('\n')) << text;
        // The parser takes a line without its line feed, which is why the last character is cut
        // off.
        const auto back = parseEvent(std::string_view{text}.substr(0, text.size() - 1));
        ASSERT_TRUE(back) << text;
        EXPECT_EQ(back->type, e.type);
        EXPECT_EQ(back->index, e.index);
        EXPECT_EQ(back->kind, e.kind);
        EXPECT_EQ(back->state, e.state);
        EXPECT_EQ(back->name, e.name);
        EXPECT_EQ(back->line, e.line);
        EXPECT_EQ(back->stem, e.stem);
        EXPECT_EQ(back->status, e.status);
    }
    // A line break inside a text cannot split an event.
    step.name = "two\nlines";
    // The first line feed found is also the last character, so the one inside the name was not
    // written as it is.
    EXPECT_EQ(formatEvent(step).find('\n'), formatEvent(step).size() - 1);
}

TEST(RunEventsTest, OtherLinesAreNoEvents) {
    // Each line breaks one rule: a missing, non-numeric or negative index, an unknown state, kind
    // or event word, a step without its tab, or text after the index of a finish.
    for (const char* line :
         {"", "start", "start x", "start -1 a", "end 1 broken exit 0", "step 1 script x\tline",
          "step 1 program no tab", "finish 1 2", "hello 1"})
        EXPECT_FALSE(parseEvent(line)) << line;
}

TEST(RunEventsTest, TheReaderJoinsChunks) {
    EventReader reader;
    std::vector<int> starts;
    const auto handle = [&](const RunEvent& e) { starts.push_back(e.index); };
    reader.feed("start 1 a\nsta", handle);
    reader.feed("rt 2 b\nnoise\n", handle);
    reader.feed("start 3 c", handle);
    // Event 3 is complete but for its line feed, so it is still held: without one the reader
    // cannot know whether more of the line is to come. The noise line before it was dropped
    // without disturbing its neighbours.
    EXPECT_EQ(starts, (std::vector<int>{1, 2}));
    reader.feed("\n", handle);
    EXPECT_EQ(starts, (std::vector<int>{1, 2, 3}));
}

}  // namespace
}  // namespace vesk::console
