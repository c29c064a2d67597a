/*
 * Folds two streams, events and output, into one picture of the run. onEvent moves the steps
 * through their states and sets running_; onOutput feeds the line assembler, and each line it ends
 * comes back to lineEnded, which credits it to the step running_ names. The order of the calls
 * therefore matters: output fed before a step's start or after its end adds nothing to its
 * progress or leak findings. finished_ closes the run, by a finish event or by cancel, and summary
 * and succeeded test it first.
 */
#include "console/RunModel.h"

#include <algorithm>
#include <cstdio>

namespace vesk::console {

namespace {

// How many of the last lines a step's start looks back through for the
// runner's echo of it.
constexpr size_t kRecentLines = 64;

// The longest line being written that is read for progress: a progress line
// is short, and reading a long one again for every chunk would cost time in
// proportion to its square.
constexpr size_t kProgressLineBytes = 4096;

}  // namespace

// Cuts off instead of rounding: 59,999 ms gives "59.9 s", so the short form never shows 60.0. A
// negative span counts as 0.
std::string elapsedText(std::int64_t ms) {
    if (ms < 0)
        ms = 0;
    char text[48];
    if (ms < 60'000) {
        std::snprintf(text, sizeof text, "%lld.%lld s", static_cast<long long>(ms / 1000),
                      static_cast<long long>(ms % 1000 / 100));
    } else {
        const long long seconds = ms / 1000;
        std::snprintf(text, sizeof text, "%lld min %02lld s", seconds / 60, seconds % 60);
    }
    return text;
}

StepRow* RunModel::row(int index) {
    if (index < 0 || static_cast<size_t>(index) >= steps_.size())
        return nullptr;
    return &steps_[static_cast<size_t>(index)];
}

// The first leak of the run stays, so a LEAK line and the later end of the same step make one
// report. The place is left empty for lineEnded to fill.
void RunModel::noteLeak(int index) {
    if (leak_)
        return;
    const StepRow* r = row(index);
    leak_ = LeakReport{index, r != nullptr && !r->stem.empty() ? r->stem + ".pts" : "", {}};
}

void RunModel::onEvent(const RunEvent& e, std::int64_t nowMs) {
    switch (e.type) {
        case RunEvent::Type::Step:
            // Steps are taken only in order from 0. An index that repeats or skips ahead is
            // ignored, so an index is always a position in steps_.
            if (static_cast<size_t>(e.index) == steps_.size())
                steps_.push_back({e.name, e.line, e.kind, StepState::Waiting, {}, {}});
            return;
        case RunEvent::Type::Start:
            if (StepRow* r = row(e.index)) {
                r->state = StepState::Running;
                r->startedMs = nowMs;
                r->stem = e.stem;
                // The runner shows each command before it runs it, as
                // "<folder>>line"; that echo may have been read already,
                // with some of the step's output after it.
                r->firstLine = lineCount_;
                awaitingEcho_ = true;
                const std::string echo = ">" + r->line;
                for (size_t back = 1; back <= recent_.size(); ++back) {
                    // recentNext_ is one past the newest line, and adding the size keeps the
                    // unsigned difference from wrapping: with 3 lines held and recentNext_ at 3,
                    // back 1 gives (3 + 3 - 1) % 3 = 2.
                    const size_t at = (recentNext_ + recent_.size() - back) % recent_.size();
                    if (recent_[at].ends_with(echo)) {
                        r->firstLine = lineCount_ - back;
                        awaitingEcho_ = false;
                        break;
                    }
                }
                running_ = e.index;
                progress_.reset();
            }
            return;
        case RunEvent::Type::End:
            if (StepRow* r = row(e.index)) {
                r->state = e.state;
                // A tool that reports a leak in words and still exits 0 has
                // not compiled a sealed map.
                if (r->leakLine && r->state == StepState::Done)
                    r->state = StepState::Leak;
                r->status = e.status;
                r->endedMs = r->startedMs >= 0 ? nowMs : -1;
                if (r->state == StepState::Leak)
                    noteLeak(e.index);
                if (running_ == e.index)
                    running_ = -1;
            }
            return;
        case RunEvent::Type::Finish:
            finished_ = true;
            // A finish event carries the exit code in its index.
            exitCode_ = e.index;
            running_ = -1;
            return;
    }
}

void RunModel::onOutput(std::string_view bytes) {
    lines_.feed(bytes);
    // The line still being written is read too, so progress moves before the line ends. A line
    // without progress leaves the last value standing.
    if (running_ >= 0 && lines_.current().size() <= kProgressLineBytes) {
        if (const auto p = progressOf(lines_.current()))
            progress_ = p;
    }
}

void RunModel::lineEnded(std::string_view line) {
    ++lineCount_;
    if (recent_.size() < kRecentLines)
        recent_.emplace_back(line);
    else
        recent_[recentNext_].assign(line);
    recentNext_ = (recentNext_ + 1) % kRecentLines;
    if (running_ >= 0 && awaitingEcho_) {
        StepRow& r = steps_[static_cast<size_t>(running_)];
        if (line.ends_with(">" + r.line)) {
            r.firstLine = lineCount_ - 1;
            awaitingEcho_ = false;
        } else if (!line.empty()) {
            awaitingEcho_ = false;  // echo is off: the output starts here
        }
    }
    if (running_ >= 0) {
        if (const auto p = progressOf(line))
            progress_ = p;
        if (isLeakLine(line)) {
            steps_[static_cast<size_t>(running_)].leakLine = true;
            noteLeak(running_);
        }
        // Comes after noteLeak, so the line with LEAK may itself give the place; if not, later
        // lines of the same step are tried until one does.
        if (leak_ && leak_->step == running_ && !leak_->place)
            leak_->place = leakPlaceOf(line);
    }
    sink_.lineEnded(line, lineKind(line));
}

void RunModel::cancel(std::int64_t nowMs, bool stopped) {
    if (finished_ && !stopped)
        return;
    cancelled_ = true;
    finished_ = true;
    for (StepRow& r : steps_) {
        // Steps that have ended keep their state. A waiting step keeps endedMs at -1, since it
        // never ran.
        if (r.state == StepState::Running) {
            r.endedMs = nowMs;
            r.state = StepState::Cancelled;
        } else if (r.state == StepState::Waiting) {
            r.state = StepState::Cancelled;
        }
    }
    running_ = -1;
}

bool RunModel::succeeded() const {
    if (!finished_ || cancelled_ || exitCode_ != 0)
        return false;
    return std::all_of(steps_.begin(), steps_.end(),
                       [](const StepRow& r) { return console::succeeded(r.state); });
}

std::string RunModel::summary(std::int64_t startMs, std::int64_t nowMs) const {
    if (!finished_)
        return {};
    const std::string total = elapsedText(nowMs - startMs);
    if (cancelled_)
        return "Cancelled after " + total;
    // The first bad step in order names the result; the exit code speaks only when no step is to
    // blame.
    for (const StepRow& r : steps_) {
        if (r.state == StepState::Leak)
            return "Leak found by " + r.name + " (" + total + ")";
        if (r.state == StepState::Failed || r.state == StepState::Cancelled)
            return "Failed at " + r.name + " (" + total + ")";
    }
    if (exitCode_ != 0)
        return "Failed with exit code " + std::to_string(exitCode_) + " (" + total + ")";
    return "Succeeded in " + total;
}

}  // namespace vesk::console
