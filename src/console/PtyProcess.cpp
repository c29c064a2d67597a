/*
 * Starts a program on a pseudo-terminal with a pipe for its events, then passes on what it writes
 * and collects its exit. start gives the child one end of each channel and keeps the other, which
 * readOutput and readEvents drain without blocking. A pid_ above 0 means a child still to be
 * reaped, and start refuses to run until reapIfExited has cleared it. mark_ outlives the reap, so
 * signal can still reach processes left behind.
 */
#include "console/PtyProcess.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>

#include "platform/FileSystem.h"
#include "platform/ProcessTree.h"

namespace vesk::console {

namespace {

void setNonBlocking(int fd) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

PtyProcess::~PtyProcess() {
    if (pid_ > 0) {
        signal(SIGKILL);
        // The wait blocks, so the kill has to come first; a wait broken off by a signal is taken
        // up again.
        while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
        }
    }
}

std::string PtyProcess::start(std::vector<std::string> argv, int eventNumber) {
    if (pid_ > 0)
        return "The program is still running";
    // The last run's descriptors stay open after its reap so that late output can be read;
    // whatever is still unread is given up here.
    close();
    mark_.clear();
    status_ = 0;
    std::array<int, 2> pipe{};
    if (::pipe2(pipe.data(), O_CLOEXEC) != 0)
        return "Cannot start the run: no pipe";
    platform::UniqueFd readEnd(pipe[0]);
    platform::UniqueFd writeEnd(pipe[1]);
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 50;
    size.ws_col = 200;
    if (::openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        return "Cannot start the run: no pseudo-terminal";
    platform::UniqueFd terminal(master);
    platform::UniqueFd programSide(slave);
    // Output passes untouched: lines end with a bare line feed, as in a log
    // written without a terminal, and no byte costs the terminal any work on
    // its way. Input keeps its line editing, for a program that asks.
    termios mode{};
    if (::tcgetattr(slave, &mode) == 0) {
        mode.c_oflag &= ~static_cast<tcflag_t>(OPOST);
        ::tcsetattr(slave, TCSANOW, &mode);
    }
    ::fcntl(master, F_SETFD, FD_CLOEXEC);

    // Copied for the error message below, because argv is moved into the plan.
    const std::string program = argv.empty() ? std::string{} : argv.front();
    platform::ChildPlan plan;
    plan.argv = std::move(argv);
    plan.group = platform::ChildPlan::Group::Session;
    plan.terminal = slave;
    plan.descriptors = {{eventNumber, writeEnd.get()}};
    const platform::StartedChild child = platform::startChild(plan);
    // The child has its own copies by now. Were these kept open, the terminal would never report
    // that its last holder is gone, and the event pipe would never reach its end.
    programSide.reset();
    writeEnd.reset();
    if (!child.started())
        return "Cannot start the batch runner " + program + ": " + std::strerror(child.error);
    // Set only once the child runs, so after a failed start pid() is still -1 and signal does
    // nothing.
    pid_ = child.pid;
    mark_ = child.mark;
    terminal_ = std::move(terminal);
    events_ = std::move(readEnd);
    // Both read loops go on until a read finds nothing waiting; on a blocking descriptor that last
    // read would hang the owner.
    setNonBlocking(terminal_.get());
    setNonBlocking(events_.get());
    // A process descriptor tells of the exit at once, even while a process
    // the program left behind holds the terminal open.
    exit_ = platform::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0)));
    if (exit_.ok())
        ::fcntl(exit_.get(), F_SETFD, FD_CLOEXEC);
    return {};
}

bool PtyProcess::readOutput(std::size_t limit, const std::function<void(std::string_view)>& take) {
    if (!terminal_.ok())
        return false;
    std::array<char, 65536> buffer{};
    std::size_t taken = 0;
    // The limit is checked between reads, so the last chunk may pass it: with a limit of 100000,
    // two full reads hand on 131072 bytes. True may thus mean that more is waiting.
    while (taken < limit) {
        const ssize_t n = ::read(terminal_.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // EIO: every holder of the terminal has closed it; EAGAIN: no more
            // for now.
            return n < 0 && errno == EAGAIN;
        }
        take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
        taken += static_cast<std::size_t>(n);
    }
    return true;
}

bool PtyProcess::readEvents(const std::function<void(std::string_view)>& take) {
    std::array<char, 4096> buffer{};
    while (events_.ok()) {
        const ssize_t n = ::read(events_.get(), buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n == 0)
            return false;
        // Nothing waiting for now; the pipe still counts as open.
        if (n < 0)
            return true;
        take(std::string_view(buffer.data(), static_cast<std::size_t>(n)));
    }
    return false;
}

void PtyProcess::type(std::string_view bytes) const {
    if (terminal_.ok() && pid_ > 0)
        platform::fs::writeAll(terminal_.get(), bytes);
}

bool PtyProcess::reapIfExited() {
    if (pid_ <= 0)
        return false;
    if (::waitpid(pid_, &status_, WNOHANG) == 0)
        return false;
    // From here on signal no longer passes the old id, and start may be called again.
    pid_ = -1;
    return true;
}

void PtyProcess::signal(int signal) const {
    if (!mark_.empty())
        platform::signalTree(pid_ > 0 ? pid_ : -1, mark_, signal);
}

void PtyProcess::close() {
    terminal_.reset();
    events_.reset();
    exit_.reset();
}

}  // namespace vesk::console
