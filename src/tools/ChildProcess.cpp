#include "tools/ChildProcess.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace vesk::tools {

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

    // The child reports a failed chdir or exec through a close-on-exec pipe.
    std::array<int, 2> pipeFds{};
    if (::pipe2(pipeFds.data(), O_CLOEXEC) != 0) {
        error = std::strerror(errno);
        return {ExitStatus::Kind::NotStarted, 0};
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        if (folder.empty() || ::chdir(folder.c_str()) == 0)
            ::execv(args[0], args.data());
        const int failure = errno;
        [[maybe_unused]] const ssize_t n = ::write(pipeFds[1], &failure, sizeof failure);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        error = std::strerror(errno);
        ::close(pipeFds[0]);
        return {ExitStatus::Kind::NotStarted, 0};
    }
    int failure = 0;
    ssize_t n = 0;
    do {
        n = ::read(pipeFds[0], &failure, sizeof failure);
    } while (n < 0 && errno == EINTR);
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof failure)) {
        error = std::strerror(failure);
        return {ExitStatus::Kind::NotStarted, 0};
    }
    if (WIFSIGNALED(status))
        return {ExitStatus::Kind::Signalled, WTERMSIG(status)};
    return {ExitStatus::Kind::Exited, WEXITSTATUS(status)};
}

}  // namespace vesk::tools
