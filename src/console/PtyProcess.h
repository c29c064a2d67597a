#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/UniqueFd.h"

namespace vesk::console {

// A program run on a pseudo-terminal of its own: the terminal is its
// controlling terminal and its three standard streams, in a session of its
// own, and a pipe carries the events it reports. Every process it starts
// carries its mark (platform/ProcessTree.h), so that a signal reaches them
// all, wherever they went.
//
// The descriptors are non-blocking: the owner waits until one is readable
// (outputDescriptor, eventDescriptor, exitDescriptor) and reads what is
// there.
class PtyProcess {
public:
    PtyProcess() = default;
    PtyProcess(const PtyProcess&) = delete;
    PtyProcess& operator=(const PtyProcess&) = delete;
    PtyProcess(PtyProcess&&) = delete;
    PtyProcess& operator=(PtyProcess&&) = delete;
    // Kills what is left of a program still running and reaps it.
    ~PtyProcess();

    // Starts argv (argv[0] is a path) on a new terminal; the program gets the
    // writing end of the event pipe as descriptor eventNumber. Empty when it
    // runs, else the reason it does not, for a person to read.
    std::string start(std::vector<std::string> argv, int eventNumber);

    // The program's id until it is reaped; its process group and session
    // have the same id. -1 before a start and once reaped.
    pid_t pid() const { return pid_; }
    // The terminal's side that reads the output and takes the input.
    int outputDescriptor() const { return terminal_.get(); }
    int eventDescriptor() const { return events_.get(); }
    // Readable once the program has exited; -1 on a kernel without process
    // descriptors, where only reapIfExited tells.
    int exitDescriptor() const { return exit_.get(); }

    // Reads the output waiting, up to about limit bytes, handing on each
    // chunk. False once every holder of the terminal has closed it.
    bool readOutput(std::size_t limit, const std::function<void(std::string_view)>& take);
    // Reads the event bytes waiting. False once the pipe has closed.
    bool readEvents(const std::function<void(std::string_view)>& take);
    // Sends bytes to the program as if typed.
    void type(std::string_view bytes) const;
    // Reaps the program when it has exited: true then, with its wait status
    // in status(), and pid() is -1 from then on.
    bool reapIfExited();
    int status() const { return status_; }
    // Sends signal to every process of the run (and SIGCONT after it). Once
    // the program is reaped its id may be another's: the mark alone tells.
    void signal(int signal) const;
    // Closes the terminal and the pipes; the program, if still running, is
    // left alone.
    void close();

private:
    pid_t pid_ = -1;
    int status_ = 0;
    std::string mark_;
    platform::UniqueFd terminal_;
    platform::UniqueFd events_;
    platform::UniqueFd exit_;
};

}  // namespace vesk::console
