#include "tools/ChildProcess.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

    // posix_spawn starts the child without copying our address space, which
    // matters for a batch of many short commands, and reports a failed chdir
    // or exec as its result.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    pid_t pid = 0;
    const int failure = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (failure != 0) {
        error = std::strerror(failure);
        return {ExitStatus::Kind::NotStarted, 0};
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status))
        return {ExitStatus::Kind::Signalled, WTERMSIG(status)};
    return {ExitStatus::Kind::Exited, WEXITSTATUS(status)};
}

}  // namespace vesk::tools
