#include "cli/BatchRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>

#include "console/RunMarks.h"
#include "platform/FileSystem.h"
#include "platform/ProcessTree.h"
#include "platform/UniqueFd.h"

namespace vesk::cli {

namespace {

// The descriptor the runner reports its steps on.
constexpr int kEventDescriptor = 3;
// The output lines a run keeps for its report.
constexpr size_t kKeptLines = 20;
// How long the end of a run waits for what is left in the pipes once the
// runner has exited; a process it left behind may hold them open for good.
constexpr int kDrainMs = 200;

// The runners of the runs going on, for the signal handler.
std::array<std::atomic<pid_t>, 64> gRunners{};
std::atomic<bool> gStopped{false};

void registerRunner(pid_t pid) {
    for (auto& slot : gRunners) {
        pid_t none = 0;
        if (slot.compare_exchange_strong(none, pid))
            return;
    }
}

void unregisterRunner(pid_t pid) {
    for (auto& slot : gRunners) {
        pid_t mine = pid;
        if (slot.compare_exchange_strong(mine, 0))
            return;
    }
}

extern "C" void stopEverything(int) {
    gStopped = true;
    for (auto& slot : gRunners) {
        if (const pid_t pid = slot.load(); pid > 0)
            ::kill(pid, SIGTERM);
    }
}

// Reads what fd holds now into handle; false at its end (or an error).
template <typename Handle>
bool readAvailable(int fd, Handle&& handle) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == EAGAIN)
            return true;
        if (n <= 0)
            return false;
        handle(std::string_view(buffer, static_cast<size_t>(n)));
    }
}

}  // namespace

void stopRunsOnSignals() {
    struct sigaction action {};
    action.sa_handler = stopEverything;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        ::sigaction(signal, &action, nullptr);
}

bool runsStopped() {
    return gStopped;
}

BatchRun::BatchRun() : model_(static_cast<console::OutputSink&>(*this)) {
    recent_.resize(kKeptLines);
}

BatchRun::~BatchRun() = default;

std::int64_t BatchRun::elapsedMs() const {
    const auto end = ended_ ? end_ : std::chrono::steady_clock::now();
    return std::chrono::duration_cast<std::chrono::milliseconds>(end - start_).count();
}

std::string BatchRun::summary() const {
    if (unfinished_)
        return "Failed: the batch runner ended before the batch did (" +
               console::elapsedText(elapsedMs()) + ")";
    return model_.summary(0, elapsedMs());
}

std::vector<std::string> BatchRun::lastLines() const {
    std::vector<std::string> lines;
    const size_t count = std::min(model_.lineCount(), kKeptLines);
    for (size_t n = model_.lineCount() - count; n < model_.lineCount(); ++n)
        lines.push_back(recent_[n % kKeptLines]);
    if (!model_.currentLine().empty())
        lines.push_back(model_.currentLine());
    return lines;
}

void BatchRun::lineEnded(std::string_view line, console::LineKind) {
    recent_[(model_.lineCount() - 1) % kKeptLines].assign(line);
}

void BatchRun::feedOutput(bool all) {
    size_t upTo = pending_.size();
    if (!all) {
        size_t from = 0;
        int passes = echoesStarted_;
        for (size_t at = pending_.find(echoMark_); at != std::string::npos;
             at = pending_.find(echoMark_, from)) {
            if (passes == 0) {
                upTo = at;
                break;
            }
            --passes;
            from = at + echoMark_.size();
        }
        if (upTo == pending_.size()) {
            // The end may be the first part of an echo still to come.
            for (size_t keep = std::min(echoMark_.size() - 1, upTo - from); keep > 0; --keep) {
                if (pending_.compare(upTo - keep, keep, echoMark_, 0, keep) == 0) {
                    upTo -= keep;
                    break;
                }
            }
        }
        // The echoes passed are used up.
        echoesStarted_ = passes;
    }
    if (upTo == 0)
        return;
    model_.onOutput(std::string_view{pending_}.substr(0, upTo));
    pending_.erase(0, upTo);
}

void BatchRun::takeEvent(const console::RunEvent& e, const Watch& watch) {
    feedOutput(e.type == console::RunEvent::Type::Finish);
    if (e.type == console::RunEvent::Type::Start) {
        ++echoesStarted_;
        feedOutput(false);
    }
    model_.onEvent(e, elapsedMs());
    if (e.type == console::RunEvent::Type::End && watch.stepEnded && e.index >= 0 &&
        static_cast<size_t>(e.index) < model_.steps().size())
        watch.stepEnded(model_.steps()[static_cast<size_t>(e.index)]);
}

bool BatchRun::run(const BatchRunSetup& setup, const Watch& watch, std::string& error) {
    if (gStopped) {
        error = "Stopped";
        return false;
    }
    // The folder as the runner shows it in its echo of each command.
    const std::string folder = platform::fs::resolvedPath(setup.folder);
    echoMark_ = "\n" + (folder.empty() ? setup.folder : folder) + ">";
    // "e": the log is not inherited by the runner.
    std::FILE* log = std::fopen(setup.log.c_str(), "wbe");
    if (log == nullptr) {
        error = "Cannot create file " + setup.log;
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile(log, &std::fclose);
    std::array<int, 2> output{-1, -1};
    std::array<int, 2> events{-1, -1};
    const bool piped = ::pipe2(output.data(), O_CLOEXEC) == 0;
    platform::UniqueFd outputRead(output[0]);
    platform::UniqueFd outputWrite(output[1]);
    const bool evented = piped && ::pipe2(events.data(), O_CLOEXEC) == 0;
    platform::UniqueFd eventsRead(events[0]);
    platform::UniqueFd eventsWrite(events[1]);
    if (!evented) {
        error = "Cannot start the run: no pipe";
        return false;
    }
    platform::ChildPlan plan;
    plan.argv = {setup.runner, "--events", std::to_string(kEventDescriptor), "-C", setup.folder};
    if (setup.stopAtFirstFailure)
        plan.argv.emplace_back("--stop-at-first-failure");
    if (!setup.halfLifeFolder.empty())
        plan.argv.insert(plan.argv.end(), {"--half-life", setup.halfLifeFolder});
    plan.argv.push_back(setup.batch);
    // A session of its own and no terminal, so runs side by side never share
    // one; output and errors into one pipe, the events on their descriptor.
    plan.group = platform::ChildPlan::Group::Session;
    plan.inputFile = "/dev/null";
    plan.descriptors = {{STDOUT_FILENO, outputWrite.get()},
                        {STDERR_FILENO, outputWrite.get()},
                        {kEventDescriptor, eventsWrite.get()}};

    start_ = std::chrono::steady_clock::now();
    const platform::StartedChild child = platform::startChild(plan);
    outputWrite.reset();
    eventsWrite.reset();
    if (!child.started()) {
        error = "Cannot start the batch runner " + setup.runner + ": " + std::strerror(child.error);
        return false;
    }
    registerRunner(child.pid);
    if (gStopped)
        ::kill(child.pid, SIGTERM);
    pump(outputRead.get(), eventsRead.get(), log, child.pid, watch);
    unregisterRunner(child.pid);
    return true;
}

void BatchRun::pump(int output, int events, std::FILE* log, pid_t pid, const Watch& watch) {
    for (const int fd : {output, events})
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    const platform::UniqueFd pidFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
    // The runner's marks are taken out of the output: over pipes, which
    // hand bytes on as they are written, the echoes order output and events.
    struct Unmarked : console::RunMarkFilter::Sink {
        std::function<void(std::string_view)> take;
        void runOutput(std::string_view bytes) override { take(bytes); }
        void runMark(console::RunMark /*mark*/) override {}
    } unmarked;
    unmarked.take = [&](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), log);
        pending_.append(bytes);
        feedOutput(false);
    };
    console::RunMarkFilter marks;
    const auto takeOutput = [&](std::string_view bytes) { marks.feed(bytes, unmarked); };
    const auto takeEvents = [&](std::string_view bytes) {
        events_.feed(bytes, [&](const console::RunEvent& e) { takeEvent(e, watch); });
    };
    bool outputOpen = true;
    bool eventsOpen = true;
    int status = 0;
    bool exited = false;
    while (!exited) {
        pollfd fds[3] = {{outputOpen ? output : -1, POLLIN, 0},
                         {eventsOpen ? events : -1, POLLIN, 0},
                         {pidFd.get(), POLLIN, 0}};
        // Without a process descriptor the exit is looked for now and then.
        const int ready = ::poll(fds, 3, pidFd.ok() ? -1 : 100);
        if (ready < 0 && errno != EINTR)
            break;
        // What the run printed before an event comes first.
        if (outputOpen && (fds[0].revents != 0 || fds[1].revents != 0)) {
            outputOpen = readAvailable(output, takeOutput);
            if (watch.output)
                watch.output();
        }
        if (eventsOpen && fds[1].revents != 0)
            eventsOpen = readAvailable(events, takeEvents);
        pid_t done = 0;
        while ((done = ::waitpid(pid, &status, WNOHANG)) < 0 && errno == EINTR) {
        }
        exited = done == pid || done < 0;
    }
    // The runner has ended: what it left in the pipes is read, for a bounded
    // while, as a process it left behind may go on holding them.
    for (int turn = 0; turn < kDrainMs / 10 && (outputOpen || eventsOpen); ++turn) {
        pollfd fds[2] = {{outputOpen ? output : -1, POLLIN, 0},
                         {eventsOpen ? events : -1, POLLIN, 0}};
        if (::poll(fds, 2, 10) <= 0)
            break;
        if (outputOpen && fds[0].revents != 0)
            outputOpen = readAvailable(output, takeOutput);
        if (eventsOpen && fds[1].revents != 0)
            eventsOpen = readAvailable(events, takeEvents);
    }
    marks.release(unmarked);
    end_ = std::chrono::steady_clock::now();
    ended_ = true;
    feedOutput(true);
    model_.endOutput();
    stopped_ = gStopped.load();
    unfinished_ = !model_.finished() && !stopped_;
    model_.cancel(elapsedMs(), stopped_);
}

}  // namespace vesk::cli
