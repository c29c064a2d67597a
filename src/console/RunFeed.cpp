#include "console/RunFeed.h"

#include <utility>

#include "platform/FileSystem.h"

namespace vesk::console {

RunFeed::RunFeed(PtyProcess& process, RunModel& model, platform::UniqueFd log, Clock now)
    : process_(process), model_(model), log_(std::move(log)), now_(std::move(now)) {}

bool RunFeed::readOutput(std::size_t limit) {
    return process_.readOutput(limit,
                               [this](std::string_view bytes) { marks_.feed(bytes, *this); });
}

bool RunFeed::readEvents() {
    const bool open = readEventPipe();
    applyEvents(false);
    return open;
}

bool RunFeed::readEventPipe() {
    return process_.readEvents([this](std::string_view bytes) {
        reader_.feed(bytes, [this](const RunEvent& e) { pending_.push_back(e); });
    });
}

void RunFeed::end() {
    marks_.release(*this);
    readEventPipe();
    applyEvents(true);  // those whose mark never came
}

void RunFeed::runOutput(std::string_view bytes) {
    if (bytes.empty())
        return;
    platform::fs::writeAll(log_.get(), bytes);
    model_.onOutput(bytes);
}

void RunFeed::runMark(RunMark mark) {
    if (mark == RunMark::End) {
        endSeen_ = true;
        return;
    }
    // The runner sends an event before it writes the event's mark, so an
    // event whose mark is here is in its pipe, if not read yet; the output
    // after the mark must wait for it.
    ++eventMarks_;
    if (pending_.size() < eventMarks_ - eventsApplied_)
        readEventPipe();
    applyEvents(false);
}

void RunFeed::applyEvents(bool all) {
    while (!pending_.empty() && (all || eventsApplied_ < eventMarks_)) {
        model_.onEvent(pending_.front(), now_());
        pending_.pop_front();
        ++eventsApplied_;
    }
}

}  // namespace vesk::console
