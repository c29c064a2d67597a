#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "history/Repository.h"

namespace vesk::history {

// Writes runs into the history on a thread of its own, one after the other,
// so that the end of a compile never waits on the disk. The thread has its
// own connection to the history. Whatever is queued is written before the
// recorder is destroyed.
class Recorder {
public:
    // Called on the recorder's thread once a run is written (error empty)
    // or could not be (error says why).
    using Done = std::function<void(std::int64_t id, const std::string& error)>;

    explicit Recorder(std::string folder, Limits limits = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    void record(Run run, std::string log, Done done);
    // Returns once every run queued so far is written.
    void wait();

private:
    struct Job {
        Run run;
        std::string log;
        Done done;
    };
    void work();

    std::string folder_;
    Limits limits_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vesk::history
