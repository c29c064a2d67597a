// COMPILE from the click to the compiled map: the real batch writer, the real
// launcher and the real batch runner, with the stub tool standing in for the
// four compile tools under their native names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeForm.h"
#include "Fakes.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "compile/CompileBatch.h"
#include "core/Session.h"
#include "platform/ShellLauncher.h"

namespace vesk {
namespace {

// A sandbox with the stub tools in tools/ and a session whose batches run
// detached, their output in tools/vesk.log.
class CompileEndToEndTest : public ::testing::Test {
protected:
    CompileEndToEndTest() {
        tmp.mkdir("tools");
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            test::installStubTool(tools, tool);
        launcher.disableTerminal();
        session.toolNames = core::defaultToolNames();
        session.programDir = tmp.path() + "/";
        form.setText(controls::edTools, tools);
    }

    // Presses COMPILE and waits for the detached run to print its summary.
    std::string compileAndWait() {
        compile::btnCompileClick(session);
        // The batch is written before the handler returns; only its run is detached.
        EXPECT_TRUE(tmp.exists("tools/vesk.bat")) << "COMPILE wrote no batch";
        const auto finished = [&] {
            return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos;
        };
        EXPECT_TRUE(test::eventually(finished)) << tmp.read("tools/vesk.log");
        return tmp.read("tools/vesk.log");
    }

    std::vector<std::string> stubCallsOn(const std::string& stem) const {
        std::vector<std::string> calls;
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            calls.push_back(test::stubCall(tools, tool, {stem}));
        return calls;
    }

    test::TempDir tmp;
    const std::string tools = test::realPath(tmp / "tools");
    test::FakeForm form = test::FakeForm::withNewWindowDefaults();
    test::ScriptedDialogs dialogs;
    test::FakeClipboard clipboard;
    test::ManualTimer timer;
    platform::ShellLauncher launcher{test::batchRunnerPath()};
    core::Session session{form, dialogs, clipboard, timer, launcher};
};

TEST_F(CompileEndToEndTest, CompileRunsTheFourToolsInOrderAndCopiesTheResults) {
    tmp.mkdir("maps");
    tmp.mkdir("hl/maps");
    const std::string maps = test::realPath(tmp / "maps");
    tmp.write("maps/castle.map", "{\n}\n");
    form.setText(controls::edMAP, maps + "/castle.map");
    form.setText(controls::edBSP, test::realPath(tmp / "hl/maps"));
    form.setChecked(controls::btnFast, true);
    form.setChecked(controls::btnExtra, true);

    const std::string log = compileAndWait();
    const std::string stem = maps + "/castle";
    EXPECT_EQ(test::stubCalls(tools), (std::vector<std::string>{
                                          test::stubCall(tools, "qcsg", {stem}),
                                          test::stubCall(tools, "qbsp2", {stem}),
                                          test::stubCall(tools, "vis", {"-fast", stem}),
                                          test::stubCall(tools, "qrad", {"-extra", stem}),
                                      }));
    // Every stub writes both files; the copies hold what the last tool, RAD, wrote.
    EXPECT_EQ(tmp.read("hl/maps/castle.bsp"), "bsp by qrad\n");
    EXPECT_EQ(tmp.read("hl/maps/castle.pts"), "pts by qrad\n");
    EXPECT_NE(log.find("6 command(s), 0 failed."), std::string::npos) << log;
}

// A file name may hold line feeds and blanks. Each value stays one argument
// of its own line: the lines a crafted name spells out are never run.
TEST_F(CompileEndToEndTest, AMapNameWithLineBreaksAndBlanksStaysOneArgument) {
    tmp.mkdir("my maps");
    tmp.mkdir("hl/my maps");
    const std::string maps = test::realPath(tmp / "my maps");
    const std::string name = "castle\nCD .\ntouch injected\nz";
    tmp.write("my maps/" + name + ".map", "{\n}\n");
    form.setText(controls::edMAP, maps + "/" + name + ".map");
    form.setText(controls::edBSP, test::realPath(tmp / "hl/my maps"));

    const std::string log = compileAndWait();
    const std::string stem = maps + "/castle CD . touch injected z";
    EXPECT_EQ(test::stubCalls(tools), stubCallsOn(stem));
    EXPECT_EQ(tmp.read("hl/my maps/castle CD . touch injected z.bsp"), "bsp by qrad\n");
    EXPECT_EQ(tmp.read("hl/my maps/castle CD . touch injected z.pts"), "pts by qrad\n");
    EXPECT_NE(log.find("6 command(s), 0 failed."), std::string::npos) << log;
    EXPECT_FALSE(tmp.exists("injected"));
    EXPECT_FALSE(tmp.exists("tools/injected"));
}

}  // namespace
}  // namespace vesk
