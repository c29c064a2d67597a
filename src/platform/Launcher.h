#pragma once

#include <string>

namespace vesk::platform {

// What became of a launch: started, or the reason it was not.
struct LaunchResult {
    bool started = false;
    std::string error;
};

// Opens a file with the default action of its type, as the Windows shell does:
// runs a program or a batch file, opens a document in its program. Never
// waits for what it starts; a failure to start is reported in the result.
class Launcher {
public:
    virtual ~Launcher() = default;
    virtual LaunchResult open(const std::string& file, const std::string& parameters,
                              const std::string& workingFolder) = 0;
};

}  // namespace vesk::platform
