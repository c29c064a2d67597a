/*
 * Sets up copies of the stub tool, reads back what they recorded and watches the processes they
 * leave. A test installs a stub, has it run, then compares stubCalls() with lines built by
 * stubCall(). A file that cannot be read counts as empty, so a test can poll with eventually()
 * before the stub has written it.
 */
#include "StubHarness.h"

#include <climits>
#include <cstdlib>

#include <chrono>
#include <sstream>
#include <thread>

#include "platform/FileSystem.h"

namespace vesk::test {

namespace fs = platform::fs;

std::string stubToolPath() {
    return VESK_STUB_TOOL;
}
std::string batchRunnerPath() {
    return VESK_BATCH_RUNNER;
}

std::string installStubTool(const std::string& folder, const std::string& name) {
    std::string path = folder + "/" + name;
    // A real copy is needed: the stub takes its name and log folder from /proc/self/exe, which
    // would see through a symbolic link. A failed copy gives an empty path.
    if (!fs::copyFile(stubToolPath(), path))
        return {};
    return path;
}

std::vector<std::string> stubCalls(const std::string& folder) {
    std::vector<std::string> calls;
    const std::string log = fs::readFile(folder + "/stub-calls.log").value_or("");
    size_t start = 0;
    for (size_t end = log.find('\n'); end != std::string::npos; end = log.find('\n', start)) {
        // Only text closed by a newline counts; an unfinished last line is left out.
        calls.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    return calls;
}

std::string stubCall(const std::string& workingFolder, const std::string& name,
                     std::initializer_list<std::string> args) {
    std::string call = workingFolder + "|" + name;
    for (const std::string& a : args)
        call += "|" + a;
    return call;
}

std::string realPath(const std::string& path) {
    char buffer[PATH_MAX] = {};
    return ::realpath(path.c_str(), buffer) != nullptr ? std::string{buffer} : path;
}

bool processEnded(pid_t pid) {
    const std::string stat = fs::readFile("/proc/" + std::to_string(pid) + "/stat").value_or("");
    const auto close = stat.rfind(')');
    // The program name in parentheses may itself hold a ')', hence the search from the end. The
    // state letter follows one blank later: in "42 (a)b) Z" it is Z.
    return close == std::string::npos || stat.compare(close + 2, 1, "Z") == 0;
}

std::vector<pid_t> pidsIn(const std::string& file) {
    std::vector<pid_t> pids;
    std::istringstream text(fs::readFile(file).value_or(""));
    for (pid_t pid = 0; text >> pid;)
        pids.push_back(pid);
    return pids;
}

// 1200 turns of 50 ms wait about a minute, plus the time the condition takes.
bool eventually(const std::function<bool()>& condition) {
    // Generous on purpose: a loaded machine under the sanitizers is slow.
    for (int i = 0; i < 1200; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

}  // namespace vesk::test
