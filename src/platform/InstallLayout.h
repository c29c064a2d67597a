#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Where the program keeps its own files and where it finds its batch runner.
// A program whose folder it may write keeps everything beside itself (the
// portable layout); an installed one keeps its files in the user's XDG base
// folders.
namespace vesk::platform {

// The environment values that place the user's folders; none when unset.
struct HomeEnvironment {
    std::optional<std::string> home;        // HOME
    std::optional<std::string> configHome;  // XDG_CONFIG_HOME
    std::optional<std::string> dataHome;    // XDG_DATA_HOME
};

struct DataFolders {
    // The folder of the state file, the WAD list and the stored settings,
    // with a trailing separator.
    std::string programDir;
    // The version store's root folder, without a trailing separator.
    std::string storeRoot;
    bool portable = true;
};

// Decides the folders from the executable's folder, whether that folder is
// writable, the folder the install puts the executable in (empty: none) and the
// environment. The layout is portable when the executable's folder is writable
// and is not the install's binary folder (root may write /usr/bin, yet an
// installed program never keeps its files there). Otherwise the files go to
// $XDG_CONFIG_HOME/vesk/ and the store to $XDG_DATA_HOME/vesk/vc, with the XDG
// defaults under $HOME for unset, empty or relative values. A folder that
// cannot be placed at all (no usable HOME) stays beside the executable.
DataFolders decideDataFolders(const std::string& executableDir, bool executableDirWritable,
                              const std::string& installBinDir, const HomeEnvironment& env);

// The batch runner: "vesk-batch" beside the executable, else in the first of
// installDirs that has it. Never searched on PATH. When none has it, the path
// beside the executable, so that the failure names where it was expected.
std::string findBatchRunner(const std::string& executableDir,
                            const std::vector<std::string>& installDirs,
                            const std::function<bool(const std::string&)>& isProgram);

// ---- The same decisions over the running system ----

// HOME (or the password database's home when HOME is unset), XDG_CONFIG_HOME
// and XDG_DATA_HOME of this process.
HomeEnvironment currentHomeEnvironment();
// True when this process may create files in folder.
bool folderWritable(const std::string& folder);
// Makes a folder and any missing parents, new ones readable by the user only;
// true when it exists afterwards.
bool makeFolders(const std::string& path);
// decideDataFolders for the executable at executablePath and this process.
DataFolders dataFoldersFor(const std::string& executablePath);
// findBatchRunner for the executable at executablePath and the configured
// install folders.
std::string batchRunnerFor(const std::string& executablePath);

}  // namespace vesk::platform
