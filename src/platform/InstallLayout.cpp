/*
 * Chooses the program's data folders and finds its batch runner. decideDataFolders and
 * findBatchRunner work only from their arguments and the isProgram callback; dataFoldersFor and
 * batchRunnerFor feed them the executable's folder, the build's install folders and the state of
 * the running system. Folders are compared as text once trailing slashes are gone, so symbolic
 * links are not resolved. Choosing a folder does not create it; makeFolders does that.
 */
#include "platform/InstallLayout.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

// The build passes the folders that `cmake --install` fills.
#ifndef VESK_INSTALL_BINDIR
#define VESK_INSTALL_BINDIR ""
#endif
#ifndef VESK_INSTALL_LIBEXECDIR
// An empty folder means that the build named none, and the code below then skips it.
#define VESK_INSTALL_LIBEXECDIR ""
#endif

namespace vesk::platform {

namespace {

// The root "/" keeps its only slash, as an empty string would no longer name it.
std::string withoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// An environment value that names a folder: set, not empty and absolute, as
// the XDG rules ask; anything else is ignored.
std::optional<std::string> absoluteFolder(const std::optional<std::string>& value) {
    if (!value || value->empty() || value->front() != '/')
        return std::nullopt;
    return withoutTrailingSlashes(*value);
}

// The XDG folder of one kind: its variable when usable, else HOME joined with
// the default.
std::optional<std::string> baseFolder(const std::optional<std::string>& variable,
                                      const std::optional<std::string>& home,
                                      const char* defaultUnderHome) {
    if (auto folder = absoluteFolder(variable))
        return folder;
    // A home of "/" is dropped before joining, so the result is /.config and not //.config.
    if (auto h = absoluteFolder(home))
        return (*h == "/" ? std::string{} : *h) + defaultUnderHome;
    return std::nullopt;
}

std::optional<std::string> environmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
}

std::string folderOf(const std::string& executablePath) {
    const auto slash = executablePath.rfind('/');
    return slash == std::string::npos ? std::string{} : executablePath.substr(0, slash + 1);
}

}  // namespace

DataFolders decideDataFolders(const std::string& executableDir, bool executableDirWritable,
                              const std::string& installBinDir, const HomeEnvironment& env) {
    const std::string exeDir = withoutTrailingSlashes(executableDir);
    // An empty folder stays empty, because adding a slash would turn it into the root.
    const std::string beside = exeDir.empty() || exeDir == "/" ? exeDir : exeDir + "/";
    const bool isInstallDir =
        !installBinDir.empty() && withoutTrailingSlashes(installBinDir) == exeDir;
    DataFolders folders{beside, beside + "vc", true};
    if (executableDirWritable && !isInstallDir)
        return folders;
    // The two folders are placed independently. With a usable XDG_CONFIG_HOME but neither
    // XDG_DATA_HOME nor HOME, programDir moves, storeRoot stays beside the executable, and
    // portable is false.
    if (const auto config = baseFolder(env.configHome, env.home, "/.config")) {
        folders.programDir = *config + "/vesk/";
        folders.portable = false;
    }
    if (const auto data = baseFolder(env.dataHome, env.home, "/.local/share")) {
        folders.storeRoot = *data + "/vesk/vc";
        folders.portable = false;
    }
    return folders;
}

std::string findBatchRunner(const std::string& executableDir,
                            const std::vector<std::string>& installDirs,
                            const std::function<bool(const std::string&)>& isProgram) {
    const auto inFolder = [](const std::string& folder) {
        return withoutTrailingSlashes(folder) + "/vesk-batch";
    };
    std::string beside = inFolder(executableDir);
    if (isProgram(beside))
        return beside;
    for (const auto& folder : installDirs) {
        // An empty entry would otherwise be looked up as /vesk-batch in the root.
        if (folder.empty())
            continue;
        std::string candidate = inFolder(folder);
        if (isProgram(candidate))
            return candidate;
    }
    return beside;
}

HomeEnvironment currentHomeEnvironment() {
    HomeEnvironment env{environmentValue("HOME"), environmentValue("XDG_CONFIG_HOME"),
                        environmentValue("XDG_DATA_HOME")};
    // An empty HOME is replaced as well as an unset one. A relative HOME is kept here and rejected
    // later by absoluteFolder.
    if (!env.home || env.home->empty()) {
        struct passwd entry {};
        struct passwd* found = nullptr;
        char buffer[4096];
        // getpwuid_r also returns 0 when the user has no entry, so found has to be checked. The
        // entry's strings lie in buffer, and env.home takes a copy before buffer goes away.
        if (::getpwuid_r(::getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found &&
            found->pw_dir) {
            env.home = found->pw_dir;
        }
    }
    return env;
}

bool folderWritable(const std::string& folder) {
    // Creating a file in a folder takes both write and search permission.
    return !folder.empty() && ::access(folder.c_str(), W_OK | X_OK) == 0;
}

bool makeFolders(const std::string& path) {
    if (path.empty())
        return false;
    std::string::size_type end = 0;
    while (end != std::string::npos) {
        // Each pass makes one longer prefix: /a/b gives /a, then /a/b. Starting at end + 1 skips a
        // leading slash, and prefixes that end in a slash, from doubled or trailing ones, are
        // passed over.
        end = path.find('/', end + 1);
        const std::string part = path.substr(0, end);
        if (part.empty() || part.back() == '/')
            continue;
        // EEXIST is also what mkdir reports when a plain file has the name, so the stat below
        // decides whether the path is a folder.
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST)
            return false;
    }
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

DataFolders dataFoldersFor(const std::string& executablePath) {
    const std::string dir = folderOf(executablePath);
    return decideDataFolders(dir, folderWritable(dir), VESK_INSTALL_BINDIR,
                             currentHomeEnvironment());
}

std::string batchRunnerFor(const std::string& executablePath) {
    const std::string libexec = VESK_INSTALL_LIBEXECDIR;
    // An empty libexec stays empty so that findBatchRunner skips it; with "/vesk" added it would
    // name a folder in the root.
    return findBatchRunner(folderOf(executablePath),
                           {VESK_INSTALL_BINDIR, libexec.empty() ? libexec : libexec + "/vesk"},
                           [](const std::string& path) {
                               struct stat info {};
                               // Execute permission on a folder means search, so access alone
                               // would accept a folder called vesk-batch.
                               return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
                                      ::access(path.c_str(), X_OK) == 0;
                           });
}

}  // namespace vesk::platform
