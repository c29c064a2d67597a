#pragma once

#include <sys/types.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Helpers for tests that start the stub tool and the batch runner.
namespace vesk::test {

// The stub tool and the batch runner built with the tests.
std::string stubToolPath();
std::string batchRunnerPath();

// Copies the stub tool into folder under name (executable); returns its path.
std::string installStubTool(const std::string& folder, const std::string& name);

// The runs that stubs installed in folder recorded, in order, each as
// stubCall() writes it.
std::vector<std::string> stubCalls(const std::string& folder);
std::string stubCall(const std::string& workingFolder, const std::string& name,
                     std::initializer_list<std::string> args);

// The path with symbolic links and "." or ".." resolved, as a program's
// working folder reads; the path itself when it does not exist.
std::string realPath(const std::string& path);

// Whether a process has ended: gone, or a zombie nobody has reaped yet.
bool processEnded(pid_t pid);

// Every pid in the file, one or more per line, as the stub's modes record
// them (VESK_STUB_PIDS).
std::vector<pid_t> pidsIn(const std::string& file);

// Polls until the condition holds; false when it still does not after a
// generous while. For programs that run detached.
bool eventually(const std::function<bool()>& condition);

}  // namespace vesk::test
