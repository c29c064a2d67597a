#include "probe/ToolRun.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace vesk::probe {

namespace {

using Clock = std::chrono::steady_clock;

// How often a run looks at the cancel flag while its program is silent.
constexpr std::chrono::milliseconds kSlice{50};

void closeBoth(int fds[2]) {
    for (int i = 0; i < 2; ++i) {
        if (fds[i] >= 0)
            ::close(fds[i]);
        fds[i] = -1;
    }
}

// In the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(char* const* argv, const char* folder, int output, int report) {
    ::setpgid(0, 0);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD})
        ::sigaction(sig, &byDefault, nullptr);
    const int input = ::open("/dev/null", O_RDONLY);
    int failure = 0;
    if (input < 0 || ::dup2(input, 0) < 0 || ::dup2(output, 1) < 0 || ::dup2(output, 2) < 0 ||
        ::chdir(folder) != 0) {
        failure = errno;
    } else {
        // The report pipe is close-on-exec; every other descriptor goes.
        if (report > 3)
            ::close_range(3, static_cast<unsigned>(report) - 1, 0);
        if (::close_range(static_cast<unsigned>(report) + 1, ~0U, 0) != 0) {
            for (int fd = report + 1; fd < 4096; ++fd)
                ::close(fd);
        }
        ::execv(argv[0], argv);
        failure = errno;
    }
    [[maybe_unused]] const ssize_t n = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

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
    // Everything the child needs is made before the fork.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int output[2] = {-1, -1};
    int report[2] = {-1, -1};
    if (::pipe2(output, O_CLOEXEC) != 0 || ::pipe2(report, O_CLOEXEC) != 0) {
        result.error = std::strerror(errno);
        closeBoth(output);
        closeBoth(report);
        return result;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        result.error = std::strerror(errno);
        closeBoth(output);
        closeBoth(report);
        return result;
    }
    if (pid == 0)
        execChild(args.data(), folder.c_str(), output[1], report[1]);

    ::setpgid(pid, pid);  // also here, so that a kill cannot come before the child's own call
    ::close(output[1]);
    ::close(report[1]);
    int failure = 0;
    ssize_t got = 0;
    do {
        got = ::read(report[0], &failure, sizeof failure);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == sizeof failure) {
        ::close(output[0]);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        result.error = std::strerror(failure);
        return result;
    }

    ::fcntl(output[0], F_SETFL, ::fcntl(output[0], F_GETFL) | O_NONBLOCK);
    const auto deadline = Clock::now() + limits.time;
    bool open = true;
    for (;;) {
        int status = 0;
        const pid_t ended = ::waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            if (open)
                drain(output[0], result.output, limits.outputBytes);
            endWith(result, status);
            break;
        }
        const bool cancelled = limits.cancel != nullptr && limits.cancel->load();
        const auto now = Clock::now();
        if (cancelled || now >= deadline) {
            ::kill(-pid, SIGKILL);
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result.end = cancelled ? RunResult::End::Cancelled : RunResult::End::TimedOut;
            break;
        }
        const auto wait = std::min<Clock::duration>(deadline - now, kSlice);
        const int timeout =
            static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count());
        if (open) {
            pollfd p{output[0], POLLIN, 0};
            if (::poll(&p, 1, timeout) > 0)
                open = drain(output[0], result.output, limits.outputBytes);
        } else {
            ::poll(nullptr, 0, timeout);
        }
    }
    ::close(output[0]);
    return result;
}

}  // namespace vesk::probe
