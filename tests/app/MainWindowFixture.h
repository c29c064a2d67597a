#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "Fakes.h"
#include "TempDir.h"
#include "app/TformMain.h"

namespace vesk::test {

// A main window whose program folder is a sandbox, with scripted dialogs, a
// fake clipboard and a recording launcher.
class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {}
    app::TformMain& window() {
        if (!window_) {
            app::TformMain::Environment environment;
            environment.dialogs = &dialogs;
            environment.clipboard = &clipboard;
            environment.launcher = &launcher;
            environment.executablePath = programDir / "vesk";
            window_ = std::make_unique<app::TformMain>(environment);
        }
        return *window_;
    }
    void closeWindow() { window_.reset(); }
    template <class T>
    T* control(const char* name) {
        auto* widget = qobject_cast<T*>(window().control(name));
        EXPECT_NE(widget, nullptr) << name;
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
