#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <optional>

namespace vesk::test {

// Runs check as a user without root's right to write anything: in a child
// process that becomes "nobody" when the tests run as root, in this process
// otherwise. Gives check's answer, or none when the user could not be
// changed. Files the child is to reach must be open to others.
template <typename Check>
std::optional<bool> asOrdinaryUser(Check check) {
    if (::geteuid() != 0)
        return check();
    constexpr int kCannotSwitch = 3;
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(kCannotSwitch);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) == kCannotSwitch)
        return std::nullopt;
    return WEXITSTATUS(status) == 0;
}

}  // namespace vesk::test
