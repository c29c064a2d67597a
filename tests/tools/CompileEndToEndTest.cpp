// COMPILE from the click to the compiled map: the real batch writer, the real
// launcher and the real batch runner, with the stub tool standing in for the
// four compile tools under their native names.
#include <gtest/gtest.h>

#include "FakeForm.h"
#include "Fakes.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "compile/CommandLines.h"
#include "core/Session.h"
#include "platform/ShellLauncher.h"

namespace vesk {
namespace {

TEST(CompileEndToEndTest, CompileRunsTheFourToolsInOrderAndCopiesTheResults) {
    test::TempDir tmp;
    for (const char* folder : {"tools", "maps", "hl/maps"})
        tmp.mkdir(folder);
    const std::string tools = test::realPath(tmp / "tools");
    const std::string maps = test::realPath(tmp / "maps");
    const std::string bsp = test::realPath(tmp / "hl/maps");
    tmp.write("maps/castle.map", "{\n}\n");
    for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
        test::installStubTool(tools, tool);

    test::FakeForm form = test::FakeForm::withNewWindowDefaults();
    form.setText("edMAP", maps + "/castle.map");
    form.setText("edTools", tools);
    form.setText("edBSP", bsp);
    form.setChecked("btnFast", true);
    form.setChecked("btnExtra", true);
    test::ScriptedDialogs dialogs;
    test::FakeClipboard clipboard;
    test::ManualTimer timer;
    platform::ShellLauncher launcher(test::batchRunnerPath());
    launcher.disableTerminal();  // detached: the run's output goes to vesk.log
    core::Session session(form, dialogs, clipboard, timer, launcher);
    session.toolNames = core::defaultToolNames();
    session.programDir = tmp.path() + "/";

    compile::btnCompileClick(session);
    // The batch is written before the handler returns; only its run is detached.
    ASSERT_TRUE(tmp.exists("tools/vesk.bat")) << "COMPILE wrote no batch";

    const auto finished = [&] {
        return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos;
    };
    ASSERT_TRUE(test::eventually(finished)) << tmp.read("tools/vesk.log");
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
    EXPECT_NE(tmp.read("tools/vesk.log").find("6 command(s), 0 failed."), std::string::npos)
        << tmp.read("tools/vesk.log");
}

}  // namespace
}  // namespace vesk
