#include "tools/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>

namespace vesk::tools {

namespace {

// Shared with the signal handler, hence plain sig_atomic_t values.
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gRunningGroup = 0;  // the running program's process group; 0: none

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// How long a stopped program may take to end before its group is killed.
constexpr int kGraceMilliseconds = 2000;

void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (gStopSignal == 0)
        gStopSignal = signal;
    const pid_t group = gRunningGroup;
    if (group > 0) {
        ::kill(-group, signal);
        ::kill(-group, SIGCONT);  // a stopped program could not act on it
    } else {
        // Nothing to wait for: end as the signal ends a process by default.
        // The signal is blocked in here and arrives when the handler returns.
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = savedErrno;
}

sigset_t stopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int s : kStopSignals)
        sigaddset(&set, s);
    return set;
}

// We hold the terminal when our standard input is one and our process group
// is in its foreground.
bool holdTerminal() {
    // Whether standard input is a terminal does not change during a run:
    // asked once rather than for every line.
    static const bool terminal = ::isatty(STDIN_FILENO) == 1;
    return terminal && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
}

// Takes the terminal back from a program's group. We are in the background
// at that moment, where tcsetpgrp() raises SIGTTOU unless it is blocked.
void takeBackTerminal() {
    sigset_t ttou;
    sigset_t old;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    ::sigprocmask(SIG_BLOCK, &ttou, &old);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    ::sigprocmask(SIG_SETMASK, &old, nullptr);
}

bool hasEnded(pid_t pid, bool wait) {
    siginfo_t info{};
    const int options = WEXITED | WNOWAIT | (wait ? 0 : WNOHANG);
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, options) == 0 && info.si_pid == pid;
}

// Waits until the program has ended, without reaping it: while it is a
// zombie its process group id stays reserved for it. After a stop signal it
// has a short grace, then its whole group is killed.
void waitUntilEnded(pid_t pid) {
    for (;;) {
        if (hasEnded(pid, true))
            break;
        if (errno != EINTR)
            return;  // not our child: nothing to wait for
        if (gStopSignal == 0)
            continue;
        const timespec step{0, 20'000'000};
        for (int waited = 0; waited < kGraceMilliseconds && !hasEnded(pid, false); waited += 20)
            ::nanosleep(&step, nullptr);
        ::kill(-pid, SIGKILL);
        hasEnded(pid, true);
        break;
    }
}

long long nowMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1'000'000;
}

// Writes all of bytes to fd; a reader that has gone away loses them.
void writeAll(int fd, const char* bytes, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
}

// Our standard output and error are one file (a terminal, a pipe, a log).
bool outputIsError() {
    struct stat out {};
    struct stat err {};
    return ::fstat(STDOUT_FILENO, &out) == 0 && ::fstat(STDERR_FILENO, &err) == 0 &&
           out.st_dev == err.st_dev && out.st_ino == err.st_ino;
}

// A program's output pipes: the ends we read and the ends it writes.
struct OutputPipes {
    int read[2] = {-1, -1};  // output, error (-1: the error goes to the first)
    int write[2] = {-1, -1};

    bool open(bool shared) {
        for (int i = 0; i < (shared ? 1 : 2); ++i) {
            int ends[2];
            if (::pipe2(ends, O_CLOEXEC) != 0)
                return false;
            read[i] = ends[0];
            write[i] = ends[1];
            ::fcntl(read[i], F_SETFL, ::fcntl(read[i], F_GETFL) | O_NONBLOCK);
        }
        return true;
    }
    void closeWriteEnds() {
        for (int& fd : write) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
    void closeAll() {
        closeWriteEnds();
        for (int& fd : read) {
            if (fd >= 0)
                ::close(fd);
            fd = -1;
        }
    }
};

// Copies what is waiting in pipe i to our stream; false at its end.
bool copyWaiting(OutputPipes& pipes, int i, const ChildOptions& options) {
    std::array<char, 65536> buffer{};
    for (;;) {
        const ssize_t n = ::read(pipes.read[i], buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno == EAGAIN;
        if (n == 0)
            return false;
        const bool shared = pipes.read[1] < 0;
        writeAll(i == 0 ? STDOUT_FILENO : STDERR_FILENO, buffer.data(), static_cast<size_t>(n));
        if (options.watchErrors && (i == 1 || shared))
            options.watchErrors({buffer.data(), static_cast<size_t>(n)});
    }
}

// Copies the program's output as it arrives until the program ends; then
// what it left in the pipes. Waiting for the pipes' end instead would wait
// for whatever the program started and left running with them. After a stop
// signal the program has a short grace, then its whole group is killed.
void copyUntilEnded(pid_t pid, OutputPipes& pipes, const ChildOptions& options) {
    // A descriptor that becomes readable when the program ends; without one
    // (an old kernel) the program is looked at every few milliseconds.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    long long killAt = -1;
    for (;;) {
        if (gStopSignal != 0 && killAt < 0)
            killAt = nowMilliseconds() + kGraceMilliseconds;
        if (killAt >= 0 && nowMilliseconds() >= killAt) {
            ::kill(-pid, SIGKILL);
            killAt = nowMilliseconds() + 60'000;  // once
        }
        if (hasEnded(pid, false))
            break;
        std::array<pollfd, 3> watched{
            {{pipes.read[0], POLLIN, 0}, {pipes.read[1], POLLIN, 0}, {ended, POLLIN, 0}}};
        const int timeout = ended < 0 || killAt >= 0 ? 20 : -1;
        if (::poll(watched.data(), watched.size(), timeout) < 0)
            continue;  // a signal: looked at on the next round
        for (int i = 0; i < 2; ++i) {
            if (watched[static_cast<size_t>(i)].revents != 0 && !copyWaiting(pipes, i, options)) {
                ::close(pipes.read[i]);
                pipes.read[i] = -1;
            }
        }
    }
    if (ended >= 0)
        ::close(ended);
    for (int i = 0; i < 2; ++i) {
        if (pipes.read[i] >= 0)
            copyWaiting(pipes, i, options);
    }
}

// Our environment with the entries of extra set over it.
std::vector<char*> environmentWith(const std::vector<std::string>& extra) {
    std::vector<char*> entries;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry{*e};
        const std::string_view name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& x : extra)
            replaced = replaced || (x.size() > name.size() &&
                                    x.compare(0, name.size(), name) == 0 && x[name.size()] == '=');
        if (!replaced)
            entries.push_back(*e);
    }
    for (const std::string& x : extra)
        entries.push_back(const_cast<char*>(x.c_str()));
    entries.push_back(nullptr);
    return entries;
}

}  // namespace

std::string ExitStatus::describe() const {
    switch (kind) {
        case Kind::Exited:
            return "exit " + std::to_string(code);
        case Kind::Signalled:
            return "signal " + std::to_string(code);
        case Kind::Crashed: {
            char text[32];
            std::snprintf(text, sizeof text, "crashed 0x%08" PRIX32, exception);
            return text;
        }
        case Kind::NotFound:
            return "not found";
        case Kind::NotStarted:
            break;
    }
    return "not started";
}

ExitStatus runAndWait(const std::vector<std::string>& argv, const std::string& folder,
                      std::string& error, const ChildOptions& options) {
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    // posix_spawn starts the child without copying our address space, which
    // matters for a batch of many short commands, and reports a failed chdir
    // or exec as its result. The child gets a process group of its own, so
    // that a stop reaches everything it started, and the terminal with it,
    // so that it can read from it and Ctrl+C reaches it.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The terminal is handed over before the program's input may be
    // replaced: the hand-over acts on that descriptor.
    const bool handTerminal = holdTerminal();
    if (handTerminal)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions, STDIN_FILENO);
    OutputPipes pipes;
    if (options.pipeOutput) {
        if (!pipes.open(outputIsError())) {
            error = std::strerror(errno);
            pipes.closeAll();
            posix_spawn_file_actions_destroy(&actions);
            return {ExitStatus::Kind::NotStarted, 0};
        }
        posix_spawn_file_actions_adddup2(&actions, pipes.write[0], STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(
            &actions, pipes.write[1] >= 0 ? pipes.write[1] : pipes.write[0], STDERR_FILENO);
    }
    if (options.noTerminalInput && ::isatty(STDIN_FILENO) == 1)
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    // The stop signals stay blocked until the child's group is recorded, so
    // that none comes between its start and the handler knowing of it; the
    // child itself starts with our usual mask.
    const sigset_t stops = stopSignalSet();
    sigset_t usual;
    ::sigprocmask(SIG_BLOCK, &stops, &usual);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setsigmask(&attributes, &usual);

    pid_t pid = 0;
    std::vector<char*> environment;
    if (!options.environment.empty())
        environment = environmentWith(options.environment);
    const int failure = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(),
                                      environment.empty() ? environ : environment.data());
    pipes.closeWriteEnds();
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure == 0)
        gRunningGroup = pid;
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    if (failure != 0) {
        pipes.closeAll();
        if (handTerminal)
            takeBackTerminal();
        error = std::strerror(failure);
        return {ExitStatus::Kind::NotStarted, 0};
    }

    if (options.pipeOutput)
        copyUntilEnded(pid, pipes, options);
    else
        waitUntilEnded(pid);
    pipes.closeAll();
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    gRunningGroup = 0;
    if (gStopSignal != 0)
        ::kill(-pid, SIGKILL);  // what the program left behind in its group
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (handTerminal)
        takeBackTerminal();
    if (WIFSIGNALED(status)) {
        // Ctrl+C at the terminal reached only the program that held it; it
        // stops the whole run, as it would have without the hand-over.
        if (WTERMSIG(status) == SIGINT && gStopSignal == 0)
            gStopSignal = SIGINT;
        return {ExitStatus::Kind::Signalled, WTERMSIG(status)};
    }
    return {ExitStatus::Kind::Exited, WEXITSTATUS(status)};
}

void stopOnSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    for (const int s : kStopSignals)
        sigaddset(&action.sa_mask, s);
    action.sa_flags = 0;  // no SA_RESTART: the wait for a program returns to look
    for (const int s : kStopSignals)
        ::sigaction(s, &action, nullptr);
}

int stopSignal() {
    return gStopSignal;
}

void endByStopSignal() {
    const int signal = gStopSignal;
    if (signal == 0)
        return;
    ::signal(signal, SIG_DFL);
    const sigset_t stops = stopSignalSet();
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace vesk::tools
