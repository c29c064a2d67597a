/*
 * Turns a program name into a path that can be started, checking candidates on disk one after
 * another until one fits. The batch lookup hands a single result object to each try, and a try
 * that returns true ends the search. The plain executable lookup asks only for the exact spelling
 * and execute permission. Both take relative names and relative search path entries from the
 * folder they are given.
 */
#include "platform/ProgramLookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/FileSystem.h"
#include "platform/TextCase.h"
#include "platform/WindowsPrograms.h"

namespace vesk::platform {

namespace {

bool hasSlash(const std::string& s) {
    return s.find('/') != std::string::npos;
}

bool endsWithExe(const std::string& name) {
    // Needs more than four characters, so a bare ".exe" does not count and cutting the ending off
    // never leaves an empty name.
    return name.size() > 4 && equalIgnoringCase(name.substr(name.size() - 4), ".exe");
}

// The files of folder named name in any letter case: the exact spelling
// first, then every other spelling in sorted order.
std::vector<std::string> spellingsIn(const std::string& folder, const std::string& name) {
    // The exact spelling goes in without a check that it exists, so it is still tried when the
    // folder cannot be listed.
    std::vector<std::string> paths{inFolder(folder, name)};
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return paths;
    std::vector<std::string> others;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string found = entry->d_name;
        if (found != name && equalIgnoringCase(found, name))
            others.push_back(found);
    }
    ::closedir(dir);
    // readdir() gives names in no fixed order; sorting makes the same spelling win each time,
    // "TOOL" before "Tool".
    std::sort(others.begin(), others.end());
    for (const std::string& other : others)
        paths.push_back(inFolder(folder, other));
    return paths;
}

// Tries one candidate path. A Windows program that cannot run here is
// remembered in lookup.windowsProblem (the first one seen) and passed over.
bool tryCandidate(const std::string& path, const std::string& folder, const std::string& searchPath,
                  BatchProgramLookup& lookup) {
    if (!fs::fileExists(path))
        return false;
    // The file is known to exist: its first bytes and its mode are all that
    // is left to ask, without a second and third look-up of the path.
    if (fs::bytesAt(path, 0, 2) == "MZ") {
        std::string problem = windowsProgramProblem(path, searchPath, folder);
        if (!problem.empty()) {
            if (lookup.windowsProblem.empty())
                lookup.windowsProblem = std::move(problem);
            return false;
        }
        lookup.program = FoundProgram{path, findWine(folder, searchPath)};
        return true;
    }
    if (::access(path.c_str(), X_OK) != 0)
        return false;
    lookup.program = FoundProgram{path, {}};
    return true;
}

}  // namespace

std::string inFolder(const std::string& folder, const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    // Adds a slash only where one is missing: "/w" and "/w/" with "a" both give "/w/a", and an
    // empty folder gives "a".
    return folder.empty() || folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::vector<std::string> pathFolders(const std::string& searchPath) {
    std::vector<std::string> folders;
    size_t start = 0;
    for (;;) {
        // Without a further ':' the end is clamped to the text's size, so the last entry is cut
        // like the others. ":/bin:" gives ".", "/bin", ".", and an empty text gives one ".".
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        folders.push_back(end > start ? searchPath.substr(start, end - start) : ".");
        if (end == searchPath.size())
            return folders;
        start = end + 1;
    }
}

std::string searchPathFromEnvironment() {
    const char* path = std::getenv("PATH");
    return path != nullptr ? path : "/usr/local/bin:/usr/bin:/bin";
}

bool isExecutableFile(const std::string& path) {
    // The file test is needed too, since access() also grants X_OK on a folder that may be
    // searched.
    return fs::fileExists(path) && ::access(path.c_str(), X_OK) == 0;
}

bool isWindowsProgram(const std::string& path) {
    return fs::fileExists(path) && fs::bytesAt(path, 0, 2) == "MZ";
}

bool isNativeProgram(const std::string& path) {
    if (!isExecutableFile(path))
        return false;
    // The ELF mark is written as two literals because "\x7fE" would be read as one longer hex
    // escape.
    const std::string head = fs::bytesAt(path, 0, 4);
    return head ==
               "\x7f"
               "ELF" ||
           head.starts_with("#!");
}

std::string findExecutable(const std::string& name, const std::string& folder,
                           const std::string& searchPath) {
    if (name.empty())
        return {};
    if (hasSlash(name)) {
        const std::string path = inFolder(folder, name);
        return isExecutableFile(path) ? path : std::string{};
    }
    for (const std::string& dir : pathFolders(searchPath)) {
        // The inner call places the entry, the outer one the name: "/w", "bin" and "t" give
        // "/w/bin/t", while "/usr/bin" drops "/w".
        std::string candidate = inFolder(inFolder(folder, dir), name);
        if (isExecutableFile(candidate))
            return candidate;
    }
    return {};
}

BatchProgramLookup findBatchProgram(const std::string& name, const std::string& folder,
                                    const std::string& searchPath) {
    BatchProgramLookup lookup;
    if (name.empty())
        return lookup;
    if (hasSlash(name)) {
        // A name with a slash gets this one try, with no other spelling, ending or folder.
        tryCandidate(inFolder(folder, name), folder, searchPath, lookup);
        return lookup;
    }
    const auto tryAll = [&](const std::vector<std::string>& paths) {
        for (const std::string& path : paths) {
            if (tryCandidate(path, folder, searchPath, lookup))
                return true;
        }
        return false;
    };
    const bool exe = endsWithExe(name);
    // The order decides which program wins: for "tool", each spelling of "tool" comes before any
    // of "tool.exe".
    if (tryAll(spellingsIn(folder, name)) || (!exe && tryAll(spellingsIn(folder, name + ".exe"))))
        return lookup;
    for (const std::string& dir : pathFolders(searchPath)) {
        if (tryCandidate(inFolder(inFolder(folder, dir), name), folder, searchPath, lookup))
            return lookup;
    }
    // Comes last, so "tool.exe" on the search path wins over a local "tool".
    if (exe)
        tryAll(spellingsIn(folder, name.substr(0, name.size() - 4)));
    return lookup;
}

}  // namespace vesk::platform
