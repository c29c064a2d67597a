#include "platform/ShellLauncher.h"

#include <utility>

#ifdef _WIN32
#include <windows.h>
// windows.h first: shellapi.h needs its types.
#include <shellapi.h>
#else
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/FileSystem.h"
#include "platform/ProcessTree.h"
#include "platform/ProgramLookup.h"
#include "platform/TextCase.h"
#endif

namespace vesk::platform {

std::vector<std::string> splitWindowsParameters(std::string_view text) {
    std::vector<std::string> args;
    std::string current;
    bool inArg = false;
    int quotes = 0;  // odd: inside a quoted part
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c == ' ' || c == '\t') && quotes == 0) {
            if (inArg)
                args.push_back(std::exchange(current, {}));
            inArg = false;
            ++i;
            continue;
        }
        inArg = true;
        if (c == '\\') {
            size_t n = 0;
            while (i + n < text.size() && text[i + n] == '\\')
                ++n;
            const bool beforeQuote = i + n < text.size() && text[i + n] == '"';
            current.append(beforeQuote ? n / 2 : n, '\\');
            i += n;
            if (beforeQuote && n % 2 == 1) {
                current += '"';
                ++i;
            }
        } else if (c == '"') {
            // A run of quotes: every third one is a literal quote.
            ++quotes;
            for (++i; i < text.size() && text[i] == '"'; ++i) {
                if (++quotes == 3) {
                    current += '"';
                    quotes = 0;
                }
            }
            if (quotes == 2)
                quotes = 0;
        } else {
            current += c;
            ++i;
        }
    }
    if (inArg)
        args.push_back(std::move(current));
    return args;
}

ShellLauncher::ShellLauncher(std::string runnerPath) : runnerPath_(std::move(runnerPath)) {}

void ShellLauncher::useTerminal(std::string program) {
    terminalMode_ = TerminalMode::Given;
    terminal_ = std::move(program);
}

void ShellLauncher::disableTerminal() {
    terminalMode_ = TerminalMode::None;
    terminal_.clear();
}

#ifdef _WIN32

// The Windows shell does it all; the texts go over whole.
LaunchResult ShellLauncher::open(const std::string& file, const std::string& parameters,
                                 const std::string& workingFolder) {
    const auto code = reinterpret_cast<INT_PTR>(ShellExecuteA(
        nullptr, nullptr, file.c_str(), parameters.c_str(), workingFolder.c_str(), SW_SHOWNORMAL));
    if (code > 32)
        return {true, {}};
    return {false, "Cannot open " + file + " (shell error " + std::to_string(code) + ")"};
}

LaunchResult ShellLauncher::openDocument(const std::string& file,
                                         const std::string& workingFolder) {
    return open(file, "", workingFolder);
}

// The command interpreter runs the batch; the tools find their WADs as the
// user's environment says.
LaunchResult ShellLauncher::openBatch(const std::string& batch, const std::string& workingFolder,
                                      const std::string& /*halfLifeFolder*/) {
    return open(batch, "", workingFolder);
}

#else

namespace {

// What to start: a program, its arguments (the first is its own name), the
// folder to start it in and, for a detached batch, the file its output goes to.
struct StartPlan {
    std::string program;
    std::vector<std::string> argv;
    std::string folder;
    std::string logPath;
};

// Terminal programs we know, with the option after which they run a command
// and its arguments ("" when the command simply follows).
struct KnownTerminal {
    std::string_view name;
    std::string_view runOption;
};

constexpr std::array<KnownTerminal, 11> kKnownTerminals{{
    {"x-terminal-emulator", "-e"},
    {"gnome-terminal", "--"},
    {"konsole", "-e"},
    {"xfce4-terminal", "-x"},
    {"mate-terminal", "-x"},
    {"terminator", "-x"},
    {"alacritty", "-e"},
    {"kitty", ""},
    {"foot", ""},
    {"urxvt", "-e"},
    {"xterm", "-e"},
}};

bool hasSlash(std::string_view s) {
    return s.find('/') != std::string_view::npos;
}

std::string baseName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string extension(const std::string& path) {
    const std::string name = baseName(path);
    const auto dot = name.rfind('.');
    return dot == std::string::npos ? std::string{} : lowerCase(name.substr(dot));
}

// A program name: a path as it is, a bare name found on PATH; empty when none.
std::string findProgram(const std::string& name) {
    return findExecutable(name, {}, searchPathFromEnvironment());
}

std::string absolute(const std::string& path) {
    return path.empty() || path.front() == '/' ? path : fs::currentDirectory() + "/" + path;
}

// The file to open as an absolute path: relative to the current folder, or a
// bare program name found on PATH. Empty when there is no such file.
std::string resolveFile(const std::string& file) {
    if (file.empty())
        return {};
    std::string local = absolute(file);
    if (fs::fileExists(local) || fs::dirExists(local))
        return local;
    return hasSlash(file) ? std::string{} : absolute(findProgram(file));
}

std::string logPathFor(const std::string& batch) {
    const std::string ext = extension(batch);
    return batch.substr(0, batch.size() - ext.size()) + ".log";
}

// A terminal window can open only with a display to open on.
bool hasDisplay() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("DISPLAY") || set("WAYLAND_DISPLAY");
}

// A terminal program and the option after which it runs a command.
struct Terminal {
    std::string program;
    std::string_view runOption;
};

// The terminal to show a batch run in: the chosen one, or when searching
// $TERMINAL, then the known ones in order. None found: nothing.
std::optional<Terminal> findTerminal(const std::string& chosen, bool search) {
    std::vector<std::string> names;
    if (!search) {
        names.push_back(chosen);
    } else {
        if (const char* env = std::getenv("TERMINAL"); env != nullptr && *env != '\0') {
            names.emplace_back(env);
        }
        for (const KnownTerminal& t : kKnownTerminals)
            names.emplace_back(t.name);
    }
    for (const std::string& name : names) {
        Terminal terminal{absolute(findProgram(name)), "-e"};  // "-e": the common convention
        if (terminal.program.empty())
            continue;
        for (const KnownTerminal& t : kKnownTerminals) {
            if (t.name == baseName(name))
                terminal.runOption = t.runOption;
        }
        return terminal;
    }
    return std::nullopt;
}

// The batch runner started on a batch, in a terminal or detached with a log.
// The Half-Life folder, when there is one, goes to the runner as an option: a
// terminal program may not hand its own environment on to what it runs.
StartPlan batchPlan(const std::string& runner, const std::string& batch, const std::string& folder,
                    const std::string& halfLifeFolder, const std::optional<Terminal>& terminal) {
    std::vector<std::string> runnerArgs{runner, "-C", folder};
    if (!halfLifeFolder.empty())
        runnerArgs.insert(runnerArgs.end(), {"--half-life", halfLifeFolder});
    runnerArgs.push_back(batch);
    if (!terminal)
        return {runner, runnerArgs, folder, logPathFor(batch)};
    StartPlan plan{terminal->program, {terminal->program}, folder, {}};
    if (!terminal->runOption.empty())
        plan.argv.emplace_back(terminal->runOption);
    plan.argv.insert(plan.argv.end(), runnerArgs.begin(), runnerArgs.end());
    return plan;
}

// A program started with the given arguments after its own name.
StartPlan programPlan(const std::string& program, std::vector<std::string> leading,
                      const std::vector<std::string>& args, const std::string& folder) {
    leading.insert(leading.begin(), program);
    leading.insert(leading.end(), args.begin(), args.end());
    return {program, std::move(leading), folder, {}};
}

// Starts the plan detached: in a session of its own, handed to init at
// once, so that it never becomes our zombie and outlives us. Its input is
// /dev/null; a failure to start comes back with its reason.
LaunchResult startDetached(const StartPlan& plan) {
    ChildPlan child;
    child.argv = plan.argv;
    child.folder = plan.folder;
    child.inputFile = "/dev/null";
    child.outputFile = plan.logPath;
    child.detached = true;
    const StartedChild started = startChild(child);
    if (started.started())
        return {true, {}};
    const std::string reason = std::strerror(started.error);
    switch (started.failedAt) {
        case StartedChild::Stage::Folder:
            return {false, "Cannot change to folder " + plan.folder + ": " + reason};
        case StartedChild::Stage::OutputFile:
            return {false, "Cannot create file " + plan.logPath + ": " + reason};
        default:
            break;
    }
    return {false, "Cannot start " + plan.program + ": " + reason};
}

}  // namespace

LaunchResult ShellLauncher::open(const std::string& file, const std::string& parameters,
                                 const std::string& workingFolder) {
    return start(file, parameters, workingFolder, {});
}

LaunchResult ShellLauncher::openBatch(const std::string& batch, const std::string& workingFolder,
                                      const std::string& halfLifeFolder) {
    return start(batch, "", workingFolder, halfLifeFolder);
}

LaunchResult ShellLauncher::start(const std::string& file, const std::string& parameters,
                                  const std::string& workingFolder,
                                  const std::string& halfLifeFolder) {
    if (file.empty())
        return {false, "No file to open"};
    const std::string path = resolveFile(file);
    if (path.empty())
        return {false, "Cannot find file " + file};
    const bool isFile = fs::fileExists(path);
    const std::string ext = extension(path);
    const std::vector<std::string> args = splitWindowsParameters(parameters);

    if (isFile && (ext == ".bat" || ext == ".cmd")) {
        const std::string runner = absolute(findProgram(runnerPath_));
        if (runner.empty())
            return {false, "Cannot find the batch runner " + runnerPath_};
        std::optional<Terminal> terminal;
        if (terminalMode_ == TerminalMode::Given ||
            (terminalMode_ == TerminalMode::Find && hasDisplay())) {
            terminal = findTerminal(terminal_, terminalMode_ == TerminalMode::Find);
        }
        const std::string folder = workingFolder.empty() ? fs::currentDirectory() : workingFolder;
        return startDetached(batchPlan(runner, path, absolute(folder), halfLifeFolder, terminal));
    }
    if (isWindowsProgram(path)) {
        const std::string wine = findProgram("wine");
        if (wine.empty())
            return {false, "wine is needed to run " + path};
        return startDetached(programPlan(wine, {path}, args, workingFolder));
    }
    if (isNativeProgram(path))
        return startDetached(programPlan(path, {}, args, workingFolder));
    return openDocument(path, workingFolder);
}

LaunchResult ShellLauncher::openDocument(const std::string& file,
                                         const std::string& workingFolder) {
    if (file.empty())
        return {false, "No file to open"};
    const std::string path = absolute(file);
    if (!fs::fileExists(path) && !fs::dirExists(path))
        return {false, "Cannot find file " + file};
    const std::string opener = findProgram("xdg-open");
    if (opener.empty())
        return {false, "Cannot open " + path + ": xdg-open is not installed"};
    return startDetached(programPlan(opener, {path}, {}, workingFolder));
}

#endif

}  // namespace vesk::platform
