#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "history/Repository.h"

namespace vesk::history {

// How long the recorder waits for a history that another program holds.
struct RecorderTiming {
    int waitMs = kWaitMs;   // each attempt's wait for the lock
    int retryMs = 1000;     // between attempts at a queued run
    int lastWaitMs = 5000;  // the last attempt, at the end, for every run left
};

// The history's own thread: it opens the history, writes the runs one after
// the other and answers the reads, so that neither the end of a compile nor
// a window ever waits on the disk or on another program holding the
// database.
//
// A run's log is packed into the log folder first, at once, whatever holds
// the database. When another program holds the database, the run stays
// queued and is tried again now and then; it is written once the lock goes,
// at the latest when the recorder is destroyed, which tries once more for a
// bounded time and otherwise reports the run as not recorded.
class Recorder {
public:
    // Called on the recorder's thread once a run is written (error empty)
    // or will not be (error says why).
    using Done = std::function<void(std::int64_t id, const std::string& error)>;
    // Called on the recorder's thread, once, when a run has to wait because
    // another program holds the history; the text says so.
    using Waiting = std::function<void(const std::string& reason)>;
    // A read of the history, on the recorder's thread.
    using Read = std::function<void(Repository& repository)>;
    // Called instead of (or after) a read that could not be done.
    using Failed = std::function<void(const std::string& error)>;
    // What the user should hear of the opening (a damaged file set aside).
    using Notice = std::function<void(const std::string& text)>;
    // Completes a run on the recorder's thread, before its log is packed:
    // what is slow to learn of a run (reading the .bsp it wrote), or was
    // taken on another thread while the run went on (its map).
    using Complete = std::function<void(Run& run)>;

    explicit Recorder(std::string folder, Limits limits = {}, RecorderTiming timing = {},
                      Notice notice = {});
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Records run with the log in logFile, as the file is now, once
    // complete has completed it.
    void record(Run run, std::string logFile, Done done, Waiting waiting = {},
                Complete complete = {});
    // Reads the history on the recorder's thread; failed gets the reason
    // when it cannot be opened or read throws.
    void read(Read read, Failed failed);
    // Returns once every run queued so far is written or given up, and
    // every read is done.
    void wait();
    // The runs queued and not written yet.
    std::size_t queued() const;

private:
    struct Job {
        Run run;
        std::string logFile;
        Done done;
        Waiting waiting;
        StoredLog log{};
        Complete complete{};
        std::optional<StoredLog> map;  // the packed copy of the map, when it keeps one
        bool told = false;             // waiting was called
        bool heldLog = false;          // logFile is a second name of the log, ours to remove
    };
    struct Query {
        Read read;
        Failed failed;
    };
    void work();
    Repository& open(int waitMs);
    void pack(Job& job);
    // Tries to write the job; false when it stays queued.
    bool write(Job& job, int waitMs, bool last);
    void finish(Job& job, std::int64_t id, const std::string& error);

    std::string folder_;
    Limits limits_;
    RecorderTiming timing_;
    Notice notice_;
    std::unique_ptr<Repository> repository_;  // used on the thread only
    mutable std::mutex mutex_;
    std::uint64_t held_ = 0;  // the second names given to logs so far
    std::condition_variable changed_;
    std::deque<Job> toPack_;
    std::deque<Job> toWrite_;
    std::deque<Query> queries_;
    bool busy_ = false;
    bool jobInHand_ = false;  // a run is being packed or written
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace vesk::history
