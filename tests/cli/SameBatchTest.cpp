// `vesk compile` writes the batch COMPILE writes, byte for byte: the window
// starts on the saved state and COMPILE is pressed on the same map.
#include <string>
#include <vector>

#include "CliFixture.h"
#include "compile/CompileBatch.h"
#include "handlers/SettingsLoad.h"
#include "handlers/StartUp.h"
#include "platform/FileSystem.h"
#include "settings/StoredSettings.h"

namespace vesk::test {
namespace {

using SameBatchTest = CliFixture;

TEST_F(SameBatchTest, CompileFromTheCommandLineWritesTheBatchCompileWrites) {
    tmp.mkdir("my tools");
    tmp.mkdir("game dir/maps");
    for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
        installStubTool(tmp / "my tools", tool);
    // Stored settings that switch other options on than the state has.
    {
        // Saved under the program's folder as fine.stg, the file that --settings finds by the bare
        // name "fine" and that the window loads by its full path.
        FakeSession stored;
        stored.session.programDir = prog;
        stored.form.setChecked(controls::btnExtra, true);
        stored.form.setText(controls::edBounce, "4");
        stored.form.setChecked(controls::btnQCSGNoclip, true);
        settings::SaveSettingsFile(stored.session, prog + "fine.stg");
    }
    struct Case {
        const char* name;
        std::function<void(FakeForm&)> state;
        std::vector<std::string> options;
        // What the window does after start-up for the same result.
        std::function<void(core::Session&)> inWindow;
    };
    // Real paths, so that the window's form and the command line are given the very same text. A
    // different spelling of one folder would make the batches differ.
    const std::string blankTools = realPath(tmp / "my tools");
    const std::string blankBsp = realPath(tmp / "game dir/maps");
    // A case describes one setup twice: state and options for the command line, state and inWindow
    // for the window. Whoever adds an option to one side has to add the matching action to the
    // other, or the comparison fails for a reason that lies in the test.
    const Case cases[] = {
        {"the new window's options", {}, {}, {}},
        {"every tool option of the set",
         [](FakeForm& f) {
             for (auto c : {controls::btnFast, controls::btnExtra, controls::btnQCSGNoclip,
                            controls::btnNotjunc, controls::btnQRADChart, controls::btnDump})
                 f.setChecked(c, true);
             f.setText(controls::edBounce, "8");
             f.setText(controls::edGamma, "0.6");
             f.setText(controls::edQCSGThreads, "2");
         },
         {},
         {}},
        {"ZHLT with the WAD list included",
         [](FakeForm& f) {
             f.setChecked(controls::btnZHLT, true);
             f.setChecked(controls::btnQCSGWadinclude, true);
             f.setChecked(controls::btnQCSGChart, true);
             f.setItems(controls::listWAD, {"/hl/valve/halflife.wad", "/hl/mod/my mod.wad"});
         },
         {},
         {}},
        {"tools off, no BSP folder",
         [](FakeForm& f) {
             f.setChecked(controls::btnVIS, false);
             f.setChecked(controls::btnQRAD, false);
             f.setText(controls::edBSP, "");
         },
         {},
         {}},
        {"folders with blanks from the command line",
         {},
         {"--tools", blankTools, "--bsp", blankBsp},
         [&](core::Session& s) {
             s.form.setText(controls::edTools, blankTools);
             s.form.setText(controls::edBSP, blankBsp);
         }},
        {"stored settings",
         [](FakeForm& f) { f.setChecked(controls::btnFast, true); },
         {"--settings", "fine"},
         [&](core::Session& s) { handlers::LoadSettingsFile(s, prog + "fine.stg"); }},
    };
    const std::string castle = map("castle.map");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from the new window's defaults on each call and replaces the saved state, so the
        // options of one case do not leak into the next. It must come before both runs, since both
        // begin from this file.
        saveState(c.state);
        std::string windowBatch;
        {
            FakeSession window;
            handlers::FormCreate(window.session, env.folders);
            // Most cases leave inWindow empty, and calling an empty std::function would throw.
            if (c.inWindow)
                c.inWindow(window.session);
            window.form.setText(controls::edMAP, castle);
            compile::btnCompileClick(window.session);
            // COMPILE writes its batch to the tools folder set in the form, which one case
            // changes, so the path is taken from the form and not from the fixture. A file that
            // cannot be read gives an empty string.
            windowBatch = platform::fs::readFile(window.form.text(controls::edTools) + "/vesk.bat")
                              .value_or(std::string{});
        }
        // Stops here if the window wrote no batch, as there would be nothing meaningful to compare
        // with.
        ASSERT_FALSE(windowBatch.empty());
        std::vector<std::string> args{"compile"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(castle);
        const Outcome o = run(args);
        // Code 2 means that the arguments were refused and no batch was written. Codes 0 and 1 are
        // both accepted, because the test compares the text of the batch and not how the tools
        // fared.
        ASSERT_NE(o.code, 2) << o.err;
        EXPECT_EQ(tmp.read("maps/castle.vesk.bat"), windowBatch);
    }
}

}  // namespace
}  // namespace vesk::test
