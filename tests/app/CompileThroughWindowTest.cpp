// COMPILE pressed on the real window, with the real batch writer, launcher and
// batch runner; the stub tool stands in for the four compile tools under their
// native names.
#include <QAbstractButton>
#include <QCheckBox>

#include "MainWindowFixture.h"
#include "StubHarness.h"
#include "platform/ShellLauncher.h"

namespace vesk::test {
namespace {

TEST(CompileThroughWindow, RunsTheFourToolsInOrderAndCopiesTheResults) {
    CurrentDirectoryGuard cwd;
    TempDir tmp;
    for (const char* folder : {"program", "tools", "maps", "hl/maps"})
        tmp.mkdir(folder);
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
    tmp.write("maps/castle.map", "{\n}\n");
    for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
        installStubTool(tools, tool);

    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    platform::ShellLauncher launcher(batchRunnerPath());
    launcher.disableTerminal();  // detached: the run's output goes to vesk.log
    app::TformMain window(testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk"));

    window.setText(controls::edMAP, maps + "/castle.map");
    window.setText(controls::edTools, tools);
    window.setText(controls::edBSP, tmp / "hl/maps");
    qobject_cast<QCheckBox*>(window.control(controls::btnFast))->click();
    qobject_cast<QAbstractButton*>(window.control(controls::btnQRAD))->click();  // RAD off
    qobject_cast<QAbstractButton*>(window.control(controls::btnCompile))->click();

    const std::string stem = maps + "/castle";
    EXPECT_EQ(window.text(controls::memoBAT), "qcsg.exe " + stem + "\r\nqbsp2.exe " + stem +
                                                  "\r\nvis.exe -fast " + stem + "\r\nCOPY " + stem +
                                                  ".bsp " + (tmp / "hl/maps") + "\r\nCOPY " + stem +
                                                  ".pts " + (tmp / "hl/maps") + "\r\n");
    ASSERT_TRUE(eventually([&] {
        return tmp.read("tools/vesk.log").find("command(s),") != std::string::npos;
    })) << tmp.read("tools/vesk.log");
    EXPECT_EQ(stubCalls(tools), (std::vector<std::string>{
                                    stubCall(tools, "qcsg", {stem}),
                                    stubCall(tools, "qbsp2", {stem}),
                                    stubCall(tools, "vis", {"-fast", stem}),
                                }));
    EXPECT_EQ(tmp.read("hl/maps/castle.bsp"), "bsp by vis\n");
    EXPECT_EQ(tmp.read("hl/maps/castle.pts"), "pts by vis\n");
    EXPECT_NE(tmp.read("tools/vesk.log").find("5 command(s), 0 failed."), std::string::npos)
        << tmp.read("tools/vesk.log");
}

}  // namespace
}  // namespace vesk::test
