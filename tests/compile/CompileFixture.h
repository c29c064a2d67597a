#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakeForm.h"
#include "Fakes.h"
#include "core/Session.h"
#include "platform/PathRules.h"

namespace vesk::test {

// A session over a form with the new window's defaults, the default tool
// names and a launcher that records what it is asked to start.
struct CompileSession {
    explicit CompileSession(platform::PathRules rules = platform::PathRules::native()) {
        session.rules = rules;
        session.toolNames = core::defaultToolNames();
    }

    FakeForm form = FakeForm::withNewWindowDefaults();
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    ManualTimer timer;
    RecordingLauncher launcher;
    core::Session session{form, dialogs, clipboard, timer, launcher};
};

}  // namespace vesk::test
