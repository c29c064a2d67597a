#include "tools/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/FileSystem.h"
#include "platform/ProcessTree.h"

namespace vesk::tools {

namespace {

// Shared with the signal handler, hence plain sig_atomic_t values.
volatile sig_atomic_t gStopSignal = 0;
volatile sig_atomic_t gRunningGroup = 0;  // the running program's process group; 0: none

// Orphans are handed to this process (adoptOrphans()): every child that ends
// is ours to reap.
bool gAdopting = false;

constexpr int kStopSignals[] = {SIGHUP, SIGTERM, SIGINT};

// How long a stopped program may take to end before its group is killed.
constexpr int kGraceMilliseconds = 2000;

void onStopSignal(int signal) {
    const int savedErrno = errno;
    if (gStopSignal == 0)
        gStopSignal = signal;
    // The running program hears of it at once; the rest of what the run
    // started is ended by the run itself, outside this handler, before it
    // ends the way the signal would have ended it.
    const pid_t group = gRunningGroup;
    if (group > 0) {
        ::kill(-group, signal);
        ::kill(-group, SIGCONT);  // a stopped program could not act on it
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

// Ends everything the run started, the program pid among it; pid itself
// is left for the caller to reap.
void endRun(pid_t pid, const std::string& mark) {
    platform::endTree(::getpid(), mark, std::chrono::milliseconds{kGraceMilliseconds}, pid);
}

// Waits until the program has ended, without reaping it: while it is a
// zombie its process group id stays reserved for it. Orphans handed to us
// on the way are reaped as they end. After a stop signal everything the
// run started has a short grace, then it is killed.
void waitUntilEnded(pid_t pid, const std::string& mark) {
    for (;;) {
        siginfo_t info{};
        const idtype_t which = gAdopting ? P_ALL : P_PID;
        const id_t id = gAdopting ? 0 : static_cast<id_t>(pid);
        if (::waitid(which, id, &info, WEXITED | WNOWAIT) == 0) {
            if (info.si_pid == pid)
                break;
            ::waitpid(info.si_pid, nullptr, WNOHANG);  // an orphan of an earlier step
            continue;
        }
        if (errno != EINTR)
            return;  // not our child: nothing to wait for
        if (gStopSignal != 0) {
            endRun(pid, mark);
            break;
        }
    }
}

// Writes all of bytes to fd; a reader that has gone away loses them.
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
        platform::fs::writeAll(i == 0 ? STDOUT_FILENO : STDERR_FILENO,
                               std::string_view(buffer.data(), static_cast<size_t>(n)));
        if (options.watchErrors && (i == 1 || shared))
            options.watchErrors({buffer.data(), static_cast<size_t>(n)});
    }
}

// Copies the program's output as it arrives until the program ends; then
// what it left in the pipes. Waiting for the pipes' end instead would wait
// for whatever the program started and left running with them. After a stop
// signal everything the run started has a short grace, then it is killed.
void copyUntilEnded(pid_t pid, const std::string& mark, OutputPipes& pipes,
                    const ChildOptions& options) {
    // A descriptor that becomes readable when the program ends; without one
    // (an old kernel) the program is looked at every few milliseconds.
    const int ended = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    for (;;) {
        if (gStopSignal != 0 && !hasEnded(pid, false))
            endRun(pid, mark);
        if (hasEnded(pid, false))
            break;
        if (gAdopting)
            platform::reapEndedChildren(pid);
        std::array<pollfd, 3> watched{
            {{pipes.read[0], POLLIN, 0}, {pipes.read[1], POLLIN, 0}, {ended, POLLIN, 0}}};
        // Orphans that end are reaped at the next look.
        const int timeout = ended < 0 ? 20 : 250;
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
    // The program gets a process group of its own, so that a stop reaches
    // what it started, and the terminal with it, so that it can read from
    // it and Ctrl+C reaches it. The terminal is handed over before the
    // program's input may be replaced: the hand-over acts on that descriptor.
    platform::ChildPlan plan;
    plan.argv = argv;
    plan.folder = folder;
    plan.environment = options.environment;
    plan.takeTerminal = holdTerminal();
    OutputPipes pipes;
    if (options.pipeOutput) {
        if (!pipes.open(outputIsError())) {
            error = std::strerror(errno);
            pipes.closeAll();
            return {ExitStatus::Kind::NotStarted, 0};
        }
        plan.descriptors = {{STDOUT_FILENO, pipes.write[0]},
                            {STDERR_FILENO, pipes.write[1] >= 0 ? pipes.write[1] : pipes.write[0]}};
    }
    if (options.noTerminalInput && ::isatty(STDIN_FILENO) == 1)
        plan.inputFile = "/dev/null";

    // The stop signals stay blocked until the program's group is recorded,
    // so that none comes between its start and the handler knowing of it.
    const sigset_t stops = stopSignalSet();
    sigset_t usual;
    ::sigprocmask(SIG_BLOCK, &stops, &usual);
    const platform::StartedChild child = platform::startChild(plan);
    pipes.closeWriteEnds();
    if (child.started())
        gRunningGroup = child.pid;
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    if (!child.started()) {
        pipes.closeAll();
        if (plan.takeTerminal)
            takeBackTerminal();
        error = std::strerror(child.error);
        return {ExitStatus::Kind::NotStarted, 0};
    }

    const pid_t pid = child.pid;
    if (options.pipeOutput)
        copyUntilEnded(pid, child.mark, pipes, options);
    else
        waitUntilEnded(pid, child.mark);
    pipes.closeAll();
    ::sigprocmask(SIG_BLOCK, &stops, nullptr);
    gRunningGroup = 0;
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (gAdopting)
        platform::reapEndedChildren();
    if (plan.takeTerminal)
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

bool adoptOrphans() {
    gAdopting = platform::becomeSubreaper();
    return gAdopting;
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
    // Whatever the run started and left behind goes first: the processes
    // handed to us, and those still running beside their parents.
    platform::endTree(::getpid(), {}, std::chrono::milliseconds{kGraceMilliseconds});
    ::signal(signal, SIG_DFL);
    const sigset_t stops = stopSignalSet();
    ::sigprocmask(SIG_UNBLOCK, &stops, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

}  // namespace vesk::tools
