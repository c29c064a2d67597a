/*
 * Splits a chunked stream into output and marks. feed passes plain bytes straight from the chunk
 * and gathers a possible mark in held_, which lasts from one call to the next. release has to
 * follow the last chunk, or the bytes still in held_ never reach the sink.
 */
#include "console/RunMarks.h"

namespace vesk::console {

namespace {

bool mayBecomeAMark(std::string_view bytes) {
    return kEventMark.starts_with(bytes) || kEndMark.starts_with(bytes);
}

}  // namespace

void RunMarkFilter::feed(std::string_view chunk, Sink& sink) {
    const char first = kEventMark[0];  // which appears in no mark again
    size_t start = 0;                  // the first byte not handed on yet
    size_t at = 0;
    while (at < chunk.size()) {
        if (held_.empty()) {
            const size_t found = chunk.find(first, at);
            if (found == std::string_view::npos)
                break;
            if (found > start)
                sink.runOutput(chunk.substr(start, found - start));
            held_.push_back(first);
            at = start = found + 1;
            continue;
        }
        held_.push_back(chunk[at]);
        at = start = at + 1;
        if (held_ == kEventMark || held_ == kEndMark) {
            const RunMark mark = held_ == kEventMark ? RunMark::Event : RunMark::End;
            held_.clear();
            sink.runMark(mark);
        } else if (!mayBecomeAMark(held_)) {
            // Output after all; its last byte may still start a mark.
            const char last = held_.back();
            // Only the byte that broke the match can start a new mark, so it is parted from the
            // rest. After ESC ] ESC, the first two bytes go out and the second ESC is held.
            held_.pop_back();
            sink.runOutput(held_);
            held_.clear();
            if (last == first)
                held_.push_back(last);
            else
                sink.runOutput(std::string_view(&last, 1));
        }
    }
    if (start < chunk.size())
        sink.runOutput(chunk.substr(start));
}

void RunMarkFilter::release(Sink& sink) {
    if (!held_.empty())
        sink.runOutput(held_);
    held_.clear();
}

}  // namespace vesk::console
