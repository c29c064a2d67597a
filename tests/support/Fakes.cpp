/*
 * Answers dialogs from queues filled beforehand and runs a countdown that moves only when told to.
 * Each dialog call is recorded before it is answered, so a test can check both what was asked and
 * how the caller took the answer.
 */
#include "Fakes.h"

namespace vesk::test {

namespace {
template <class T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = queue.front();
    queue.pop_front();
    return value;
}
}  // namespace

std::optional<std::string> ScriptedDialogs::pickFile(core::FileDialogKind kind,
                                                     const std::string& title, int filterIndex,
                                                     const std::string& offeredName) {
    fileRequests.push_back({kind, title, filterIndex, offeredName});
    return takeFront(fileAnswers, std::optional<std::string>{});
}

std::optional<std::string> ScriptedDialogs::pickDirectory() {
    ++directoryRequests;
    return takeFront(directoryAnswers, std::optional<std::string>{});
}

std::optional<std::string> ScriptedDialogs::askSettingsName() {
    ++nameRequests;
    return takeFront(nameAnswers, std::optional<std::string>{});
}

void ScriptedDialogs::message(const std::string& text) {
    messages.push_back(text);
    if (whileMessageOpen)
        whileMessageOpen();
}

bool ScriptedDialogs::confirm(const std::string& text, const std::string& caption) {
    confirmations.push_back({text, caption});
    // The hook runs before the answer is taken, so it can still queue one; with none queued the
    // answer is no.
    if (whileConfirmOpen)
        whileConfirmOpen();
    return takeFront(confirmAnswers, false);
}

void ManualTimer::restart() {
    remaining_ = interval_;
    ++restarts;
}

void ManualTimer::setEnabled(bool on) {
    // Enabling a running timer must not start its countdown anew or count as a restart.
    if (on == enabled_)
        return;
    enabled_ = on;
    if (on)
        restart();
}

void ManualTimer::setInterval(int milliseconds) {
    if (milliseconds == interval_)
        return;
    interval_ = milliseconds;
    if (enabled_)
        restart();
    else
        remaining_ = interval_;
}

// Time is used up one countdown at a time: from 1000 left at interval 1000, advancing 2500 ticks
// twice and leaves 500. The countdown is refilled before onTick, so changes the callback makes to
// the timer hold for the next round; if it disables the timer, the rest of the time is dropped.
void ManualTimer::advance(int milliseconds) {
    while (enabled_ && milliseconds >= remaining_) {
        milliseconds -= remaining_;
        remaining_ = interval_;
        if (onTick)
            onTick();
    }
    if (enabled_)
        remaining_ -= milliseconds;
}

}  // namespace vesk::test
