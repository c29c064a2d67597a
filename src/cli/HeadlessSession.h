#pragma once

#include <string>
#include <vector>

#include "core/MemoryForm.h"
#include "core/Services.h"
#include "core/Session.h"
#include "platform/InstallLayout.h"
#include "platform/Launcher.h"

// The program without its window: the state file read into a form in memory,
// and services that never ask anyone anything.
namespace vesk::cli {

// Dialogs with no one to answer: every question is cancelled, every message
// is kept for the caller to print.
class SilentDialogs : public core::Dialogs {
public:
    std::vector<std::string> messages;

    std::optional<std::string> pickFile(core::FileDialogKind, const std::string&, int,
                                        const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> pickDirectory() override { return std::nullopt; }
    std::optional<std::string> askSettingsName() override { return std::nullopt; }
    void message(const std::string& text) override { messages.push_back(text); }
    bool confirm(const std::string&, const std::string&) override { return false; }
};

class MemoryClipboard : public core::Clipboard {
public:
    std::string text() const override { return value_; }
    void setText(const std::string& text) override { value_ = text; }

private:
    std::string value_;
};

// A timer that never ticks: the command line ends long before an update
// would be due.
class IdleTimer : public core::Timer {
public:
    bool enabled() const override { return enabled_; }
    void setEnabled(bool on) override { enabled_ = on; }
    int interval() const override { return interval_; }
    void setInterval(int milliseconds) override { interval_ = milliseconds; }

private:
    bool enabled_ = false;
    int interval_ = 0;
};

// The command line runs its batches itself; nothing is opened for the user.
class NoLauncher : public platform::Launcher {
public:
    platform::LaunchResult open(const std::string&, const std::string&,
                                const std::string&) override {
        return {false, "Nothing is opened from the command line"};
    }
    platform::LaunchResult openDocument(const std::string&, const std::string&) override {
        return {false, "Nothing is opened from the command line"};
    }
    platform::LaunchResult openBatch(const std::string&, const std::string&,
                                     const std::string&) override {
        return {false, "Nothing is opened from the command line"};
    }
};

// A session over the in-memory form, loaded as the window loads at start-up.
class HeadlessSession {
public:
    // Runs the window's start-up over folders: the stored-settings list, the
    // tool names, the state file and the version list. Makes ProgramDir the
    // current directory, as the window does.
    explicit HeadlessSession(const platform::DataFolders& folders);
    HeadlessSession(const HeadlessSession&) = delete;
    HeadlessSession& operator=(const HeadlessSession&) = delete;

    core::Session& session() { return session_; }
    const SilentDialogs& dialogs() const { return dialogs_; }

private:
    core::MemoryForm form_ = core::MemoryForm::withNewWindowDefaults();
    SilentDialogs dialogs_;
    MemoryClipboard clipboard_;
    IdleTimer timer_;
    NoLauncher launcher_;
    core::Session session_{form_, dialogs_, clipboard_, timer_, launcher_};
};

}  // namespace vesk::cli
