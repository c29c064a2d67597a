#include "history/Recorder.h"

namespace vesk::history {

Recorder::Recorder(std::string folder, Limits limits)
    : folder_(std::move(folder)), limits_(limits), thread_([this] { work(); }) {}

Recorder::~Recorder() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Recorder::record(Run run, std::string log, Done done) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back({std::move(run), std::move(log), std::move(done)});
    }
    changed_.notify_all();
}

void Recorder::wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

void Recorder::work() {
    std::unique_ptr<Repository> repository;
    for (;;) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty())
            return;  // stopping, with nothing left to write
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        busy_ = true;
        lock.unlock();

        std::int64_t id = 0;
        std::string error;
        try {
            if (!repository)
                repository = std::make_unique<Repository>(folder_, limits_);
            id = repository->add(job.run, job.log);
        } catch (const std::exception& e) {
            error = e.what();
            repository.reset();  // opened again for the next run
        }
        if (job.done)
            job.done(id, error);

        lock.lock();
        busy_ = false;
        lock.unlock();
        changed_.notify_all();
    }
}

}  // namespace vesk::history
