#pragma once

#include <optional>
#include <string>

namespace vesk::tools {

// A program a batch line names, ready to start.
struct FoundProgram {
    std::string path;
    std::string wine;  // the wine that runs it when it is a Windows program; empty: runs natively
};

// path taken relative to folder; an absolute path stays as it is.
std::string inFolder(const std::string& folder, const std::string& path);

// Finds the program a batch line names. A name with a folder part is taken
// relative to the working folder; a bare name is looked for in the working
// folder first, then in each folder of searchPath (a PATH value). When no
// usable "name.exe" is found, "name" is looked for the same way, so that
// native builds of the tools answer to their Windows names. A Windows program
// is usable when wine is on searchPath; a native one when it is executable.
std::optional<FoundProgram> findBatchProgram(const std::string& name, const std::string& folder,
                                             const std::string& searchPath);

}  // namespace vesk::tools
