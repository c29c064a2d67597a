#pragma once

#include <string>

namespace vesk::platform {

// What became of a launch: started, or the reason it was not.
struct LaunchResult {
    bool started = false;
    std::string error;
};

// Starts programs and opens documents. The caller says which it wants: what
// a file holds never makes a document run. Never waits for what it starts; a
// failure to start is reported in the result.
class Launcher {
public:
    virtual ~Launcher() = default;
    // Runs a program or a batch file with the parameters; a file that is
    // neither opens as a document would.
    virtual LaunchResult open(const std::string& file, const std::string& parameters,
                              const std::string& workingFolder) = 0;
    // Opens a document in the program registered for its type; it is never
    // run itself, whatever its content or permission bits.
    virtual LaunchResult openDocument(const std::string& file,
                                      const std::string& workingFolder) = 0;
    // Runs a batch file as open() does and hands the batch runner the
    // Half-Life folder (empty: none), from which it sets WADROOT for the
    // tools when the user has not set it. The batch itself is not changed.
    virtual LaunchResult openBatch(const std::string& batch, const std::string& workingFolder,
                                   const std::string& halfLifeFolder) = 0;
};

}  // namespace vesk::platform
