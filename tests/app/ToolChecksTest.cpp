// The marks the window puts on the options that the found tools reject,
// with the stub tool standing in for the tools.
#include "app/ToolChecks.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

#include "MainWindowFixture.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "app/Bytes.h"
#include "app/MainWidgets.h"
#include "platform/FileSystem.h"
#include "probe/ToolCheck.h"

namespace vesk::test {
namespace {

// Every option of a tool but those given, as the stub's list of options it knows.
std::string allBut(size_t tool, std::initializer_list<std::string> rejected) {
    std::string known;
    for (const probe::OfferedOption& o : probe::offeredOptions(tool)) {
        if (std::find(rejected.begin(), rejected.end(), o.name) == rejected.end())
            known += o.name + " ";
    }
    return known;
}

// CSG rejects -estimate, -v and -glview; BSP rejects -texdata; there is no
// VIS program; RAD prints no usage, so nothing of it is marked although it
// knows no option at all.
class ToolMarks : public ::testing::Test {
protected:
    ToolMarks() {
        for (const char* folder : {"program", "tools", "empty"})
            tmp.mkdir(folder);
        for (const char* tool : {"hlcsg", "hlbsp", "hlrad"})
            installStubTool(tools, tool);
        // The tool names of the state file; the ZHLT set names no program here.
        tmp.write("program/vesk.ini",
                  "[tools]\r\nqcsgName=hlcsg\r\nqbsp2Name=hlbsp\r\nvisName=hlvis\r\n"
                  "qradName=hlrad\r\n[ztools]\r\nqcsgName=zcsg\r\nqbsp2Name=zbsp\r\n"
                  "visName=zvis\r\nqradName=zrad\r\n");
        auto environment = testEnvironment(dialogs, clipboard, launcher, tmp / "program/vesk");
        environment.checkTools = true;
        window = std::make_unique<app::TformMain>(environment);
        window->setText(controls::edTools, tools);
    }

    app::ToolChecks& checks() { return *window->toolChecks(); }
    // Lets the window work until the probes are done and the marks settled.
    void settle() {
        ASSERT_TRUE(eventually([&] {
            QApplication::processEvents();
            return !checks().busy();
        }));
        checks().refresh();
    }
    QWidget* widget(WidgetName name) { return window->control(name.name); }
    // The widget that shows an option's caption: a check box, or an edit's label.
    QWidget* caption(QWidget* control) {
        for (auto* label : window->findChildren<QLabel*>()) {
            if (label->buddy() == control)
                return label;
        }
        return control;
    }
    // The option controls that carry a mark, each with its tooltip.
    std::map<std::string, std::string> marked() {
        std::map<std::string, std::string> found;
        for (size_t tool = 0; tool < probe::kToolCount; ++tool) {
            for (const compile::OptionRow& row : probe::toolRows(tool)) {
                QWidget* control = widget(row.control);
                const QString tip = control->toolTip();
                const bool coloured =
                    caption(control)->palette().color(QPalette::WindowText) == app::kNotAccepted;
                EXPECT_EQ(coloured, tip.startsWith("Not accepted by ")) << row.control;
                EXPECT_EQ(control->accessibleDescription(), tip) << row.control;
                if (!tip.isEmpty())
                    found[std::string{row.control.name()}] = app::toBytes(tip);
            }
        }
        return found;
    }

    CurrentDirectoryGuard cwd;
    TempDir tmp;
    const std::string tools = realPath(tmp / "tools");
    ScopedEnv env{{"VESK_STUB_USAGE", "-noskyclip -chart"},
                  {"VESK_STUB_KNOWS_hlcsg", allBut(0, {"-estimate", "-v", "-glview"})},
                  {"VESK_STUB_KNOWS_hlbsp", allBut(1, {"-texdata"})},
                  {"VESK_STUB_USAGE_hlrad", "none"}};
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    RecordingLauncher launcher;
    std::unique_ptr<app::TformMain> window;
};

TEST_F(ToolMarks, TheRejectedOptionsAreMarkedAndFollowTheToolsFolder) {
    settle();
    const std::string csg = "Not accepted by " + tools + "/hlcsg";
    const std::string bsp = "Not accepted by " + tools + "/hlbsp";
    const std::map<std::string, std::string> expected{
        {"btnQCSGEstimate", csg}, {"btnQCSGV", csg}, {"btnGlview", csg}, {"edQBSPTexdata", bsp}};
    EXPECT_EQ(marked(), expected);
    // The warning differs from the ZHLT blue, which the unmarked keep.
    EXPECT_NE(app::kNotAccepted, app::kBlue);
    EXPECT_EQ(caption(widget(controls::edQCSGTexdata))->palette().color(QPalette::WindowText),
              app::kBlue);
    EXPECT_EQ(caption(widget(controls::edQBSPTexdata))->toolTip().toStdString(), bsp);
    EXPECT_TRUE(platform::fs::fileExists(tmp / "program/vesk-tools.ini"));

    // Another tools folder, as typed: no tool there, no mark.
    const size_t runs = stubCalls(tools).size();
    qobject_cast<QLineEdit*>(widget(controls::edTools))->setText(app::fromBytes(tmp / "empty"));
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        return marked().empty();
    }));
    // Back again: the same marks, from what is known, without a new run.
    qobject_cast<QLineEdit*>(widget(controls::edTools))->setText(app::fromBytes(tools));
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        return marked() == expected;
    }));
    EXPECT_EQ(stubCalls(tools).size(), runs);
}

TEST_F(ToolMarks, TheMarksFollowTheToolNamesOfTheZhltSwitch) {
    settle();
    ASSERT_EQ(marked().size(), 4u);
    qobject_cast<QCheckBox*>(widget(controls::btnZHLT))->click();
    ASSERT_EQ(window->session().toolNames[0], "zcsg");
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        return marked().empty();
    }));
}

TEST_F(ToolMarks, AProgramThatChangesIsProbedAgain) {
    settle();
    ASSERT_TRUE(marked().contains("edQBSPTexdata"));
    const ScopedEnv knowsAll{{"VESK_STUB_KNOWS_hlbsp", allBut(1, {})}};
    const std::string bytes = platform::fs::readFile(stubToolPath()).value() + "padding";
    ASSERT_TRUE(platform::fs::writeFileAtomic(tools + "/hlbsp", bytes));
    ASSERT_TRUE(eventually([&] {
        QApplication::processEvents();
        return !marked().contains("edQBSPTexdata");
    }));
    EXPECT_EQ(marked().size(), 3u);
}

TEST_F(ToolMarks, ThePreflightNamesTheRejectedOptionsThatAreOnAndTheMissingTool) {
    settle();
    window->setChecked(controls::btnQCSGV, true);
    window->setChecked(controls::btnQCSGEstimate, true);  // ZHLT only, and ZHLT is off
    EXPECT_EQ(checks().preflightProblems(),
              (std::vector<std::string>{
                  "CSG: the option -v is not accepted by " + tools + "/hlcsg",
                  "VIS: cannot find the program hlvis in " + tools + " or on PATH"}));
    const std::string report = checks().report();
    EXPECT_NE(report.find("RAD: " + tools + "/hlrad\n  no usage text (exit 1); nothing marked"),
              std::string::npos)
        << report;
}

}  // namespace
}  // namespace vesk::test
