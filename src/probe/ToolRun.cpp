#include "probe/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/ProcessTree.h"
#include "platform/UniqueFd.h"

namespace vesk::probe {

namespace {

using Clock = std::chrono::steady_clock;

// How often a run looks at the cancel flag while its program is silent.
constexpr std::chrono::milliseconds kSlice{50};

// Reads what is there without waiting, a bounded amount per call so that a
// writer that never stops cannot hold us here; false at the end of the stream.
bool drain(int fd, std::string& output, std::size_t limit) {
    char buffer[16384];
    for (int reads = 0; reads < 64; ++reads) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            const std::size_t room = limit > output.size() ? limit - output.size() : 0;
            output.append(buffer, std::min(room, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0)
            return false;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK;
    }
    return true;
}

void endWith(RunResult& result, int status) {
    if (WIFSIGNALED(status)) {
        result.end = RunResult::End::Signalled;
        result.code = WTERMSIG(status);
    } else {
        result.end = RunResult::End::Exited;
        result.code = WEXITSTATUS(status);
    }
}

}  // namespace

RunResult runBounded(const std::vector<std::string>& argv, const std::string& folder,
                     const RunLimits& limits) {
    RunResult result;
    if (argv.empty()) {
        result.error = "no program";
        return result;
    }
    // A run cancelled before it starts is never started: a program quick
    // enough to end before the first look at the flag would otherwise give
    // an answer nobody wants any more.
    if (limits.cancel != nullptr && limits.cancel->load()) {
        result.end = RunResult::End::Cancelled;
        return result;
    }
    std::array<int, 2> ends{-1, -1};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        return result;
    }
    const platform::UniqueFd output(ends[0]);
    platform::UniqueFd writeEnd(ends[1]);
    platform::ChildPlan plan;
    plan.argv = argv;
    plan.folder = folder;
    plan.inputFile = "/dev/null";
    plan.descriptors = {{STDOUT_FILENO, writeEnd.get()}, {STDERR_FILENO, writeEnd.get()}};
    const platform::StartedChild child = platform::startChild(plan);
    writeEnd.reset();
    if (!child.started()) {
        result.error = std::strerror(child.error);
        return result;
    }
    const pid_t pid = child.pid;

    ::fcntl(output.get(), F_SETFL, ::fcntl(output.get(), F_GETFL) | O_NONBLOCK);
    const auto deadline = Clock::now() + limits.time;
    bool open = true;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (open)
                drain(output.get(), result.output, limits.outputBytes);
            endWith(result, status);
            break;
        }
        const bool cancelled = limits.cancel != nullptr && limits.cancel->load();
        const auto now = Clock::now();
        if (cancelled || now >= deadline) {
            platform::endTree(pid, child.mark, std::chrono::milliseconds{0}, pid);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.end = cancelled ? RunResult::End::Cancelled : RunResult::End::TimedOut;
            break;
        }
        const auto wait = std::min<Clock::duration>(deadline - now, kSlice);
        const int timeout =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        if (open) {
            pollfd p{output.get(), POLLIN, 0};
            if (::poll(&p, 1, timeout) > 0)
                open = drain(output.get(), result.output, limits.outputBytes);
        } else {
            ::poll(nullptr, 0, timeout);
        }
    }
    // Whatever the program started and left running goes with it. The
    // program is reaped, so its pid may be another's: the mark alone tells.
    platform::endTree(-1, child.mark, std::chrono::milliseconds{0});
    return result;
}

}  // namespace vesk::probe
