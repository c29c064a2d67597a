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

constexpr LineFn kLines[] = {CsgCommandLine, BspCommandLine, VisCommandLine, RadCommandLine};

// A Windows-style session on D:\maps\castle.map with D:\hltools as tools folder.
struct WindowsSession : test::CompileSession {
    WindowsSession() : CompileSession(platform::PathRules::windows()) {
        form.setText("edMAP", R"(D:\maps\castle.map)");
        form.setText("edTools", R"(D:\hltools)");
    }
};

void check(test::FakeForm& form, std::initializer_list<const char*> boxes) {
    for (const char* box : boxes)
        form.setChecked(box, true);
}

void fill(test::FakeForm& form, const std::map<std::string, std::string>& edits) {
    for (const auto& [edit, value] : edits)
        form.setText(edit, value);
}

// One tool line: how the form is set, which line, and the text expected.
struct LineCase {
    const char* what;
    FormSetup setup;
    LineFn line;
    std::string expected;
};

TEST(CommandLinesTest, WorkedExamples) {
    const LineCase cases[] = {
        {"CSG with ZHLT, threads and two WADs",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT", "btnQCSGWadinclude", "btnQCSGEstimate"});
             f.setText("edQCSGThreads", "2");
             f.setItems("listWAD", {R"(D:\wads\castle.wad)", R"(D:\wads\common.wad)"});
         },
         CsgCommandLine,
         R"(qcsg.exe -threads 2 -wadinclude D:\wads\castle.wad -wadinclude D:\wads\common.wad -estimate D:\maps\castle)"},
        {"BSP without ZHLT ignores watervis",
         [](test::FakeForm& f) {
             check(f, {"btnQBSPWatervis"});
             fill(f, {{"edQBSPThreads", "2"}, {"edSubdivide", "240"}});
         },
         BspCommandLine, R"(qbsp2.exe -threads 2 -subdivide 240 D:\maps\castle)"},
        {"VIS with no option", [](test::FakeForm&) {}, VisCommandLine, R"(vis.exe D:\maps\castle)"},
        {"RAD with ZHLT, ambient and lights",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT", "btnExtra", "btnQRADChart"});
             fill(f, {{"edQRADThreads", "2"},
                      {"edRed", "8"},
                      {"edGreen", "8"},
                      {"edBlue", "8"},
                      {"edBounce", "4"},
                      {"edLights", R"(D:\maps\castle.rad)"}});
         },
         RadCommandLine,
         R"(qrad.exe -extra -threads 2 -ambient 8 8 8 -bounce 4 -lights D:\maps\castle.rad -chart D:\maps\castle)"},
    };
    for (const LineCase& c : cases) {
        WindowsSession w;
        c.setup(w.form);
        EXPECT_EQ(c.line(w.session), c.expected) << c.what;
    }
}

// Every control of every tool set at once, with values that differ between
// the tools, so that a row on the wrong control, out of order or in the wrong
// table shows.
void setEveryOption(test::FakeForm& f) {
    check(f, {"btnGlview", "btnNowadtex", "btnOnlyents", "btnQCSGV", "btnQCSGWadinclude",
              "btnQCSGNoclip", "btnQCSGSkyclip", "btnQCSGChart", "btnQCSGEstimate",
              "btnQCSGNoestimate", "btnQCSGVerbose", "btnQCSGLow", "btnQCSGHigh", "btnQCSGNolog"});
    check(f, {"btnLeakonly", "btnNotjunc", "btnQBSPV", "btnQBSPWatervis", "btnQBSPChart",
              "btnQBSPEstimate", "btnQBSPNoestimate", "btnQBSPVerbose", "btnQBSPLow", "btnQBSPHigh",
              "btnQBSPNolog"});
    check(f, {"btnFast", "btnVISV", "btnQVISChart", "btnQVISEstimate", "btnQVISNoestimate",
              "btnQVISVerbose", "btnQVISLow", "btnQVISHigh", "btnQVISNolog"});
    check(f, {"btnDump", "btnExtra", "btnInc", "btnQRADV", "btnNotexscale", "btnTerse",
              "btnQRADChart", "btnQRADEstimate", "btnQRADNoestimate", "btnQRADVerbose",
              "btnQRADLow", "btnQRADHigh", "btnQRADNolog"});
    fill(f, {{"edQCSGThreads", "1"},    {"edQCSGTexdata", "8101"}, {"edQBSPThreads", "2"},
             {"edSubdivide", "240"},    {"edQBSPTexdata", "8102"}, {"edQBSPMaxnodesize", "1024"},
             {"edVISThreads", "3"},     {"edQVISTexdata", "8103"}, {"edQRADThreads", "4"},
             {"edRed", "10"},           {"edGreen", "20"},         {"edBlue", "30"},
             {"edBounce", "8"},         {"edChop", "64"},          {"edCoring", "0.5"},
             {"edGamma", "0.6"},        {"edScale", "1.5"},        {"edSky", "2.5"},
             {"edSmooth", "50"},        {"edMaxlight", "196"},     {"edLights", "L.rad"},
             {"edQRADTexdata", "8104"}, {"edQRADMaxchop", "128"},  {"edQRADFade", "1.1"},
             {"edQRADFalloff", "2.2"},  {"edQRADDlight", "25"}});
    f.setItems("listWAD", {R"(D:\wads\a.wad)", R"(D:\wads\b.wad)"});
}

TEST(CommandLinesTest, EveryOptionInTableOrderWithZhlt) {
    WindowsSession w;
    setEveryOption(w.form);
    w.form.setChecked("btnZHLT", true);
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

TEST(CommandLinesTest, ZhltRowsAddNothingWhenZhltIsOff) {
    WindowsSession w;
    setEveryOption(w.form);
    w.form.setChecked("btnZHLT", false);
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

TEST(CommandLinesTest, EmptyToolsFolderOrMapGivesEmptyLines) {
    for (const char* cleared : {"edTools", "edMAP"}) {
        WindowsSession w;
        setEveryOption(w.form);
        w.form.setChecked("btnZHLT", true);
        w.form.setText(cleared, "");
        for (const LineFn line : kLines)
            EXPECT_EQ(line(w.session), "") << cleared << " empty";
    }
}

TEST(CommandLinesTest, EdgeCases) {
    const LineCase cases[] = {
        {"blanks count as a value", [](test::FakeForm& f) { f.setText("edVISThreads", "  "); },
         VisCommandLine, R"(vis.exe -threads    D:\maps\castle)"},
        {"any last four characters go",
         [](test::FakeForm& f) { f.setText("edMAP", R"(D:\maps\castle.rmf)"); }, VisCommandLine,
         R"(vis.exe D:\maps\castle)"},
        {"a name of two characters leaves the bare folder",
         [](test::FakeForm& f) { f.setText("edMAP", R"(D:\maps\dm)"); }, VisCommandLine,
         R"(vis.exe D:\maps\)"},
        {"a map without folder", [](test::FakeForm& f) { f.setText("edMAP", "castle.map"); },
         VisCommandLine, "vis.exe castle"},
        {"a map path with a blank is quoted",
         [](test::FakeForm& f) { f.setText("edMAP", R"(D:\my maps\castle.map)"); }, BspCommandLine,
         R"(qbsp2.exe "D:\my maps\castle")"},
        {"a map path with a tab is quoted",
         [](test::FakeForm& f) { f.setText("edMAP", "D:\\maps\\a\tb.map"); }, VisCommandLine,
         "vis.exe \"D:\\maps\\a\tb\""},
        {"wadinclude with an empty WAD list",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT", "btnQCSGWadinclude"});
         },
         CsgCommandLine, R"(qcsg.exe D:\maps\castle)"},
        {"only the WAD paths with blanks are quoted",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT", "btnQCSGWadinclude"});
             f.setItems("listWAD", {R"(D:\my wads\a b.wad)", R"(D:\wads\c.wad)"});
         },
         CsgCommandLine,
         R"(qcsg.exe -wadinclude "D:\my wads\a b.wad" -wadinclude D:\wads\c.wad D:\maps\castle)"},
        {"a lights file with a blank is quoted, other values are not",
         [](test::FakeForm& f) {
             fill(f, {{"edLights", R"(D:\my maps\castle.rad)"}, {"edGamma", "0.5 1"}});
         },
         RadCommandLine, R"(qrad.exe -gamma 0.5 1 -lights "D:\my maps\castle.rad" D:\maps\castle)"},
        {"a WAD list without wadinclude checked",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT"});
             f.setItems("listWAD", {R"(D:\wads\a.wad)"});
         },
         CsgCommandLine, R"(qcsg.exe D:\maps\castle)"},
        {"ambient needs all three colours",
         [](test::FakeForm& f) {
             fill(f, {{"edRed", "8"}, {"edGreen", "8"}, {"edBounce", "4"}, {"edChop", "32"}});
         },
         RadCommandLine, R"(qrad.exe -bounce 4 -chop 32 D:\maps\castle)"},
        {"ambient without red",
         [](test::FakeForm& f) {
             fill(f, {{"edGreen", "8"}, {"edBlue", "8"}});
         },
         RadCommandLine, R"(qrad.exe D:\maps\castle)"},
        {"blank colour values still count",
         [](test::FakeForm& f) {
             fill(f, {{"edRed", " "}, {"edGreen", "0"}, {"edBlue", " "}});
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
    const LineCase cases[] = {
        {"map name",
         [](test::FakeForm& f) { f.setText("edMAP", "D:\\maps\\castle\nCD ..\ntouch X\nz.map"); },
         VisCommandLine, R"(vis.exe "D:\maps\castle CD .. touch X z")"},
        {"map folder with CR LF",
         [](test::FakeForm& f) { f.setText("edMAP", "D:\\maps\r\nDEL\\castle.map"); },
         VisCommandLine, R"(vis.exe "D:\maps  DEL\castle")"},
        {"value edit", [](test::FakeForm& f) { f.setText("edVISThreads", "2\r\nDEL x"); },
         VisCommandLine, R"(vis.exe -threads 2  DEL x D:\maps\castle)"},
        {"WAD list entry",
         [](test::FakeForm& f) {
             check(f, {"btnZHLT", "btnQCSGWadinclude"});
             f.setItems("listWAD", {"D:\\a.wad\nDEL x"});
         },
         CsgCommandLine, R"(qcsg.exe -wadinclude "D:\a.wad DEL x" D:\maps\castle)"},
        {"lights file", [](test::FakeForm& f) { f.setText("edLights", "l.rad\rDEL"); },
         RadCommandLine, R"(qrad.exe -lights "l.rad DEL" D:\maps\castle)"},
        {"ambient colour",
         [](test::FakeForm& f) {
             fill(f, {{"edRed", "1\n"}, {"edGreen", "2"}, {"edBlue", "3"}});
         },
         RadCommandLine, R"(qrad.exe -ambient 1  2 3 D:\maps\castle)"},
    };
    for (const LineCase& c : cases) {
        WindowsSession w;
        c.setup(w.form);
        const std::string line = c.line(w.session);
        EXPECT_EQ(line, c.expected) << c.what;
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << c.what;
    }
    WindowsSession w;
    w.session.toolNames[0] = "qcsg.exe\nDEL x";
    EXPECT_EQ(CsgCommandLine(w.session), R"(qcsg.exe DEL x D:\maps\castle)");
}

TEST(CommandLinesTest, EachLineBeginsWithItsToolName) {
    WindowsSession w;
    w.session.toolNames = {"hlcsg.exe", "hlbsp.exe", "hlvis.exe", "hlrad.exe"};
    const std::vector<std::string> lines{CsgCommandLine(w.session), BspCommandLine(w.session),
                                         VisCommandLine(w.session), RadCommandLine(w.session)};
    EXPECT_EQ(lines, (std::vector<std::string>{
                         R"(hlcsg.exe D:\maps\castle)", R"(hlbsp.exe D:\maps\castle)",
                         R"(hlvis.exe D:\maps\castle)", R"(hlrad.exe D:\maps\castle)"}));
}

TEST(CommandLinesTest, MapBaseNameAndStem) {
    struct Case {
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
        cs.form.setText("edMAP", c.map);
        EXPECT_EQ(MapBaseName(cs.session), c.base) << c.map;
        EXPECT_EQ(MapStem(cs.session), c.stem) << c.map;
    }
}

TEST(CommandLinesTest, NativePaths) {
    test::CompileSession cs(platform::PathRules::posix());
    cs.form.setText("edMAP", "/home/me/maps/castle.map");
    cs.form.setText("edTools", "/opt/hltools");
    cs.form.setChecked("btnZHLT", true);
    cs.form.setChecked("btnQCSGWadinclude", true);
    cs.form.setItems("listWAD", {"/home/me/wads/halflife.wad"});
    cs.form.setText("edLights", "/home/me/maps/castle.rad");
    EXPECT_EQ(CsgCommandLine(cs.session),
              "qcsg.exe -wadinclude /home/me/wads/halflife.wad /home/me/maps/castle");
    EXPECT_EQ(RadCommandLine(cs.session),
              "qrad.exe -lights /home/me/maps/castle.rad /home/me/maps/castle");
}

}  // namespace
}  // namespace vesk::compile
