// The four tool lines and the map name operations, with Windows-style and
// native paths.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "CompileFixture.h"
#include "compile/CommandLines.h"

namespace vesk::compile {
namespace {

using LineFn = std::string (*)(const core::Session&);
using FormSetup = std::function<void(test::FakeForm&)>;

// The four builders share one signature, so a test can run through them in a loop.
constexpr LineFn kLines[] = {CsgCommandLine, BspCommandLine, VisCommandLine, RadCommandLine};

// A Windows-style session on D:\maps\castle.map with D:\hltools as tools folder.
struct WindowsSession : test::CompileSession {
    // Names the Windows rules explicitly, so that drive letters and backslashes are understood on
    // whatever system the tests run. The map and the tools folder are both set because a line
    // stays empty without either.
    WindowsSession() : CompileSession(platform::PathRules::windows()) {
        form.setText(controls::edMAP, R"(D:\maps\castle.map)");
        form.setText(controls::edTools, R"(D:\hltools)");
    }
};

// Ticks the given boxes and leaves the others as they are, so calls can be added up on one form.
void check(test::FakeForm& form, std::initializer_list<core::SwitchControl> boxes) {
    for (const core::SwitchControl box : boxes)
        form.setChecked(box, true);
}

// Sets the edits in the order given. That order has no bearing on the tool line, whose options
// follow their own fixed order.
void fill(test::FakeForm& form,
          const std::vector<std::pair<core::Control<core::Edit>, std::string>>& edits) {
    for (const auto& [edit, value] : edits)
        form.setText(edit, value);
}

// One tool line: how the form is set, which line, and the text expected.
struct LineCase {
    // Appears in the failure message, as the loops run many cases through the same check.
    const char* what;
    FormSetup setup;
    LineFn line;
    std::string expected;
};

// One typical line for each tool. The RAD case shows that the order comes from the option table
// and not from the form: bounce is filled in before lights and chart is ticked before both, yet
// the line reads -bounce, -lights, -chart.
TEST(CommandLinesTest, WorkedExamples) {
    const LineCase cases[] = {
        {"CSG with ZHLT, threads and two WADs",
         [](test::FakeForm& f) {
             check(f, {controls::btnZHLT, controls::btnQCSGWadinclude, controls::btnQCSGEstimate});
             f.setText(controls::edQCSGThreads, "2");
             f.setItems(controls::listWAD, {R"(D:\wads\castle.wad)", R"(D:\wads\common.wad)"});
         },
         CsgCommandLine,
         R"(qcsg.exe -threads 2 -wadinclude D:\wads\castle.wad -wadinclude D:\wads\common.wad -estimate D:\maps\castle)"},
        {"BSP without ZHLT ignores watervis",
         [](test::FakeForm& f) {
             // Watervis is ticked but belongs to the ZHLT options, so it is missing from the
             // expected line, while threads and subdivide remain.
             check(f, {controls::btnQBSPWatervis});
             fill(f, {{controls::edQBSPThreads, "2"}, {controls::edSubdivide, "240"}});
         },
         BspCommandLine, R"(qbsp2.exe -threads 2 -subdivide 240 D:\maps\castle)"},
        {"VIS with no option", [](test::FakeForm&) {}, VisCommandLine, R"(vis.exe D:\maps\castle)"},
        {"RAD with ZHLT, ambient and lights",
         [](test::FakeForm& f) {
             check(f, {controls::btnZHLT, controls::btnExtra, controls::btnQRADChart});
             fill(f, {{controls::edQRADThreads, "2"},
                      {controls::edRed, "8"},
                      {controls::edGreen, "8"},
                      {controls::edBlue, "8"},
                      {controls::edBounce, "4"},
                      {controls::edLights, R"(D:\maps\castle.rad)"}});
         },
         RadCommandLine,
         R"(qrad.exe -extra -threads 2 -ambient 8 8 8 -bounce 4 -lights D:\maps\castle.rad -chart D:\maps\castle)"},
    };
    for (const LineCase& c : cases) {
        // A new session for each case, so that no box or value is carried over.
        WindowsSession w;
        c.setup(w.form);
        EXPECT_EQ(c.line(w.session), c.expected) << c.what;
    }
}

// Every control of every tool set at once, with values that differ between
// the tools, so that a row on the wrong control, out of order or in the wrong
// table shows.
void setEveryOption(test::FakeForm& f) {
    // btnZHLT is left out on purpose of this helper's list: the tests set it themselves after the
    // call, to get the long or the short lines from the same form.
    check(f, {controls::btnGlview, controls::btnNowadtex, controls::btnOnlyents, controls::btnQCSGV,
              controls::btnQCSGWadinclude, controls::btnQCSGNoclip, controls::btnQCSGSkyclip,
              controls::btnQCSGChart, controls::btnQCSGEstimate, controls::btnQCSGNoestimate,
              controls::btnQCSGVerbose, controls::btnQCSGLow, controls::btnQCSGHigh,
              controls::btnQCSGNolog});
    check(f, {controls::btnLeakonly, controls::btnNotjunc, controls::btnQBSPV,
              controls::btnQBSPWatervis, controls::btnQBSPChart, controls::btnQBSPEstimate,
              controls::btnQBSPNoestimate, controls::btnQBSPVerbose, controls::btnQBSPLow,
              controls::btnQBSPHigh, controls::btnQBSPNolog});
    check(f, {controls::btnFast, controls::btnVISV, controls::btnQVISChart,
              controls::btnQVISEstimate, controls::btnQVISNoestimate, controls::btnQVISVerbose,
              controls::btnQVISLow, controls::btnQVISHigh, controls::btnQVISNolog});
    check(f, {controls::btnDump, controls::btnExtra, controls::btnInc, controls::btnQRADV,
              controls::btnNotexscale, controls::btnTerse, controls::btnQRADChart,
              controls::btnQRADEstimate, controls::btnQRADNoestimate, controls::btnQRADVerbose,
              controls::btnQRADLow, controls::btnQRADHigh, controls::btnQRADNolog});
    // The threads run from 1 to 4 and the texdata values from 8101 to 8104, one for each tool. If
    // the BSP line read the VIS control, it would show 3 in place of 2.
    fill(f, {{controls::edQCSGThreads, "1"},    {controls::edQCSGTexdata, "8101"},
             {controls::edQBSPThreads, "2"},    {controls::edSubdivide, "240"},
             {controls::edQBSPTexdata, "8102"}, {controls::edQBSPMaxnodesize, "1024"},
             {controls::edVISThreads, "3"},     {controls::edQVISTexdata, "8103"},
             {controls::edQRADThreads, "4"},    {controls::edRed, "10"},
             {controls::edGreen, "20"},         {controls::edBlue, "30"},
             {controls::edBounce, "8"},         {controls::edChop, "64"},
             {controls::edCoring, "0.5"},       {controls::edGamma, "0.6"},
             {controls::edScale, "1.5"},        {controls::edSky, "2.5"},
             {controls::edSmooth, "50"},        {controls::edMaxlight, "196"},
             {controls::edLights, "L.rad"},     {controls::edQRADTexdata, "8104"},
             {controls::edQRADMaxchop, "128"},  {controls::edQRADFade, "1.1"},
             {controls::edQRADFalloff, "2.2"},  {controls::edQRADDlight, "25"}});
    // Two entries, to show that -wadinclude is repeated for each WAD and that the list keeps its
    // order.
    f.setItems(controls::listWAD, {R"(D:\wads\a.wad)", R"(D:\wads\b.wad)"});
}

TEST(CommandLinesTest, EveryOptionInTableOrderWithZhlt) {
    WindowsSession w;
    setEveryOption(w.form);
    w.form.setChecked(controls::btnZHLT, true);
    // The neighbouring literals are joined into one string, so the blank at the end of a piece is
    // part of the expected text. The WAD entries stand where their option has its place, between
    // -threads and -noclip.
    EXPECT_EQ(
        CsgCommandLine(w.session),
        R"(qcsg.exe -glview -nowadtextures -onlyents -v -threads 1 -wadinclude D:\wads\a.wad )"
        R"(-wadinclude D:\wads\b.wad -noclip -skyclip -chart -estimate -noestimate -verbose )"
        R"(-low -high -nolog -texdata 8101 D:\maps\castle)");
    EXPECT_EQ(BspCommandLine(w.session),
              R"(qbsp2.exe -leakonly -notjunc -v -threads 2 -subdivide 240 -watervis -chart )"
              R"(-estimate -noestimate -verbose -low -high -nolog -texdata 8102 -maxnodesize 1024 )"
              R"(D:\maps\castle)");
    EXPECT_EQ(VisCommandLine(w.session),
              R"(vis.exe -fast -v -threads 3 -chart -estimate -noestimate -verbose -low -high )"
              R"(-nolog -texdata 8103 D:\maps\castle)");
    // btnQRADV and btnQRADVerbose both give -verbose.
    EXPECT_EQ(
        RadCommandLine(w.session),
        R"(qrad.exe -dump -extra -inc -verbose -notexscale -terse -threads 4 -ambient 10 20 30 )"
        R"(-bounce 8 -chop 64 -coring 0.5 -gamma 0.6 -scale 1.5 -sky 2.5 -smooth 50 )"
        R"(-maxlight 196 -lights L.rad -chart -estimate -noestimate -verbose -low -high )"
        R"(-nolog -texdata 8104 -maxchop 128 -fade 1.1 -falloff 2.2 -dlight 25 D:\maps\castle)");
}

// Uses the same full form as the test before, with ZHLT off. What remains is the part of each line
// in front of the ZHLT options, followed by the map. Ticked boxes and filled edits of the ZHLT
// options are ignored without being cleared.
TEST(CommandLinesTest, ZhltRowsAddNothingWhenZhltIsOff) {
    WindowsSession w;
    setEveryOption(w.form);
    w.form.setChecked(controls::btnZHLT, false);
    // The WAD list is still filled and wadinclude is still ticked, but both depend on ZHLT.
    EXPECT_EQ(CsgCommandLine(w.session),
              R"(qcsg.exe -glview -nowadtextures -onlyents -v -threads 1 D:\maps\castle)");
    EXPECT_EQ(BspCommandLine(w.session),
              R"(qbsp2.exe -leakonly -notjunc -v -threads 2 -subdivide 240 D:\maps\castle)");
    EXPECT_EQ(VisCommandLine(w.session), R"(vis.exe -fast -v -threads 3 D:\maps\castle)");
    EXPECT_EQ(
        RadCommandLine(w.session),
        R"(qrad.exe -dump -extra -inc -verbose -notexscale -terse -threads 4 -ambient 10 20 30 )"
        R"(-bounce 8 -chop 64 -coring 0.5 -gamma 0.6 -scale 1.5 -sky 2.5 -smooth 50 )"
        R"(-maxlight 196 -lights L.rad D:\maps\castle)");
}

// A line needs both the tools folder and the map. With one of them empty, all four builders must
// return an empty string and not a tool name with options but no map.
TEST(CommandLinesTest, EmptyToolsFolderOrMapGivesEmptyLines) {
    for (const auto cleared : {controls::edTools, controls::edMAP}) {
        WindowsSession w;
        // All options are set, so an empty result can come only from the cleared edit.
        setEveryOption(w.form);
        w.form.setChecked(controls::btnZHLT, true);
        w.form.setText(cleared, "");
        for (const LineFn line : kLines)
            EXPECT_EQ(line(w.session), "") << cleared << " empty";
    }
}

TEST(CommandLinesTest, EdgeCases) {
    const LineCase cases[] = {
        {"blanks count as a value",
         [](test::FakeForm& f) { f.setText(controls::edVISThreads, "  "); }, VisCommandLine,
         R"(vis.exe -threads    D:\maps\castle)"},
        {"any last four characters go",
         [](test::FakeForm& f) { f.setText(controls::edMAP, R"(D:\maps\castle.rmf)"); },
         VisCommandLine, R"(vis.exe D:\maps\castle)"},
        {"a name of two characters leaves the bare folder",
         [](test::FakeForm& f) { f.setText(controls::edMAP, R"(D:\maps\dm)"); }, VisCommandLine,
         R"(vis.exe D:\maps\)"},
        {"a map without folder",
         [](test::FakeForm& f) { f.setText(controls::edMAP, "castle.map"); }, VisCommandLine,
         "vis.exe castle"},
        {"a map path with a blank is quoted",
         [](test::FakeForm& f) { f.setText(controls::edMAP, R"(D:\my maps\castle.map)"); },
         BspCommandLine, R"(qbsp2.exe "D:\my maps\castle")"},
        {"a map path with a tab is quoted",
         [](test::FakeForm& f) { f.setText(controls::edMAP, "D:\\maps\\a\tb.map"); },
         VisCommandLine, "vis.exe \"D:\\maps\\a\tb\""},
        {"wadinclude with an empty WAD list",
         [](test::FakeForm& f) {
             // With no WAD in the list the option disappears altogether, as a -wadinclude without
             // a file would take the map for its value.
             check(f, {controls::btnZHLT, controls::btnQCSGWadinclude});
         },
         CsgCommandLine, R"(qcsg.exe D:\maps\castle)"},
        {"only the WAD paths with blanks are quoted",
         [](test::FakeForm& f) {
             check(f, {controls::btnZHLT, controls::btnQCSGWadinclude});
             // Quoting is decided for each path on its own, so one line can hold both forms.
             f.setItems(controls::listWAD, {R"(D:\my wads\a b.wad)", R"(D:\wads\c.wad)"});
         },
         CsgCommandLine,
         R"(qcsg.exe -wadinclude "D:\my wads\a b.wad" -wadinclude D:\wads\c.wad D:\maps\castle)"},
        {"a lights file with a blank is quoted, other values are not",
         [](test::FakeForm& f) {
             // The lights file is a path and gets quotes when it holds a blank. Gamma is passed on
             // as typed, so "0.5 1" reaches the line as two words.
             fill(f,
                  {{controls::edLights, R"(D:\my maps\castle.rad)"}, {controls::edGamma, "0.5 1"}});
         },
         RadCommandLine, R"(qrad.exe -gamma 0.5 1 -lights "D:\my maps\castle.rad" D:\maps\castle)"},
        {"a WAD list without wadinclude checked",
         [](test::FakeForm& f) {
             check(f, {controls::btnZHLT});
             f.setItems(controls::listWAD, {R"(D:\wads\a.wad)"});
         },
         CsgCommandLine, R"(qcsg.exe D:\maps\castle)"},
        {"ambient needs all three colours",
         [](test::FakeForm& f) {
             // Blue stays empty, so the whole -ambient option is left out rather than written with
             // two numbers. The options after it are not affected.
             fill(f, {{controls::edRed, "8"},
                      {controls::edGreen, "8"},
                      {controls::edBounce, "4"},
                      {controls::edChop, "32"}});
         },
         RadCommandLine, R"(qrad.exe -bounce 4 -chop 32 D:\maps\castle)"},
        {"ambient without red",
         [](test::FakeForm& f) {
             fill(f, {{controls::edGreen, "8"}, {controls::edBlue, "8"}});
         },
         RadCommandLine, R"(qrad.exe D:\maps\castle)"},
        {"blank colour values still count",
         [](test::FakeForm& f) {
             // A single blank is not empty, so all three colours count as given. Each blank value
             // stands between two separators, which makes three blanks on either side of the 0.
             fill(f, {{controls::edRed, " "}, {controls::edGreen, "0"}, {controls::edBlue, " "}});
         },
         RadCommandLine, R"(qrad.exe -ambient   0   D:\maps\castle)"},
    };
    for (const LineCase& c : cases) {
        WindowsSession w;
        c.setup(w.form);
        EXPECT_EQ(c.line(w.session), c.expected) << c.what;
    }
}

// A line break in any value would end the tool's line and start a command of
// its own; each becomes a blank, and a path it turns into two words is quoted.
TEST(CommandLinesTest, LineBreaksInValuesBecomeBlanks) {
    // The replacement is made character by character: CR LF turns into two blanks, a lone CR or LF
    // into one. Quotes are added for the map, the WAD files and the lights file, and plain values
    // stay unquoted, as with ordinary blanks.
    const LineCase cases[] = {
        {"map name",
         [](test::FakeForm& f) {
             // The last four characters of the whole text are cut, so the ".map" after z goes and
             // the words in between stay in the name.
             f.setText(controls::edMAP, "D:\\maps\\castle\nCD ..\ntouch X\nz.map");
         },
         VisCommandLine, R"(vis.exe "D:\maps\castle CD .. touch X z")"},
        {"map folder with CR LF",
         [](test::FakeForm& f) { f.setText(controls::edMAP, "D:\\maps\r\nDEL\\castle.map"); },
         VisCommandLine, R"(vis.exe "D:\maps  DEL\castle")"},
        {"value edit", [](test::FakeForm& f) { f.setText(controls::edVISThreads, "2\r\nDEL x"); },
         VisCommandLine, R"(vis.exe -threads 2  DEL x D:\maps\castle)"},
        {"WAD list entry",
         [](test::FakeForm& f) {
             // The WAD path has no blank until the line break becomes one, so replacement has to
             // come before the decision to quote. In the other order the path would fall apart
             // into several arguments.
             check(f, {controls::btnZHLT, controls::btnQCSGWadinclude});
             f.setItems(controls::listWAD, {"D:\\a.wad\nDEL x"});
         },
         CsgCommandLine, R"(qcsg.exe -wadinclude "D:\a.wad DEL x" D:\maps\castle)"},
        {"lights file", [](test::FakeForm& f) { f.setText(controls::edLights, "l.rad\rDEL"); },
         RadCommandLine, R"(qrad.exe -lights "l.rad DEL" D:\maps\castle)"},
        {"ambient colour",
         [](test::FakeForm& f) {
             // The break after the 1 becomes a blank and the separator follows it, which gives two
             // blanks before the 2.
             fill(f, {{controls::edRed, "1\n"}, {controls::edGreen, "2"}, {controls::edBlue, "3"}});
         },
         RadCommandLine, R"(qrad.exe -ambient 1  2 3 D:\maps\castle)"},
    };
    for (const LineCase& c : cases) {
        WindowsSession w;
        c.setup(w.form);
        const std::string line = c.line(w.session);
        EXPECT_EQ(line, c.expected) << c.what;
        // Checked apart from the expected text, so the rule holds even if someone changes an
        // expectation wrongly.
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << c.what;
    }
    WindowsSession w;
    // Tool names can be changed too and get the same replacement. The name is not quoted, so the
    // words after the break end up as arguments of the tool.
    w.session.toolNames[0] = "qcsg.exe\nDEL x";
    EXPECT_EQ(CsgCommandLine(w.session), R"(qcsg.exe DEL x D:\maps\castle)");
}

TEST(CommandLinesTest, EachLineBeginsWithItsToolName) {
    WindowsSession w;
    // The order is CSG, BSP, VIS, RAD, and each builder picks its name by position. A swapped
    // index would show as the wrong name at the head of a line.
    w.session.toolNames = {"hlcsg.exe", "hlbsp.exe", "hlvis.exe", "hlrad.exe"};
    const std::vector<std::string> lines{CsgCommandLine(w.session), BspCommandLine(w.session),
                                         VisCommandLine(w.session), RadCommandLine(w.session)};
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(hlcsg.exe D:\maps\castle)", R"(hlbsp.exe D:\maps\castle)",
                         R"(hlvis.exe D:\maps\castle)", R"(hlrad.exe D:\maps\castle)"}));
}

// The base is the file name without its last four characters, and the stem is the same with the
// folder kept in front. A name of four characters or fewer, such as .map or dm, gives an empty
// base and a stem that is just the folder. An empty map gives two empty strings.
TEST(CommandLinesTest, MapBaseNameAndStem) {
    struct Case {
        // The rules decide what separates folder and name. Under the Windows rules the colon in
        // D:castle.map does so too, giving the base castle and the stem D:castle. Under the native
        // rules a\castle.map is one name, so its backslash stays in the base.
        platform::PathRules rules;
        const char* map;
        const char* base;
        const char* stem;
    };
    const auto win = platform::PathRules::windows();
    const auto posix = platform::PathRules::posix();
    const Case cases[] = {
        {win, R"(D:\maps\castle.map)", "castle", R"(D:\maps\castle)"},
        {win, R"(D:\maps\castle.rmf)", "castle", R"(D:\maps\castle)"},
        {win, R"(D:\maps\dm)", "", R"(D:\maps\)"},
        {win, R"(D:\maps\.map)", "", R"(D:\maps\)"},
        {win, R"(D:\maps\a.map)", "a", R"(D:\maps\a)"},
        {win, "D:castle.map", "castle", "D:castle"},
        {win, "castle.map", "castle", "castle"},
        {win, "", "", ""},
        {posix, "/home/me/maps/castle.map", "castle", "/home/me/maps/castle"},
        {posix, "/home/me/maps/dm", "", "/home/me/maps/"},
        {posix, "/home/me/my maps/castle.map", "castle", "/home/me/my maps/castle"},
        // A backslash is part of a native file name.
        {posix, R"(/maps/a\castle.map)", R"(a\castle)", R"(/maps/a\castle)"},
    };
    for (const Case& c : cases) {
        test::CompileSession cs(c.rules);
        cs.form.setText(controls::edMAP, c.map);
        EXPECT_EQ(MapBaseName(cs.session), c.base) << c.map;
        EXPECT_EQ(mapStem(cs.session), c.stem) << c.map;
    }
}

// The same builders under the native rules. The tool names keep their .exe ending, and the tools
// folder does not show in the line: it has to be set, but the line begins with the bare name.
TEST(CommandLinesTest, NativePaths) {
    test::CompileSession cs(platform::PathRules::posix());
    cs.form.setText(controls::edMAP, "/home/me/maps/castle.map");
    cs.form.setText(controls::edTools, "/opt/hltools");
    cs.form.setChecked(controls::btnZHLT, true);
    cs.form.setChecked(controls::btnQCSGWadinclude, true);
    cs.form.setItems(controls::listWAD, {"/home/me/wads/halflife.wad"});
    cs.form.setText(controls::edLights, "/home/me/maps/castle.rad");
    EXPECT_EQ(CsgCommandLine(cs.session),
              "qcsg.exe -wadinclude /home/me/wads/halflife.wad /home/me/maps/castle");
    EXPECT_EQ(RadCommandLine(cs.session),
              "qrad.exe -lights /home/me/maps/castle.rad /home/me/maps/castle");
}

}  // namespace
}  // namespace vesk::compile
