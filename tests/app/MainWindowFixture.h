#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "ControlNames.h"
#include "Fakes.h"
#include "TempDir.h"
#include "app/TformMain.h"

namespace vesk::test {

// The environment of a window over test services, as if the program were
// executablePath.
inline app::TformMain::Environment testEnvironment(core::Dialogs& dialogs,
                                                   core::Clipboard& clipboard,
                                                   platform::Launcher& launcher,
                                                   const std::string& executablePath) {
    app::TformMain::Environment environment;
    environment.dialogs = &dialogs;
    environment.clipboard = &clipboard;
    environment.launcher = &launcher;
    environment.executablePath = executablePath;
    // The tool check starts the tool programs by itself, which tests that
    // count the stub's runs must not see; the tests of the check turn it on.
    environment.checkTools = false;
    return environment;
}

// A main window whose program folder is a sandbox, with scripted dialogs, a
// fake clipboard and a recording launcher.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {}
    app::TformMain& window() {
        if (!window_) {
            window_ = std::make_unique<app::TformMain>(
                testEnvironment(dialogs, clipboard, launcher, programDir / "vesk"));
        }
        return *window_;
    }
    void closeWindow() { window_.reset(); }
    template <class T>
    T* control(WidgetName name) {
        auto* widget = qobject_cast<T*>(window().control(name.name));
        EXPECT_NE(widget, nullptr) << name.name;
        return widget;
    }

    CurrentDirectoryGuard cwd;
    TempDir programDir;
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    RecordingLauncher launcher;

private:
    std::unique_ptr<app::TformMain> window_;
};

}  // namespace vesk::test
