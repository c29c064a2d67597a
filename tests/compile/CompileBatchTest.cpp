// COMPILE: the batch page, the batch file and the launch of the batch.
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "CompileFixture.h"
#include "TempDir.h"
#include "compile/CompileBatch.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::compile {
namespace {

using Call = test::RecordingLauncher::Call;

// A native session in a sandbox: maps in maps/, tools in tools/, the
// receiving folder hl/maps/.
class CompileBatchTest : public ::testing::Test {
protected:
    CompileBatchTest() {
        for (const char* folder : {"maps", "tools", "hl/maps"})
            tmp.mkdir(folder);
        form().setText(controls::edMAP, tmp / "maps/castle.map");
        form().setText(controls::edTools, tools);
        form().setText(controls::edBSP, bsp);
    }

    test::FakeForm& form() { return cs.form; }
    void setToggles(bool down) {
        for (const auto toggle :
             {controls::btnQCSG, controls::btnQBSP2, controls::btnVIS, controls::btnQRAD})
            form().setChecked(toggle, down);
    }
    // Compiles, and checks that the batch was started in the tools folder and
    // that the file holds exactly what the page holds.
    std::string compile() {
        btnCompileClick(cs.session);
        EXPECT_EQ(cs.launcher.calls, (std::vector<Call>{{tools + "/vesk.bat", "", tools}}));
        EXPECT_EQ(tmp.read("tools/vesk.bat"), form().text(controls::memoBAT));
        return tmp.read("tools/vesk.bat");
    }

    test::TempDir tmp;
    const std::string tools = tmp / "tools";
    const std::string bsp = tmp / "hl/maps";
    const std::string stem = tmp / "maps/castle";
    test::CompileSession cs{platform::PathRules::posix()};
};

TEST_F(CompileBatchTest, WritesOneLinePerToolAndTheCopyLines) {
    form().setChecked(controls::btnFast, true);
    form().setChecked(controls::btnExtra, true);
    EXPECT_EQ(compile(), "qcsg.exe " + stem + "\r\n" +       //
                             "qbsp2.exe " + stem + "\r\n" +  //
                             "vis.exe -fast " + stem + "\r\n" + "qrad.exe -extra " + stem +
                             "\r\n" +  //
                             "COPY " + stem + ".bsp " + bsp + "\r\n" + "COPY " + stem + ".pts " +
                             bsp + "\r\n");
}

// The entities-only batch: the CSG line of the full batch with -onlyents in
// its place among the CSG options, whatever the toggles and the check box
// say, then the same COPY lines; the COPY lines alone for a copy.
TEST_F(CompileBatchTest, EntitiesOnlyAndCopyBatchesShareTheFullBatchsLines) {
    form().setChecked(controls::btnNowadtex, true);
    form().setChecked(controls::btnQCSGV, true);
    form().setText(controls::edQCSGThreads, "2");
    form().setChecked(controls::btnQRAD, false);
    const std::string full = compile();
    const std::string copies =
        "COPY " + stem + ".bsp " + bsp + "\r\n" + "COPY " + stem + ".pts " + bsp + "\r\n";
    EXPECT_EQ(full.substr(0, full.find("\r\n")), "qcsg.exe -nowadtextures -v -threads 2 " + stem);
    EXPECT_EQ(onlyentsBatch(cs.session),
              "qcsg.exe -nowadtextures -onlyents -v -threads 2 " + stem + "\r\n" + copies);
    EXPECT_EQ(copyBatch(cs.session), copies);
    // Checked, the box gives the text once.
    form().setChecked(controls::btnOnlyents, true);
    EXPECT_EQ(onlyentsBatch(cs.session),
              "qcsg.exe -nowadtextures -onlyents -v -threads 2 " + stem + "\r\n" + copies);
    EXPECT_EQ(tmp.read("tools/vesk.bat"), full);
}

TEST_F(CompileBatchTest, OnlyTheToolsWhoseTogglesAreDown) {
    form().setChecked(controls::btnQCSG, false);
    form().setChecked(controls::btnVIS, false);
    form().setText(controls::edBSP, "");
    EXPECT_EQ(compile(), "qbsp2.exe " + stem + "\r\nqrad.exe " + stem + "\r\n");
}

TEST_F(CompileBatchTest, AllTogglesUp) {
    setToggles(false);
    EXPECT_EQ(compile(),
              "COPY " + stem + ".bsp " + bsp + "\r\nCOPY " + stem + ".pts " + bsp + "\r\n");
    // With no receiving folder either, an empty batch is written and started.
    cs.launcher.calls.clear();
    form().setText(controls::edBSP, "");
    EXPECT_EQ(compile(), "");
    EXPECT_TRUE(tmp.exists("tools/vesk.bat"));
}

TEST_F(CompileBatchTest, EmptyMapKeepsEmptyToolLinesAndDropsTheCopyLines) {
    form().setText(controls::edMAP, "");
    EXPECT_EQ(compile(), "\r\n\r\n\r\n\r\n");
}

TEST_F(CompileBatchTest, PathsWithBlanksAreQuotedOnTheirOwn) {
    tmp.mkdir("my tools");
    const std::string myTools = tmp / "my tools";
    form().setText(controls::edTools, myTools);
    form().setText(controls::edMAP, tmp / "my maps/castle.map");
    form().setText(controls::edBSP, "/hl/my maps");
    setToggles(false);
    form().setChecked(controls::btnVIS, true);
    btnCompileClick(cs.session);
    const std::string myStem = tmp / "my maps/castle";
    EXPECT_EQ(tmp.read("my tools/vesk.bat"), "vis.exe \"" + myStem + "\"\r\nCOPY \"" + myStem +
                                                 ".bsp\" \"/hl/my maps\"\r\nCOPY \"" + myStem +
                                                 ".pts\" \"/hl/my maps\"\r\n");
    EXPECT_EQ(cs.launcher.calls, (std::vector<Call>{{myTools + "/vesk.bat", "", myTools}}));
}

TEST_F(CompileBatchTest, ALineBreakInTheReceivingFolderStaysInItsCopyLine) {
    setToggles(false);
    form().setText(controls::edBSP, "/hl/maps\nDEL x");
    EXPECT_EQ(compile(), "COPY " + stem + ".bsp \"/hl/maps DEL x\"\r\nCOPY " + stem +
                             ".pts \"/hl/maps DEL x\"\r\n");
}

TEST_F(CompileBatchTest, GenerateOffRunsThePageAsItStands) {
    const std::string page = "@echo off\r\nREM by hand\r\nvis.exe -fast castle";  // no final CR LF
    form().setChecked(controls::btnGenBAT, false);
    form().setText(controls::memoBAT, page);
    tmp.write("tools/vesk.bat", std::string(500, 'x'));  // an older, longer batch
    EXPECT_EQ(compile(), page);
    EXPECT_EQ(form().text(controls::memoBAT), page);
}

TEST_F(CompileBatchTest, GenerateOnReplacesWhatThePageHeld) {
    form().setText(controls::memoBAT, "old line\r\n");
    setToggles(false);
    form().setText(controls::edBSP, "");
    EXPECT_EQ(compile(), "");
}

TEST_F(CompileBatchTest, ToolsFolderEndingInASeparatorIsJoinedAsItIs) {
    form().setText(controls::edTools, tools + "/");
    btnCompileClick(cs.session);
    EXPECT_EQ(cs.launcher.calls, (std::vector<Call>{{tools + "//vesk.bat", "", tools + "/"}}));
    EXPECT_EQ(tmp.read("tools/vesk.bat"), form().text(controls::memoBAT));
}

// The batch is handed over with the Half-Life folder for the runner, and its
// bytes are the same with or without one.
TEST_F(CompileBatchTest, TheBatchGoesWithTheHalfLifeFolderAndStaysTheSame) {
    btnCompileClick(cs.session);
    const std::string without = tmp.read("tools/vesk.bat");
    cs.launcher.calls.clear();
    form().setText(controls::edHalfLife, tmp / "hl/hl.exe");
    btnCompileClick(cs.session);
    EXPECT_EQ(cs.launcher.calls,
              (std::vector<Call>{{tools + "/vesk.bat", "", tools, false, tmp / "hl"}}));
    EXPECT_EQ(tmp.read("tools/vesk.bat"), without);
}

TEST_F(CompileBatchTest, UnwritableToolsFolderStartsNothing) {
    const std::string missing = tmp / "no such folder";
    form().setText(controls::edTools, missing);
    try {
        btnCompileClick(cs.session);
        FAIL() << "no error";
    } catch (const platform::Error& e) {
        EXPECT_STREQ(e.what(), ("Cannot create file " + missing + "/vesk.bat").c_str());
    }
    EXPECT_TRUE(cs.launcher.calls.empty());
    // The page keeps the new batch.
    const std::string page = form().text(controls::memoBAT);
    EXPECT_TRUE(page.starts_with("qcsg.exe " + stem + "\r\n")) << page;
    EXPECT_TRUE(page.ends_with("COPY " + stem + ".pts " + bsp + "\r\n")) << page;
}

// A double quote in a path that goes on a line would end its quoted argument:
// COMPILE refuses it, naming the path, and writes and runs nothing. A path
// that goes on no line is no matter.
TEST_F(CompileBatchTest, APathWithADoubleQuoteIsRefused) {
    const std::string quoted = tmp / "q\" -chart -o \"q";
    const struct {
        const char* name;
        std::function<void(test::FakeForm&)> set;
        std::string refused;  // empty: compiles
    } cases[] = {
        {"map", [&](test::FakeForm& f) { f.setText(controls::edMAP, quoted + "/castle.map"); },
         quoted + "/castle"},
        {"receiving folder", [&](test::FakeForm& f) { f.setText(controls::edBSP, quoted); },
         quoted},
        {"lights file", [&](test::FakeForm& f) { f.setText(controls::edLights, quoted); }, quoted},
        {"WAD included",
         [&](test::FakeForm& f) {
             f.setChecked(controls::btnZHLT, true);
             f.setChecked(controls::btnQCSGWadinclude, true);
             f.setItems(controls::listWAD, {"/wads/a.wad", quoted});
         },
         quoted},
        {"lights file of a tool that does not run",
         [&](test::FakeForm& f) {
             f.setText(controls::edLights, quoted);
             f.setChecked(controls::btnQRAD, false);
         },
         ""},
    };
    for (const auto& c : cases) {
        test::CompileSession session{platform::PathRules::posix()};
        session.form.setText(controls::edMAP, tmp / "maps/castle.map");
        session.form.setText(controls::edTools, tools);
        session.form.setText(controls::edBSP, bsp);
        session.form.setText(controls::memoBAT, "page\r\n");
        c.set(session.form);
        ::unlink((tools + "/vesk.bat").c_str());
        if (c.refused.empty()) {
            btnCompileClick(session.session);
            EXPECT_EQ(session.launcher.calls.size(), 1U) << c.name;
            continue;
        }
        try {
            btnCompileClick(session.session);
            ADD_FAILURE() << c.name << ": no error";
        } catch (const platform::Error& e) {
            EXPECT_NE(std::string(e.what()).find("The path " + c.refused + " holds a double quote"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_FALSE(tmp.exists("tools/vesk.bat")) << c.name;
        EXPECT_EQ(session.form.text(controls::memoBAT), "page\r\n") << c.name;
        EXPECT_TRUE(session.launcher.calls.empty()) << c.name;
    }
}

// Windows-style paths are relative file names on Linux: the tests run them in
// the sandbox as the current folder, so that nothing lands outside it.
class WindowsBatchTest : public ::testing::Test {
protected:
    WindowsBatchTest() { EXPECT_TRUE(platform::fs::setCurrentDirectory(tmp.path())); }

    test::TempDir tmp;
    test::CurrentDirectoryGuard cwd;  // restored before the sandbox goes
    test::CompileSession cs{platform::PathRules::windows()};
};

TEST_F(WindowsBatchTest, WorkedExample) {
    cs.form.setText(controls::edMAP, R"(D:\maps\castle.map)");
    cs.form.setText(controls::edTools, R"(D:\hltools)");
    cs.form.setText(controls::edBSP, R"(C:\HL\maps)");
    cs.form.setChecked(controls::btnFast, true);
    cs.form.setChecked(controls::btnExtra, true);
    btnCompileClick(cs.session);
    const std::string expected =
        "qcsg.exe D:\\maps\\castle\r\n"
        "qbsp2.exe D:\\maps\\castle\r\n"
        "vis.exe -fast D:\\maps\\castle\r\n"
        "qrad.exe -extra D:\\maps\\castle\r\n"
        "COPY D:\\maps\\castle.bsp C:\\HL\\maps\r\n"
        "COPY D:\\maps\\castle.pts C:\\HL\\maps\r\n";
    EXPECT_EQ(cs.form.text(controls::memoBAT), expected);
    EXPECT_EQ(tmp.read(R"(D:\hltools\vesk.bat)"), expected);
    EXPECT_EQ(cs.launcher.calls, (std::vector<test::RecordingLauncher::Call>{
                                     {R"(D:\hltools\vesk.bat)", "", R"(D:\hltools)"}}));
}

TEST_F(WindowsBatchTest, EmptyToolsFolderWritesToTheRoot) {
    cs.form.setText(controls::edMAP, R"(D:\maps\castle.map)");
    cs.form.setText(controls::edBSP, R"(C:\HL\maps)");
    btnCompileClick(cs.session);
    const std::string expected =
        "\r\n\r\n\r\n\r\n"
        "COPY D:\\maps\\castle.bsp C:\\HL\\maps\r\n"
        "COPY D:\\maps\\castle.pts C:\\HL\\maps\r\n";
    EXPECT_EQ(cs.form.text(controls::memoBAT), expected);
    EXPECT_EQ(tmp.read(R"(\vesk.bat)"), expected);
    EXPECT_EQ(cs.launcher.calls,
              (std::vector<test::RecordingLauncher::Call>{{R"(\vesk.bat)", "", ""}}));
}

}  // namespace
}  // namespace vesk::compile
