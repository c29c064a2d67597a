/*
 * Turns the lines of a batch into numbered steps and passes one formatted event to the emitter for
 * each change in them. plan comes first: it fills the line table, the step texts and the reported
 * flags that the later calls index by step number. start then keeps the map stem and leak stamps
 * of one step, and end judges that same step by them, so the two are called in pairs and not
 * interleaved. finish closes what is still open and sends the exit code.
 */
#include "tools/StepEvents.h"

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <utility>

#include "tools/BatchText.h"

namespace vesk::tools {

namespace {

// The line as the runner reads it: without blanks around it and the "@"
// signs that hide it.
std::string_view commandText(std::string_view line) {
    // Blanks are trimmed again after each "@", so " @ @copy a b" becomes "copy a b".
    line = trimBlanks(line);
    while (!line.empty() && line.front() == '@')
        line = trimBlanks(line.substr(1));
    return line;
}

std::string baseName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

}  // namespace

StepEvents::StepEvents(Emit emit, bool watchLeaks)
    : emit_(std::move(emit)), watchLeaks_(watchLeaks) {}

void StepEvents::send(const console::RunEvent& event) {
    if (emit_)
        emit_(console::formatEvent(event));
}

void StepEvents::plan(const std::vector<std::string>& lines,
                      const std::function<bool(std::string_view)>& isStep) {
    // Only steps are numbered: a remark, a COPY and a program give -1, 0, 1.
    stepOfLine_.assign(lines.size(), -1);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string_view text = commandText(lines[i]);
        if (!isStep(text))
            continue;
        console::RunEvent e;
        e.type = console::RunEvent::Type::Step;
        e.index = static_cast<int>(lines_.size());
        // isStep has to refuse blank text, because the first word is read unchecked.
        const std::vector<std::string> words = splitBatchWords(text);
        e.kind = upperCase(words.front()) == "COPY" ? console::StepKind::Copy
                                                    : console::StepKind::Program;
        e.name = e.kind == console::StepKind::Copy ? "COPY" : baseName(words.front());
        e.line = std::string{text};
        stepOfLine_[i] = e.index;
        lines_.push_back(e.line);
        send(e);
    }
    reported_.assign(lines_.size(), false);
}

int StepEvents::stepOf(size_t lineIndex) const {
    return lineIndex < stepOfLine_.size() ? stepOfLine_[lineIndex] : -1;
}

void StepEvents::start(int step, const std::string& folder) {
    const std::vector<std::string> words = splitBatchWords(lines_[static_cast<size_t>(step)]);
    const bool program = upperCase(words.front()) != "COPY";
    // A COPY empties the stem, so end cannot judge it by the map of an earlier program.
    stem_ = program ? console::mapStemOf(words, folder) : std::string{};
    before_ = console::leakStamps(stem_);
    console::RunEvent e;
    e.type = console::RunEvent::Type::Start;
    e.index = step;
    e.stem = stem_;
    send(e);
}

console::StepState StepEvents::end(int step, console::StepState state, const std::string& status) {
    // Only a Done step can become a leak; a failed one keeps its state.
    if (watchLeaks_ && !stem_.empty() && state == console::StepState::Done &&
        !console::leakFilesWritten(stem_, before_).empty())
        state = console::StepState::Leak;
    reported_[static_cast<size_t>(step)] = true;
    console::RunEvent e;
    e.type = console::RunEvent::Type::End;
    e.index = step;
    e.state = state;
    e.status = status;
    send(e);
    return state;
}

void StepEvents::skip(int step, console::StepState state) {
    if (reported_[static_cast<size_t>(step)])
        return;
    reported_[static_cast<size_t>(step)] = true;
    console::RunEvent e;
    e.type = console::RunEvent::Type::End;
    e.index = step;
    e.state = state;
    send(e);
}

void StepEvents::finish(int code, console::StepState state) {
    // skip passes over steps that already have an End event. A step started but not ended is
    // closed here too.
    for (size_t i = 0; i < reported_.size(); ++i)
        skip(static_cast<int>(i), state);
    console::RunEvent e;
    e.type = console::RunEvent::Type::Finish;
    // For Finish, index carries the exit code, not a step number.
    e.index = code;
    send(e);
}

StepEvents::Emit eventsToDescriptor(int fd) {
    return [fd](std::string_view event) {
        // SIGPIPE stays blocked for the write only (the tools inherit our
        // usual mask); one raised by a closed reader is taken back here.
        sigset_t pipe;
        sigset_t usual;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &pipe, &usual);
        bool broken = false;
        while (!event.empty()) {
            const ssize_t n = ::write(fd, event.data(), event.size());
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Only EPIPE comes with a SIGPIPE to take back; after another error the rest of
                // the event is dropped.
                broken = errno == EPIPE;
                break;
            }
            // A write may take only part of the event; the loop goes on with the rest.
            event.remove_prefix(static_cast<size_t>(n));
        }
        if (broken) {
            // A zero timeout takes the pending signal without waiting. This must precede restoring
            // the mask, or the signal would be delivered then.
            const timespec none{0, 0};
            ::sigtimedwait(&pipe, nullptr, &none);
        }
        ::pthread_sigmask(SIG_SETMASK, &usual, nullptr);
    };
}

}  // namespace vesk::tools
