#pragma once

#include <optional>
#include <string>
#include <vector>

// Finding the programs that are started: the one lookup shared by the
// launcher and the batch runner.
namespace vesk::platform {

// path taken relative to folder; an absolute path stays as it is.
std::string inFolder(const std::string& folder, const std::string& path);

// The folders of a PATH value in order; an empty entry is the current folder,
// as the shell reads PATH.
std::vector<std::string> pathFolders(const std::string& searchPath);

// $PATH, or the usual system folders when it is not set.
std::string searchPathFromEnvironment();

// A file (not a folder) that we may execute.
bool isExecutableFile(const std::string& path);
// A Windows program: the file starts with "MZ".
bool isWindowsProgram(const std::string& path);
// A program Linux itself runs: executable, and an ELF binary or a "#!" script.
bool isNativeProgram(const std::string& path);

// Finds an executable file by name: a name with a slash is taken relative to
// folder; a bare name is looked for in each folder of searchPath, an entry
// that is not absolute again relative to folder. Empty when none is found.
std::string findExecutable(const std::string& name, const std::string& folder,
                           const std::string& searchPath);

// A program a batch line names, ready to start.
struct FoundProgram {
    std::string path;
    std::string wine;  // the wine that runs it when it is a Windows program; empty: runs natively
};

// What the lookup of a batch program gives: the program, or, when none can
// run, why the Windows program that was found cannot (see
// windowsProgramProblem()).
struct BatchProgramLookup {
    std::optional<FoundProgram> program;
    std::string windowsProblem;  // set only when program is not
};

// Finds the program a batch line names, as the Windows command interpreter
// would. A name with a folder part is taken relative to the working folder.
// A bare name is looked for in the working folder in any letter case (the
// exact spelling first), then, when it does not end in ".exe", as
// "name.exe" there, again in any letter case; then as written on
// searchPath, whose entries that are not absolute are taken relative to the
// working folder. When that finds no usable program, a "name.exe" falls
// back to "name" in the working folder only, so that native builds of the
// tools answer to their Windows names without an unrelated program of that
// name on PATH ever running. A Windows program is usable when wine is found
// (see findWine()) and can run it, a native one when it is executable.
BatchProgramLookup findBatchProgram(const std::string& name, const std::string& folder,
                                    const std::string& searchPath);

}  // namespace vesk::platform
