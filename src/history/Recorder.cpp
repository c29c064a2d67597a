#include "history/Recorder.h"

#include <unistd.h>

#include <string>

#include "platform/FileSystem.h"

namespace vesk::history {

namespace {

using Clock = std::chrono::steady_clock;

}  // namespace

Recorder::Recorder(std::string folder, Limits limits, RecorderTiming timing, Notice notice)
    : folder_(std::move(folder)),
      limits_(limits),
      timing_(timing),
      notice_(std::move(notice)),
      thread_([this] { work(); }) {}

Recorder::~Recorder() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Recorder::record(Run run, std::string logFile, Done done, Waiting waiting, Complete complete) {
    // A second name holds the log as it is now, whatever the next run does
    // to the first; it goes once the log is packed. Where the file system
    // has no second names, the log is read by its own.
    bool held = false;
    {
        const std::lock_guard lock(mutex_);
        const std::string second = logFile + ".recording-" + std::to_string(++held_);
        if (::link(logFile.c_str(), second.c_str()) == 0) {
            logFile = second;
            held = true;
        }
        Job job;
        job.run = std::move(run);
        job.logFile = std::move(logFile);
        job.done = std::move(done);
        job.waiting = std::move(waiting);
        job.complete = std::move(complete);
        job.heldLog = held;
        toPack_.push_back(std::move(job));
    }
    changed_.notify_all();
}

void Recorder::read(Read read, Failed failed) {
    {
        const std::lock_guard lock(mutex_);
        queries_.push_back({std::move(read), std::move(failed)});
    }
    changed_.notify_all();
}

void Recorder::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(
        lock, [this] { return toPack_.empty() && toWrite_.empty() && queries_.empty() && !busy_; });
}

std::size_t Recorder::queued() const {
    const std::lock_guard lock(mutex_);
    return toPack_.size() + toWrite_.size() + (jobInHand_ ? 1 : 0);
}

Repository& Recorder::open(int waitMs) {
    if (!repository_) {
        repository_ = std::make_unique<Repository>(folder_, limits_, waitMs);
        if (!repository_->notice().empty() && notice_)
            notice_(repository_->notice());
    }
    repository_->setWait(waitMs);
    return *repository_;
}

void Recorder::finish(Job& job, std::int64_t id, const std::string& error) {
    if (!error.empty() && !job.log.name.empty())
        platform::fs::deleteFile(logFolderOf(folder_) + job.log.name);
    if (!error.empty() && job.map)
        platform::fs::deleteFile(logFolderOf(folder_) + job.map->name);
    if (job.done)
        job.done(id, error);
}

bool Recorder::write(Job& job, int waitMs, bool last) {
    try {
        finish(job, open(waitMs).add(job.run, job.log, job.map), {});
    } catch (const Locked& e) {
        if (last) {
            finish(job, 0, e.what());
            return true;
        }
        if (!job.told && job.waiting)
            job.waiting(e.what());
        job.told = true;
        return false;
    } catch (const std::exception& e) {
        repository_.reset();  // opened again for the next run
        finish(job, 0, e.what());
    }
    return true;
}

void Recorder::work() {
    std::unique_lock lock(mutex_);
    auto nextTry = Clock::now();
    // Takes the first of a queue to work on it without the lock.
    const auto take = [&](auto& queue) {
        auto item = std::move(queue.front());
        queue.pop_front();
        busy_ = true;
        lock.unlock();
        return item;
    };
    const auto done = [&] {
        lock.lock();
        busy_ = false;
        jobInHand_ = false;
        changed_.notify_all();
    };
    for (;;) {
        if (!toPack_.empty()) {
            // A log before anything else, even a read: the next run may
            // overwrite its file.
            jobInHand_ = true;
            Job job = take(toPack_);
            bool packed = true;
            // What completing the run cannot learn, it goes without: its
            // limit figures, its map copy.
            try {
                if (job.complete)
                    job.complete(job.run);
            } catch (const std::exception&) {
                job.run.limits.clear();
                job.run.mapText.clear();
            }
            try {
                job.log = packLogFile(job.logFile, logFolderOf(folder_));
            } catch (const std::exception& e) {
                finish(job, 0, e.what());
                packed = false;
            }
            // Without its map copy the run is still recorded; the next
            // compile of the map is then a full one.
            if (packed && keepsMapCopy(job.run)) {
                try {
                    job.map = packMapText(job.run.mapText, logFolderOf(folder_));
                } catch (const std::exception&) {
                    job.map.reset();
                }
            }
            job.run.mapText.clear();
            job.run.mapText.shrink_to_fit();
            if (job.heldLog)
                platform::fs::deleteFile(job.logFile);
            done();
            if (packed) {
                toWrite_.push_back(std::move(job));
                nextTry = Clock::now();
            }
            continue;
        }
        if (!queries_.empty()) {
            Query query = take(queries_);
            std::string error;
            try {
                query.read(open(timing_.waitMs));
            } catch (const Locked& e) {
                error = e.what();
            } catch (const std::exception& e) {
                error = e.what();
                repository_.reset();
            }
            if (!error.empty() && query.failed)
                query.failed(error);
            done();
            continue;
        }
        if (stopping_)
            break;
        if (!toWrite_.empty() && Clock::now() >= nextTry) {
            jobInHand_ = true;
            Job job = take(toWrite_);
            const bool written = write(job, timing_.waitMs, false);
            done();
            if (!written) {
                toWrite_.push_front(std::move(job));
                nextTry = Clock::now() + std::chrono::milliseconds(timing_.retryMs);
            }
            continue;
        }
        if (toWrite_.empty())
            changed_.wait(lock);
        else
            changed_.wait_until(lock, nextTry);
    }
    // The end: one last attempt at each run left, within lastWaitMs in all.
    const auto end = Clock::now() + std::chrono::milliseconds(timing_.lastWaitMs);
    while (!toWrite_.empty()) {
        jobInHand_ = true;
        Job job = take(toWrite_);
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        write(job, static_cast<int>(std::max<std::int64_t>(left, 0)), true);
        done();
    }
    repository_.reset();
}

}  // namespace vesk::history
