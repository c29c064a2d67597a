/*
 * Checks how lines of compiler output are recognised as problems, using the shipped table,
 * captured tool runs and small tables written in the tests. A line passes through match(), which
 * finds the severity word, compares the message with the table's patterns, and gives back a kind,
 * a severity, a message and a place. Messages that no pattern fits still become problems, with a
 * kind made from their own text. The later tests cover the layers below: matchPattern(), parse(),
 * merge(), and the search for the shipped and the user's files.
 */
#include "diag/ProblemTable.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "TempDir.h"
#include "TestPaths.h"
#include "console/Output.h"

namespace vesk::test {
namespace {

using diag::Severity;

// The table is loaded once, on first use, and shared by the tests. Load errors are reported there,
// as a failure of whichever test came first.
const diag::ProblemTable& shippedTable() {
    static const diag::ProblemTable table = [] {
        std::vector<std::string> errors;
        diag::ProblemTable t = diag::loadProblemTables({VESK_PROBLEM_TABLE}, &errors);
        EXPECT_TRUE(errors.empty()) << errors.front();
        return t;
    }();
    return table;
}

// Binary mode keeps line endings as captured. A fixture that cannot be opened gives an empty text,
// which shows up later as too few problems.
std::string readFixture(const std::string& name) {
    std::ifstream in(VESK_FIXTURES_DIR "/diag/output/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The problems of a captured run, its output read as the console reads it.
std::vector<diag::Problem> problemsOf(const std::string& fixture) {
    // The sink runs each finished line through the shipped table and keeps only the matches, so an
    // index into the result counts problems, not lines.
    struct Collect : console::LineAssembler::Sink {
        std::vector<diag::Problem> problems;
        void lineEnded(std::string_view line) override {
            if (auto p = shippedTable().match(line))
                problems.push_back(*p);
        }
    } collect;
    console::LineAssembler lines(collect);
    lines.feed(readFixture(fixture));
    // Flushing ends the input before the results are read, so that a last line without a newline
    // is not left behind.
    lines.flush();
    return collect.problems;
}

TEST(ProblemTable, RecognisesTheRealToolsMessagesWithTheirPlace) {
    struct Case {
        const char* fixture;
        std::size_t index;  // among the run's problems
        const char* kind;
        Severity severity;
        std::string place;
    };
    // The same kind can come with either severity, as texture.txt shows, and the same kind may
    // have a place in one message and none in the next, as in outside.txt.
    const Case cases[] = {
        {"leak.txt", 0, "leak", Severity::Error, ""},
        {"outside.txt", 0, "brush-outside-world", Severity::Error,
         "entity 0, brush 6, at (40000,0,0)"},
        {"outside.txt", 1, "brush-outside-world", Severity::Error, ""},
        {"mixed.txt", 0, "mixed-face-contents", Severity::Error, "entity 0, brush 6"},
        {"texture.txt", 0, "texture-not-in-wad", Severity::Warning, "texture MISSINGTEX"},
        {"texture.txt", 1, "texture-not-in-wad", Severity::Error, "texture MISSINGTEX"},
        {"warnings.txt", 0, "texture-axis-perpendicular", Severity::Warning,
         "entity 0, brush 6, texture STONE"},
        // hlrad on the same map stops at that face.
        {"rad-malformed.txt", 0, "texture-axis-perpendicular", Severity::Error, ""},
        {"rad.txt", 0, "light-missing-target", Severity::Warning, "at (0,0,100)"},
        {"rad.txt", 1, "light-environments-several", Severity::Warning, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.fixture) + " #" + std::to_string(c.index));
        const auto problems = problemsOf(c.fixture);
        // Guards the index below. An ASSERT leaves the whole test, so the cases after a failing
        // one do not run.
        ASSERT_GT(problems.size(), c.index);
        const diag::Problem& p = problems[c.index];
        EXPECT_EQ(p.kind, c.kind);
        EXPECT_EQ(p.severity, c.severity);
        EXPECT_EQ(p.place.text(), c.place);
        // A set pointer means the kind came from the table, which is what supplies the title and
        // the fix.
        ASSERT_NE(p.known, nullptr);
        EXPECT_FALSE(p.known->title.empty());
        EXPECT_FALSE(p.known->fix.empty());
    }
    // The leak's description after an "Error:" on a line of its own is no
    // second problem; each repeated message is one.
    EXPECT_EQ(problemsOf("leak.txt").size(), 1u);
    EXPECT_EQ(problemsOf("mixed.txt").size(), 6u);
    // RAD's description and fix lines after its error are none; its
    // progress and light counts are none either.
    EXPECT_EQ(problemsOf("rad-malformed.txt").size(), 1u);
    EXPECT_EQ(problemsOf("rad.txt").size(), 2u);
}

TEST(ProblemTable, RecognisesEachKnownMessageAsTheToolsWriteIt) {
    // Lines written from the tools' format strings, for the kinds that the
    // small maps do not show.
    struct Case {
        const char* line;
        const char* kind;
        std::string place;
    };
    // Places are written in one form whatever the message used: entity, brush, side, texture, then
    // the point. "(0, 0, 64)" becomes "(0,0,64)", and "@ (-12.500 64.000 0.000)" gains commas but
    // keeps its digits. Of a range only the first corner is taken. Several wordings may lead to
    // one kind, as the three for bad-surface-extents do.
    const Case cases[] = {
        {"Error: Exceeded MAX_MAP_CLIPNODES", "max-map-clipnodes", ""},
        {"Error: Exceeded MAX_MAP_PLANES", "max-map-planes", ""},
        {"Error: Exceeded MAX_MAP_MODELS", "max-map-models", ""},
        {"Error: Exceeded MAX_MAP_LEAFS", "max-map-leafs", ""},
        {"Error: Exceeded MAX_MAP_TEXINFO", "too-many-texture-references", ""},
        {"Warning: Texture 'stone': texture is not found in wad files.", "texture-not-in-wad",
         "texture stone"},
        {"Error: Could not open wad file /maps/halflife.wad", "wad-not-found", ""},
        {"Warning: Entity 3, Brush 12: Malformed texture alignment (texture {BLUE): Bad surface "
         "extents.",
         "bad-surface-extents", "entity 3, brush 12, texture {BLUE"},
        {"Warning: Ambiguous leafnode content ( EMPTY and WATER ) at (-16,32,0)-(16,64,8) in hull "
         "1 "
         "of model 0 (entity: classname \"worldspawn\", origin \"\", targetname \"\")",
         "ambiguous-leaf-content", "at (-16,32,0)"},
        {"Warning: Empty solid entity: model 3 (entity: classname \"func_wall\", origin \"\", "
         "targetname \"\")",
         "entity-no-brushes", ""},
        {"Error: Entity 1, Brush 0, Side 4: has a coplanar plane at (0, 0, 64), texture CRATE",
         "coplanar-faces", "entity 1, brush 0, side 4, texture CRATE, at (0,0,64)"},
        {"Warning: Number of world faces(40000) exceeded 32768. Some faces will disappear in game.",
         "world-faces-over", ""},
        {"Warning: skipped a face with bad surface extents @ (-12.500 64.000 0.000)",
         "bad-surface-extents", "at (-12.500,64.000,0.000)"},
        {"Error: Bad surface extents (20 x 300)", "bad-surface-extents", ""},
        {"Error: Exceeded MAX_PATCHES", "max-patches", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto p = shippedTable().match(c.line);
        // Stops here on no match, since the lines below dereference the optional.
        ASSERT_TRUE(p.has_value());
        EXPECT_EQ(p->kind, c.kind);
        EXPECT_EQ(p->place.text(), c.place);
    }
}

TEST(ProblemTable, UnknownWarningsPassThroughAndPlainLinesAreNone) {
    const diag::ProblemTable& table = shippedTable();
    // Leading blanks and the severity word are cut from the message, and the place is found even
    // though no pattern describes it.
    const auto unknown = table.match("  Warning: Entity 7, Brush 2: odd thing 1.5 at (1, -2, 3.5)");
    ASSERT_TRUE(unknown.has_value());
    EXPECT_EQ(unknown->known, nullptr);
    EXPECT_EQ(unknown->severity, Severity::Warning);
    EXPECT_EQ(unknown->message, "Entity 7, Brush 2: odd thing 1.5 at (1, -2, 3.5)");
    EXPECT_EQ(unknown->place.text(), "entity 7, brush 2, at (1,-2,3.5)");
    // The same warning elsewhere is the same kind.
    EXPECT_EQ(unknown->kind, "Entity #, Brush #: odd thing # at (#, -#, #)");
    EXPECT_EQ(table.match("Warning: Entity 12, Brush 40: odd thing 2 at (8, -9, 10)")->kind,
              unknown->kind);

    // The severity word is accepted in capitals and after asterisks.
    const auto error = table.match("*** ERROR: something broke");
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->severity, Severity::Error);
    EXPECT_EQ(error->message, "something broke");

    // A tool writes a warning on the line of its progress count.
    const auto afterProgress =
        table.match("     6 /     7  (85%: est. time to completion <1 sec)   Warning: odd");
    ASSERT_TRUE(afterProgress.has_value());
    EXPECT_EQ(afterProgress->message, "odd");
    // Or right after the count, with no blank between.
    for (const auto& [line, severity] : {std::pair{"1234 / 1742Warning: odd", Severity::Warning},
                                         std::pair{"2319 / 3182Error: odd", Severity::Error}}) {
        const auto counted = table.match(line);
        ASSERT_TRUE(counted.has_value()) << line;
        EXPECT_EQ(counted->severity, severity) << line;
        EXPECT_EQ(counted->message, "odd") << line;
    }

    // A severity word needs text after it and must not be the tail of a longer word or option, as
    // in "-noerror:" and "-warning:". Directly after a digit it counts only when capitalised:
    // "1742Warning:" above is a problem, while "1234warning:" is not.
    for (const char* plain : {"", "Error: ", "CreateBrush:", "LEAK in hull is not a problem here",
                              "Arguments: map -noerror: x", "-warning: 3", "1234warning: x",
                              "Description: The map has a problem which must be fixed"})
        EXPECT_FALSE(table.match(plain).has_value()) << plain;
}

TEST(ProblemTable, PatternsTakeTheShortestFieldsAndMatchWholeMessages) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
        std::string fields;  // name=value;...
    };
    // In the sixth case x takes the shortest text before ", ", which is "1". For y, "2" is tried
    // first, but ": 3" follows instead of ": end", so y grows to "2: 3, 4". Stars and fields may
    // be empty, and a brace that is never closed is matched as plain text.
    const Case cases[] = {
        {"abc", "abc", true, ""},
        {"abc", "abcd", false, ""},
        {"a*", "a", true, ""},
        {"*c", "abc", true, ""},
        {"a*c", "ab", false, ""},
        {"{x}, {y}: end", "1, 2: 3, 4: end", true, "x=1;y=2: 3, 4;"},
        {"E {entity}: {rest}", "E 5: z", true, "entity=5;rest=z;"},
        {"x{a}y{b}z", "xyz", true, "a=;b=;"},
        {"{a}aa", "a", false, ""},
        {"unclosed {brace", "unclosed {brace", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " / " + c.text);
        std::vector<std::pair<std::string, std::string>> fields;
        EXPECT_EQ(diag::matchPattern(c.pattern, c.text, &fields), c.matches);
        std::string joined;
        for (const auto& [name, value] : fields)
            joined.append(name).append("=").append(value).append(";");
        // Compared for failed matches too: they must leave no half-filled fields behind.
        EXPECT_EQ(joined, c.fields);
    }
}

TEST(ProblemTable, ReadsAMappersFileAndSaysWhatItCannotRead) {
    std::vector<std::string> errors;
    // The match value of [leak] holds equals signs itself, which is no error. The [my-warning]
    // lines end in \r\n to show that the carriage return does not become part of the name or
    // pattern.
    const diag::ProblemTable own = diag::ProblemTable::parse(
        "# mine\n"
        "[leak]\n"
        "match = === LEAK in hull * ===\n"
        "title = My words for a leak\n"
        "[my-warning]\r\n"
        "match = Something {texture} odd\r\n"
        "severity = error\n"
        "explain = first part\n"
        "explain = and the rest\n"
        "colour = red\n"
        "severity = fatal\n"
        "no equals sign\n"
        "[no-pattern]\n"
        "title = never matches\n",
        &errors);
    // Bad lines are reported with their number and skipped, and reading goes on. A kind without a
    // pattern can only be noticed once its section is over, so it is named by section.
    EXPECT_EQ(errors, (std::vector<std::string>{
                          "line 10: unknown key colour", "line 11: severity is error or warning",
                          "line 12: expected key = value", "[no-pattern] has no match line"}));
    // Only two kinds remain, because [no-pattern] is dropped.
    ASSERT_EQ(own.kinds().size(), 2u);
    // Repeated explain lines are joined with a blank.
    EXPECT_EQ(own.kinds()[1].explain, "first part and the rest");

    diag::ProblemTable table = diag::ProblemTable::parse(
        "[leak]\nmatch = LEAK\ntitle = old\n"
        "[other]\nmatch = other\n");
    // Merging replaces a kind of the same name and adds the rest: leak and other, plus my-warning,
    // make three.
    table.merge(own);
    ASSERT_EQ(table.kinds().size(), 3u);
    EXPECT_EQ(table.find("leak")->title, "My words for a leak");
    const auto mine = table.match("Warning: Something WOOD odd");
    ASSERT_TRUE(mine.has_value());
    EXPECT_EQ(mine->kind, "my-warning");
    // The kind's own severity wins over the word in the line, which said Warning. The rejected
    // "fatal" left the earlier value in place.
    EXPECT_EQ(mine->severity, Severity::Error);
    EXPECT_EQ(mine->place.texture, "WOOD");
}

TEST(ProblemTable, TheShippedTableExplainsEveryKindItNames) {
    const diag::ProblemTable& table = shippedTable();
    for (const char* name :
         {"leak", "brush-outside-world", "texture-not-in-wad", "texture-axis-perpendicular",
          "mixed-face-contents", "entity-no-brushes", "too-many-texture-references",
          "bad-surface-extents", "ambiguous-leaf-content", "max-map-clipnodes"}) {
        SCOPED_TRACE(name);
        ASSERT_NE(table.find(name), nullptr);
    }
    // Goes over the whole table, so a kind added to the shipped file without a title or a fix
    // fails here.
    for (const diag::ProblemKind& kind : table.kinds()) {
        SCOPED_TRACE(kind.name);
        EXPECT_FALSE(kind.title.empty());
        EXPECT_FALSE(kind.fix.empty());
    }
}

TEST(ProblemTable, TheUsersOwnFileAmendsTheShippedOne) {
    const TempDir dir;
    dir.write("bin/problems.txt", "[leak]\nmatch = LEAK\ntitle = shipped\n[other]\nmatch = x\n");
    dir.write("config/problems.txt", "[leak]\nmatch = LEAK\ntitle = mine\n");
    // The config directory is given with a trailing slash here and without one further down, and
    // both must give the same path.
    const auto paths = diag::problemTablePaths(dir / "bin", dir / "config/");
    // The order matters: the user's file comes last, so that its kinds replace the shipped ones
    // when the tables are merged.
    EXPECT_EQ(paths,
              (std::vector<std::string>{dir / "bin/problems.txt", dir / "config/problems.txt"}));
    std::vector<std::string> errors;
    const diag::ProblemTable table = diag::loadProblemTables(paths, &errors);
    EXPECT_EQ(errors, std::vector<std::string>{});
    // The user's leak replaced the shipped one, and other was kept although the user's file does
    // not mention it.
    ASSERT_EQ(table.kinds().size(), 2u);
    EXPECT_EQ(table.find("leak")->title, "mine");

    // Without a file beside the program, the installed one is read.
    const auto installed = diag::problemTablePaths(dir / "elsewhere", dir / "config");
    ASSERT_EQ(installed.size(), 2u);
    EXPECT_NE(installed[0].find("/vesk/problems.txt"), std::string::npos);
    EXPECT_EQ(installed[1], dir / "config/problems.txt");
}

}  // namespace
}  // namespace vesk::test
