#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "FakeSession.h"
#include "ScopedEnv.h"
#include "StubHarness.h"
#include "TempDir.h"
#include "TestPaths.h"
#include "cli/Commands.h"
#include "settings/StateFile.h"

namespace vesk::test {

// Whether the file validates against the JUnit schema in the fixtures.
inline bool validatesAsJunit(const std::string& file) {
    const std::string command = std::string{VESK_XMLLINT} + " --noout --schema " +
                                VESK_FIXTURES_DIR "/cli/junit.xsd '" + file + "' 2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// A sandbox for the command line: the program's folder with its version
// store, the stub tools under their native names in tools/, maps in maps/
// and the folder receiving the .bsp in hl/maps/.
class CliFixture : public ::testing::Test {
protected:
    struct Outcome {
        std::optional<int> code;
        std::string out;
        std::string err;
    };

    CliFixture() {
        for (const char* folder : {"prog/vc", "tools", "maps", "hl/maps"})
            tmp.mkdir(folder);
        for (const char* tool : {"qcsg", "qbsp2", "vis", "qrad"})
            installStubTool(tools, tool);
        env.folders = {prog, realPath(tmp / "prog/vc"), true};
        env.runner = batchRunnerPath();
    }

    // Saves the state file of a window with the new window's defaults, the
    // tools and BSP folders set, and then whatever change makes.
    void saveState(const std::function<void(FakeForm&)>& change = {}) {
        FakeSession fake;
        fake.session.programDir = prog;
        fake.form.setText(controls::edTools, tools);
        fake.form.setText(controls::edBSP, bspFolder);
        if (change)
            change(fake.form);
        settings::SaveStateFile(fake.session);
    }

    std::string map(const std::string& name) {
        tmp.write("maps/" + name, "{\n\"classname\" \"worldspawn\"\n}\n");
        return maps + "/" + name;
    }

    Outcome run(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        const auto code = cli::runCommandLine(args, env, out, err);
        return {code, out.str(), err.str()};
    }

    // The stub tools act like real ones on a sealed map unless a test says
    // otherwise.
    ScopedEnv sealed{{"VESK_STUB_MODE", "sealed"}};
    TempDir tmp;
    CurrentDirectoryGuard cwd;
    const std::string prog = realPath(tmp / "prog") + "/";
    const std::string tools = realPath(tmp / "tools");
    const std::string maps = realPath(tmp / "maps");
    const std::string bspFolder = realPath(tmp / "hl/maps");
    cli::Environment env;
};

}  // namespace vesk::test
