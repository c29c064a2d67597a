#include "platform/ProcessTree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <set>

#include "platform/UniqueFd.h"

namespace vesk::platform {

namespace {

// close_range()'s flag that marks the descriptors close-on-exec instead of
// closing them (linux/close_range.h, not in every kernel header set).
constexpr unsigned kCloseRangeCloexec = 1U << 2;

// The signals a program gets with their default action whatever we did
// with them.
constexpr int kDefaultSignals[] = {SIGPIPE, SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,
                                   SIGCHLD, SIGTTOU, SIGTTIN, SIGTSTP, SIGALRM};

// How long the processes of a tree have to go after SIGKILL; only a process
// stuck in the kernel takes longer.
constexpr std::chrono::milliseconds kKillWait{5000};

// The most of a process's environment that is read for its marks.
constexpr size_t kEnvironmentLimit = size_t{1} << 20;

// How often an ending tree is looked at.
constexpr std::chrono::milliseconds kLookEvery{20};

// What the starting child reports through the pipe when it fails.
struct ChildReport {
    StartedChild::Stage stage;
    int error;
};

// Everything the child needs, made before the fork: after it only
// async-signal-safe calls are allowed.
struct Prepared {
    std::vector<char*> argv;
    std::vector<char*> envp;
    std::vector<std::string> ownEntries;  // the strings envp points into
};

std::string newMark() {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return std::to_string(::getpid()) + "-" + std::to_string(++counter) + "-" +
           std::to_string(now.tv_sec) + std::to_string(now.tv_nsec);
}

// Our environment with the plan's entries and the mark set over it.
void prepareEnvironment(Prepared& prepared, const ChildPlan& plan, const std::string& mark) {
    prepared.ownEntries = plan.environment;
    if (!mark.empty()) {
        const char* marks = std::getenv(kTreeMarkVariable);
        std::string entry = std::string{kTreeMarkVariable} + "=";
        if (marks != nullptr && *marks != '\0')
            entry.append(marks).append(":");
        prepared.ownEntries.push_back(entry + mark);
    }
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry{*e};
        const std::string_view name = entry.substr(0, entry.find('=') + 1);
        const bool replaced =
            std::any_of(prepared.ownEntries.begin(), prepared.ownEntries.end(),
                        [&](const std::string& own) { return own.starts_with(name); });
        if (!replaced)
            prepared.envp.push_back(*e);
    }
    for (std::string& own : prepared.ownEntries)
        prepared.envp.push_back(own.data());
    prepared.envp.push_back(nullptr);
}

[[noreturn]] void failInChild(int report, StartedChild::Stage stage) {
    const ChildReport failure{stage, errno};
    [[maybe_unused]] const ssize_t n = ::write(report, &failure, sizeof failure);
    ::_exit(127);
}

// Places fd as target for the program; the copy does not close on exec.
bool place(int fd, int target) {
    if (fd == target)
        return ::fcntl(fd, F_SETFD, 0) == 0;
    return ::dup2(fd, target) == target;
}

// In the child that becomes the program: only async-signal-safe calls.
[[noreturn]] void execInChild(const ChildPlan& plan, const Prepared& prepared, int report) {
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (const int s : kDefaultSignals)
        ::sigaction(s, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    if (plan.group == ChildPlan::Group::Session) {
        ::setsid();
        if (plan.terminal >= 0)
            ::ioctl(plan.terminal, TIOCSCTTY, 0);
    } else if (!plan.detached) {
        ::setpgid(0, 0);
        // Background groups may take the terminal only with SIGTTOU blocked,
        // as it is in here.
        if (plan.takeTerminal)
            ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    }
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Every descriptor beyond the standard three closes on exec, the report
    // pipe among them; the placed ones below do not.
    if (::syscall(SYS_close_range, 3U, ~0U, kCloseRangeCloexec) != 0) {
        for (int fd = 3; fd < 4096; ++fd) {
            if (fd != report)
                ::close(fd);
        }
    }
    if (plan.terminal >= 0) {
        for (int target = 0; target < 3; ++target) {
            if (!place(plan.terminal, target))
                failInChild(report, StartedChild::Stage::Exec);
        }
    }
    if (!plan.inputFile.empty()) {
        const int input = ::open(plan.inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (input < 0 || !place(input, STDIN_FILENO))
            failInChild(report, StartedChild::Stage::InputFile);
    }
    if (!plan.outputFile.empty()) {
        const int output =
            ::open(plan.outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (output < 0 || !place(output, STDOUT_FILENO) || !place(output, STDERR_FILENO))
            failInChild(report, StartedChild::Stage::OutputFile);
    }
    for (const auto& [target, fd] : plan.descriptors) {
        if (!place(fd, target))
            failInChild(report, StartedChild::Stage::Exec);
    }
    if (!plan.folder.empty() && ::chdir(plan.folder.c_str()) != 0)
        failInChild(report, StartedChild::Stage::Folder);
    ::execve(prepared.argv[0], prepared.argv.data(), prepared.envp.data());
    failInChild(report, StartedChild::Stage::Exec);
}

// Reads what the child reported: nothing when the program runs.
bool readReport(int fd, ChildReport& report) {
    ssize_t n = 0;
    do {
        n = ::read(fd, &report, sizeof report);
    } while (n < 0 && errno == EINTR);
    return n == static_cast<ssize_t>(sizeof report);
}

void waitFor(pid_t pid) {
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

// What /proc says of one process.
struct ProcessStat {
    pid_t pid = 0;
    pid_t parent = 0;
    bool zombie = false;
    std::string name;
};

// A file of /proc, whose size stat() does not tell; at most limit bytes.
std::optional<std::string> readProcFile(const std::string& path, size_t limit) {
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.ok())
        return std::nullopt;
    std::string text;
    std::array<char, 4096> buffer{};
    while (text.size() < limit) {
        const ssize_t n = ::read(fd.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer.data(), static_cast<size_t>(n));
    }
    return text;
}

bool readStat(pid_t pid, ProcessStat& stat) {
    const auto text = readProcFile("/proc/" + std::to_string(pid) + "/stat", 4096);
    if (!text)
        return false;
    // "pid (name) state ppid ...": the name may hold blanks and brackets.
    const size_t open = text->find('(');
    const size_t close = text->rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > text->size())
        return false;
    stat.pid = pid;
    stat.name = text->substr(open + 1, close - open - 1);
    stat.zombie = (*text)[close + 2] == 'Z';
    stat.parent = static_cast<pid_t>(std::atoi(text->c_str() + close + 4));
    return true;
}

std::vector<ProcessStat> allProcesses() {
    std::vector<ProcessStat> all;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr)
        return all;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        ProcessStat stat;
        if (*end == '\0' && pid > 0 && readStat(static_cast<pid_t>(pid), stat))
            all.push_back(std::move(stat));
    }
    ::closedir(proc);
    return all;
}

// Whether the process's environment holds mark among its marks.
bool carriesMark(pid_t pid, std::string_view mark) {
    const auto environment =
        readProcFile("/proc/" + std::to_string(pid) + "/environ", kEnvironmentLimit);
    if (!environment)
        return false;
    const std::string prefix = std::string{kTreeMarkVariable} + "=";
    for (size_t start = 0; start < environment->size();) {
        size_t end = environment->find('\0', start);
        if (end == std::string::npos)
            end = environment->size();
        const std::string_view entry{environment->data() + start, end - start};
        if (entry.starts_with(prefix)) {
            std::string_view marks = entry.substr(prefix.size());
            while (!marks.empty()) {
                const size_t colon = std::min(marks.find(':'), marks.size());
                if (marks.substr(0, colon) == mark)
                    return true;
                marks.remove_prefix(std::min(colon + 1, marks.size()));
            }
        }
        start = end + 1;
    }
    return false;
}

using Clock = std::chrono::steady_clock;

void pause(std::chrono::milliseconds time) {
    const timespec step{0, static_cast<long>(time.count()) * 1'000'000};
    ::nanosleep(&step, nullptr);
}

// Reaps the ended processes of the tree that are our children, except keep;
// true when every process of the tree has ended.
bool reapAndCheck(const std::vector<TreeProcess>& tree, pid_t keep) {
    bool allEnded = true;
    for (const TreeProcess& p : tree) {
        if (p.ended && p.parent == ::getpid() && p.pid != keep)
            ::waitpid(p.pid, nullptr, WNOHANG);
        allEnded = allEnded && p.ended;
    }
    return allEnded;
}

}  // namespace

StartedChild startChild(const ChildPlan& plan) {
    StartedChild child;
    if (plan.argv.empty()) {
        child.failedAt = StartedChild::Stage::Exec;
        child.error = ENOENT;
        return child;
    }
    Prepared prepared;
    for (const std::string& a : plan.argv)
        prepared.argv.push_back(const_cast<char*>(a.c_str()));
    prepared.argv.push_back(nullptr);
    if (!plan.detached)
        child.mark = newMark();
    prepareEnvironment(prepared, plan, child.mark);

    std::array<int, 2> report{-1, -1};
    if (::pipe2(report.data(), O_CLOEXEC) != 0) {
        child.failedAt = StartedChild::Stage::Pipe;
        child.error = errno;
        return child;
    }
    // The signals stay blocked from the fork until the child has reset
    // them, so that none of our handlers runs in it; SIGTTOU stays blocked
    // while it takes the terminal.
    sigset_t all;
    sigset_t usual;
    sigfillset(&all);
    ::pthread_sigmask(SIG_SETMASK, &all, &usual);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        if (!plan.detached)
            execInChild(plan, prepared, report[1]);
        // The middle child: a session of its own for the program, then gone,
        // so that the program is handed to init.
        ::setsid();
        const pid_t program = ::fork();
        if (program == 0)
            execInChild(plan, prepared, report[1]);
        if (program < 0)
            failInChild(report[1], StartedChild::Stage::Fork);
        ::_exit(0);
    }
    const int forkError = errno;
    ::pthread_sigmask(SIG_SETMASK, &usual, nullptr);
    ::close(report[1]);
    if (pid < 0) {
        ::close(report[0]);
        child.failedAt = StartedChild::Stage::Fork;
        child.error = forkError;
        return child;
    }
    // Also here, so that a signal to the group cannot come before the
    // child's own call.
    if (!plan.detached && plan.group == ChildPlan::Group::Own)
        ::setpgid(pid, pid);
    ChildReport failure{};
    const bool failed = readReport(report[0], failure);
    ::close(report[0]);
    if (plan.detached)
        waitFor(pid);  // the middle child, gone at once
    if (failed) {
        if (!plan.detached)
            waitFor(pid);
        child.failedAt = failure.stage;
        child.error = failure.error;
        child.mark.clear();
        return child;
    }
    child.pid = plan.detached ? -1 : pid;
    return child;
}

bool isWineOwnProcess(std::string_view name) {
    // The kernel keeps the first 15 bytes of a name.
    static constexpr std::string_view kServices[] = {
        "services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe",
        "rpcss.exe",    "explorer.exe",   "wineboot.exe",
    };
    return name.starts_with("wineserver") ||
           std::find(std::begin(kServices), std::end(kServices), name) != std::end(kServices);
}

std::vector<TreeProcess> treeProcesses(pid_t root, std::string_view mark) {
    const std::vector<ProcessStat> all = allProcesses();
    const pid_t self = ::getpid();
    std::multimap<pid_t, const ProcessStat*> children;
    const ProcessStat* rootStat = nullptr;
    for (const ProcessStat& p : all) {
        children.emplace(p.parent, &p);
        if (p.pid == root)
            rootStat = &p;
    }
    std::set<pid_t> found;
    std::vector<TreeProcess> tree;
    const auto add = [&](const ProcessStat& p) {
        if (p.pid != self && found.insert(p.pid).second)
            tree.push_back({p.pid, p.parent, p.zombie});
    };
    // The descendants, walked from root; wine's own processes end the walk.
    std::vector<pid_t> open{root};
    if (rootStat != nullptr && !isWineOwnProcess(rootStat->name))
        add(*rootStat);
    while (!open.empty()) {
        const pid_t parent = open.back();
        open.pop_back();
        const auto [first, last] = children.equal_range(parent);
        for (auto it = first; it != last; ++it) {
            const ProcessStat& p = *it->second;
            if (isWineOwnProcess(p.name) || found.contains(p.pid))
                continue;
            add(p);
            open.push_back(p.pid);
        }
    }
    if (!mark.empty()) {
        for (const ProcessStat& p : all) {
            if (p.pid != self && !found.contains(p.pid) && !p.zombie && !isWineOwnProcess(p.name) &&
                carriesMark(p.pid, mark))
                add(p);
        }
    }
    return tree;
}

void signalTree(pid_t root, std::string_view mark, int signal) {
    for (const TreeProcess& p : treeProcesses(root, mark)) {
        if (p.ended)
            continue;
        ::kill(p.pid, signal);
        if (signal != SIGKILL && signal != SIGCONT)
            ::kill(p.pid, SIGCONT);
    }
}

void endTree(pid_t root, std::string_view mark, std::chrono::milliseconds grace, pid_t keep) {
    if (grace.count() > 0) {
        signalTree(root, mark, SIGTERM);
        const auto until = Clock::now() + grace;
        while (!reapAndCheck(treeProcesses(root, mark), keep)) {
            if (Clock::now() >= until)
                break;
            pause(kLookEvery);
        }
    }
    // Killed again at every look: a process may have started another.
    const auto until = Clock::now() + kKillWait;
    for (;;) {
        const std::vector<TreeProcess> tree = treeProcesses(root, mark);
        if (reapAndCheck(tree, keep) || Clock::now() >= until)
            break;
        for (const TreeProcess& p : tree) {
            if (!p.ended)
                ::kill(p.pid, SIGKILL);
        }
        pause(kLookEvery);
    }
    // What ended after the last look and is ours.
    reapAndCheck(treeProcesses(root, mark), keep);
}

bool becomeSubreaper() {
    return ::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0;
}

void reapEndedChildren(pid_t keep) {
    // waitid() without WNOWAIT would take keep too: each ended child is
    // looked at first and taken only when it is not keep.
    for (;;) {
        siginfo_t info{};
        if (::waitid(P_ALL, 0, &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid == 0)
            return;
        if (info.si_pid == keep) {
            // keep hides the others from waitid: look at each child instead.
            for (const ProcessStat& p : allProcesses()) {
                if (p.parent == ::getpid() && p.zombie && p.pid != keep)
                    ::waitpid(p.pid, nullptr, WNOHANG);
            }
            return;
        }
        ::waitpid(info.si_pid, nullptr, WNOHANG);
    }
}

}  // namespace vesk::platform
