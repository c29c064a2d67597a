/*
 * Finds the file a batch's command name stands for, and the wine to start it with when it is a
 * Windows program. The batch's folder is tried first, then the search path in order. Each
 * candidate goes through usable(), and a refused one lets the search go on.
 */
#include "tools/ProgramLookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/FileSystem.h"
#include "tools/BatchText.h"

namespace vesk::tools {

namespace fs = platform::fs;

namespace {

std::vector<std::string> pathFolders(const std::string& searchPath) {
    std::vector<std::string> folders;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(searchPath.find(':', start), searchPath.size());
        // An empty entry means the current folder, as the shell reads PATH.
        folders.push_back(end > start ? searchPath.substr(start, end - start) : ".");
        // The end is clamped to the text's size, so a trailing ':' still yields a last entry:
        // "/a:" gives "/a" and ".".
        if (end == searchPath.size())
            return folders;
        start = end + 1;
    }
}

// Goes by the first two bytes, not the name; an unreadable or shorter file counts as native.
bool isWindowsProgram(const std::string& path) {
    char head[2] = {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const ssize_t n = ::read(fd, head, sizeof head);
    ::close(fd);
    return n == 2 && head[0] == 'M' && head[1] == 'Z';
}

std::string findWine(const std::string& searchPath) {
    for (const std::string& folder : pathFolders(searchPath)) {
        const std::string candidate = inFolder(folder, "wine");
        if (fs::fileExists(candidate) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::optional<FoundProgram> usable(const std::string& path, const std::string& searchPath) {
    if (!fs::fileExists(path))
        return std::nullopt;
    if (isWindowsProgram(path)) {
        std::string wine = findWine(searchPath);
        if (wine.empty())
            return std::nullopt;
        // No execute permission is asked of a Windows program, since wine is what gets executed.
        return FoundProgram{path, std::move(wine)};
    }
    if (::access(path.c_str(), X_OK) != 0)
        return std::nullopt;
    return FoundProgram{path, {}};
}

std::optional<FoundProgram> findExactly(const std::string& name, const std::string& folder,
                                        const std::string& searchPath) {
    // A name with a '/' is a path from the batch's folder and is not looked up on the search path.
    if (name.find('/') != std::string::npos)
        return usable(inFolder(folder, name), searchPath);
    if (auto local = usable(inFolder(folder, name), searchPath))
        return local;
    for (const std::string& dir : pathFolders(searchPath)) {
        // The inner inFolder() bases a relative entry, "." included, on the batch's folder; an
        // absolute one stays as it is.
        if (auto found = usable(inFolder(inFolder(folder, dir), name), searchPath))
            return found;
    }
    return std::nullopt;
}

}  // namespace

std::string inFolder(const std::string& folder, const std::string& path) {
    if (!path.empty() && path.front() == '/')
        return path;
    return folder.empty() || folder.back() == '/' ? folder + path : folder + "/" + path;
}

std::optional<FoundProgram> findBatchProgram(const std::string& name, const std::string& folder,
                                             const std::string& searchPath) {
    if (name.empty())
        return std::nullopt;
    if (auto found = findExactly(name, folder, searchPath))
        return found;
    // Reached only when the full name was found nowhere: "tool.exe" is then searched again as
    // "tool". The size check keeps a bare ".exe" from becoming an empty name.
    if (name.size() > 4 && upperCase(name.substr(name.size() - 4)) == ".EXE") {
        return findExactly(name.substr(0, name.size() - 4), folder, searchPath);
    }
    return std::nullopt;
}

}  // namespace vesk::tools
