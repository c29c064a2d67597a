#include "tools/ChildProcess.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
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

}  // namespace

std::string ExitStatus::describe() const {
    switch (kind) {
        case Kind::Exited:
            return "exit " + std::to_string(code);
        case Kind::Signalled:
            return "signal " + std::to_string(code);
        case Kind::NotFound:
            return "not found";
        case Kind::NotStarted:
            break;
    }
    return "not started";
}

ExitStatus runAndWait(const std::vector<std::string>& argv, const std::string& folder,
                      std::string& error) {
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
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    const bool handTerminal = holdTerminal();
    if (handTerminal)
        posix_spawn_file_actions_addtcsetpgrp_np(&actions, STDIN_FILENO);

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
    const int failure = ::posix_spawn(&pid, args[0], &actions, &attributes, args.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (failure == 0)
        gRunningGroup = pid;
    ::sigprocmask(SIG_SETMASK, &usual, nullptr);
    if (failure != 0) {
        if (handTerminal)
            takeBackTerminal();
        error = std::strerror(failure);
        return {ExitStatus::Kind::NotStarted, 0};
    }

    waitUntilEnded(pid);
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
