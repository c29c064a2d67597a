#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Services.h"
#include "platform/Launcher.h"

namespace vesk::test {

// Dialogs that answer from scripts and record what they were asked.
class ScriptedDialogs : public core::Dialogs {
public:
    struct FileRequest {
        core::FileDialogKind kind;
        std::string title;
        int filterIndex;
        std::string offeredName;
    };
    struct Confirmation {
        std::string text;
        std::string caption;
    };

    // Answers, taken in order; an empty queue answers "cancelled".
    std::deque<std::optional<std::string>> fileAnswers;
    std::deque<std::optional<std::string>> directoryAnswers;
    std::deque<std::optional<std::string>> nameAnswers;
    std::deque<bool> confirmAnswers;
    // Runs while a confirmation is open, before it is answered: stands for
    // events such as timer ticks that the modal loop still delivers.
    std::function<void()> whileConfirmOpen;
    // Runs while a message is open, before it is closed.
    std::function<void()> whileMessageOpen;

    std::vector<FileRequest> fileRequests;
    int directoryRequests = 0;
    int nameRequests = 0;
    std::vector<std::string> messages;
    std::vector<Confirmation> confirmations;

    std::optional<std::string> pickFile(core::FileDialogKind kind, const std::string& title,
                                        int filterIndex, const std::string& offeredName) override;
    std::optional<std::string> pickDirectory() override;
    std::optional<std::string> askSettingsName() override;
    void message(const std::string& text) override;
    bool confirm(const std::string& text, const std::string& caption) override;
};

class FakeClipboard : public core::Clipboard {
public:
    std::string value;
    std::string text() const override { return value; }
    void setText(const std::string& text) override { value = text; }
};

// A timer that a test ticks by hand: advance() moves time on and runs onTick
// for every countdown that runs out.
class ManualTimer : public core::Timer {
public:
    explicit ManualTimer(bool on = true, int intervalMs = 1000)
        : enabled_(on), interval_(intervalMs), remaining_(intervalMs) {}

    std::function<void()> onTick;
    int restarts = 0;  // how often a countdown was started anew

    bool enabled() const override { return enabled_; }
    void setEnabled(bool on) override;
    int interval() const override { return interval_; }
    void setInterval(int milliseconds) override;
    int remaining() const { return remaining_; }
    void advance(int milliseconds);

private:
    void restart();
    bool enabled_;
    int interval_;
    int remaining_;
};

// A launcher that records its calls and starts nothing.
class RecordingLauncher : public platform::Launcher {
public:
    struct Call {
        std::string file;
        std::string parameters;
        std::string workingFolder;
        bool document = false;         // asked to open a document, not to run a program
        std::string halfLifeFolder{};  // handed with a batch
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;
    platform::LaunchResult open(const std::string& file, const std::string& parameters,
                                const std::string& workingFolder) override {
        calls.push_back({file, parameters, workingFolder});
        return {true, {}};
    }
    platform::LaunchResult openDocument(const std::string& file,
                                        const std::string& workingFolder) override {
        calls.push_back({file, "", workingFolder, true});
        return {true, {}};
    }
    platform::LaunchResult openBatch(const std::string& batch, const std::string& workingFolder,
                                     const std::string& halfLifeFolder) override {
        calls.push_back({batch, "", workingFolder, false, halfLifeFolder});
        return {true, {}};
    }
};

}  // namespace vesk::test
