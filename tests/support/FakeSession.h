#pragma once

#include "FakeForm.h"
#include "Fakes.h"
#include "core/Session.h"

namespace vesk::test {

// A session over fakes: a form with the new window's defaults, scripted
// dialogs, a fake clipboard, a timer the test ticks, a recording launcher and
// the default tool names.
struct FakeSession {
    FakeSession() { session.toolNames = core::defaultToolNames(); }
    FakeSession(const FakeSession&) = delete;
    FakeSession& operator=(const FakeSession&) = delete;

    FakeForm form = FakeForm::withNewWindowDefaults();
    ScriptedDialogs dialogs;
    FakeClipboard clipboard;
    ManualTimer timer;
    RecordingLauncher launcher;
    core::Session session{form, dialogs, clipboard, timer, launcher};
};

}  // namespace vesk::test
