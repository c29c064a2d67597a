#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>

#include "console/PtyProcess.h"
#include "console/RunEvents.h"
#include "console/RunMarks.h"
#include "console/RunModel.h"
#include "platform/UniqueFd.h"

namespace vesk::console {

// Reads a run's output and events from the runner's process and hands them
// to the model in one order, logging the output. The events travel on a
// pipe and the output through the terminal, which hands bytes on later; the
// runner marks each event's place in the output (console/RunMarks.h), and
// an event takes effect once the output before its mark is in.
class RunFeed : private RunMarkFilter::Sink {
public:
    // The time now, in the model's milliseconds.
    using Clock = std::function<std::int64_t()>;

    RunFeed(PtyProcess& process, RunModel& model, platform::UniqueFd log, Clock now);

    // Reads the output waiting, up to about limit bytes. False once every
    // holder of the terminal has closed it.
    bool readOutput(std::size_t limit);
    // Reads the events waiting and hands on those whose place in the output
    // has been reached. False once the pipe has closed.
    bool readEvents();
    // The output is over: the bytes held back as a possible mark go on as
    // output, and every event read goes to the model, its mark come or not.
    void end();
    // The runner's end mark has been read: everything the tools wrote is in.
    bool endSeen() const { return endSeen_; }

private:
    void runOutput(std::string_view bytes) override;
    void runMark(RunMark mark) override;
    // Reads the pipe into the events waiting for their mark.
    bool readEventPipe();
    void applyEvents(bool all);

    PtyProcess& process_;
    RunModel& model_;
    platform::UniqueFd log_;
    Clock now_;
    RunMarkFilter marks_;
    EventReader reader_;
    std::deque<RunEvent> pending_;  // read, but their output is not all in
    std::size_t eventMarks_ = 0;    // the event marks read in the output
    std::size_t eventsApplied_ = 0;
    bool endSeen_ = false;
};

}  // namespace vesk::console
