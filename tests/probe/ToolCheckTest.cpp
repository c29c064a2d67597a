/*
 * Checks the step between the window and the probe results: which options are on, which options a
 * probe should try, and what the user is told about the tools. toolSetup turns the form into
 * names, enabled flags and option lists, indexed CSG, BSP, VIS, RAD. preflightProblems and
 * toolReport then combine such a setup with the cached results and the files on disk. The
 * ToolProblems tests fill the setup and cache by hand, so no tool is run.
 */
#include "probe/ToolCheck.h"

#include <gtest/gtest.h>

#include "FakeSession.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "platform/FileSystem.h"

namespace vesk::probe {
namespace {

using test::TempDir;

TEST(ToolSetupOfWindow, AnOptionIsOnAsTheToolLineWouldCarryIt) {
    test::FakeSession fake;
    core::Form& form = fake.form;
    form.setText(controls::edTools, "/tools");
    form.setChecked(controls::btnVIS, false);
    form.setChecked(controls::btnGlview, true);
    form.setChecked(controls::btnQCSGEstimate, true);  // ZHLT only, and ZHLT is off
    form.setText(controls::edQCSGThreads, "4");
    form.setText(controls::edRed, "1");  // -ambient needs all three values
    form.setText(controls::edGreen, "1");
    form.setChecked(controls::btnQRADV, true);  // both give -verbose
    form.setChecked(controls::btnQRADVerbose, true);

    ToolSetup setup = toolSetup(fake.session);
    EXPECT_EQ(setup.toolsFolder, "/tools");
    EXPECT_EQ(setup.names, core::defaultToolNames());
    EXPECT_EQ(setup.enabled, (std::array<bool, 4>{true, true, false, true}));
    // Only names are kept: the 4 typed for the threads turns -threads on but does not appear.
    // -estimate is absent although its box is checked, because ZHLT is off.
    EXPECT_EQ(setup.optionsOn[0], (std::vector<std::string>{"-glview", "-threads"}));
    EXPECT_TRUE(setup.optionsOn[1].empty());
    EXPECT_EQ(setup.optionsOn[3], (std::vector<std::string>{"-verbose"}));

    // With ZHLT on and the third colour value filled in, the two options held back above appear,
    // and nothing else changes.
    form.setChecked(controls::btnZHLT, true);
    form.setText(controls::edBlue, "1");
    setup = toolSetup(fake.session);
    EXPECT_EQ(setup.optionsOn[0], (std::vector<std::string>{"-glview", "-threads", "-estimate"}));
    EXPECT_EQ(setup.optionsOn[3], (std::vector<std::string>{"-verbose", "-ambient"}));
}

TEST(OfferedOptions, EachOnceWithASampleWhereAValueFollows) {
    // Index 3 is RAD. The sample holds the words that follow an option when it is tried: none for
    // the switch -extra, "1" for -bounce and three values for -ambient.
    const auto rad = offeredOptions(3);
    const auto find = [&](const std::string& name) {
        return std::find_if(rad.begin(), rad.end(),
                            [&](const OfferedOption& o) { return o.name == name; });
    };
    // Two controls of the window give -verbose, yet it must be offered once.
    EXPECT_EQ(std::count_if(rad.begin(), rad.end(),
                            [](const OfferedOption& o) { return o.name == "-verbose"; }),
              1);
    ASSERT_NE(find("-extra"), rad.end());
    EXPECT_TRUE(find("-extra")->sample.empty());
    EXPECT_EQ(find("-bounce")->sample, (std::vector<std::string>{"1"}));
    EXPECT_EQ(find("-ambient")->sample.size(), 3u);
    EXPECT_EQ(find("-lights")->sample.size(), 1u);
}

// The tools folder holds the CSG and BSP programs and a Windows RAD program;
// VIS is missing, and there is no wine on the search path.
class ToolProblems : public ::testing::Test {
protected:
    // The keys come from the installed files, so both entries match until a test rewrites a
    // program. -glview is rejected but not switched on, which separates the warnings from the
    // report: only the report names it.
    void SetUp() override {
        dir.write("hlrad.exe", "MZ");
        setup.toolsFolder = dir.path();
        setup.names = {"hlcsg", "hlbsp", "hlvis", "hlrad.exe"};
        setup.enabled = {true, true, true, true};
        setup.optionsOn[0] = {"-estimate", "-v", "-chart"};
        // The same option is rejected for CSG, but the BSP entry has no usage text and so no
        // verdicts. It must give no warning.
        setup.optionsOn[1] = {"-estimate"};
        Capabilities caps;
        caps.key = programKey(csg).value();
        caps.usage = Usage::Read;
        caps.options = {{"-estimate", Verdict::Rejected},
                        {"-v", Verdict::Rejected},
                        {"-chart", Verdict::Listed},
                        {"-glview", Verdict::Rejected}};
        cache.store(caps);
        Capabilities mute;
        mute.key = programKey(bsp).value();
        mute.usage = Usage::Missing;
        mute.detail = "exit 1";
        cache.store(mute);
    }
    std::vector<std::string> problems() const {
        return preflightProblems(setup, cache, "/nonexistent");
    }

    // The folder comes first because the two stub tools are installed into it as the next members
    // are initialised.
    TempDir dir;
    std::string csg = test::installStubTool(dir.path(), "hlcsg");
    std::string bsp = test::installStubTool(dir.path(), "hlbsp");
    ToolSetup setup;
    CapabilityCache cache;
};

TEST_F(ToolProblems, OneLinePerMissingToolAndPerRejectedOptionThatIsOn) {
    // The lines follow the order of the tools, and within CSG the order of the options that are
    // on. -chart is on too but listed by the program, so it has no line.
    const std::vector<std::string> expected{
        "CSG: the option -estimate is not accepted by " + csg,
        "CSG: the option -v is not accepted by " + csg,
        "VIS: cannot find the program hlvis in " + dir.path() + " or on PATH",
        "RAD: hlrad.exe is a Windows program; install wine to run it",
    };
    EXPECT_EQ(problems(), expected);

    // A tool the batch does not run has no problems.
    setup.enabled = {false, true, false, true};
    // BSP is still enabled here and adds nothing, which leaves the RAD line alone.
    EXPECT_EQ(problems(), (std::vector<std::string>{expected[3]}));
}

TEST_F(ToolProblems, ARejectionIsForgottenWhenTheProgramChanges) {
    setup.enabled = {true, false, false, false};
    // The new content gives the file another key, so the entry from SetUp no longer applies. A
    // program without a matching entry raises no warning.
    ASSERT_TRUE(platform::fs::writeFileAtomic(csg, "#!/bin/sh\nexit 0\n"));
    EXPECT_TRUE(problems().empty());
}

TEST_F(ToolProblems, TheReportCoversAllFourTools) {
    // VIS is switched off, yet the report must still have its line, unlike the warnings.
    setup.enabled[2] = false;
    const std::string report = toolReport(setup, cache, "/nonexistent");
    const std::string expected =
        "CSG: " + csg + "\n  usage text read; not accepted: -estimate -glview -v\n" +
        "BSP: " + bsp + "\n  no usage text (exit 1); nothing marked\n" +
        "VIS: cannot find the program hlvis in " + dir.path() + " or on PATH\n" +
        "RAD: hlrad.exe is a Windows program; install wine to run it\n";
    EXPECT_EQ(report, expected);

    // Without entries the program is still found on disk, so its path stays in the report and only
    // the verdict line changes.
    cache = {};
    EXPECT_NE(toolReport(setup, cache, "/nonexistent").find(csg + "\n  not probed yet\n"),
              std::string::npos);
}

}  // namespace
}  // namespace vesk::probe
