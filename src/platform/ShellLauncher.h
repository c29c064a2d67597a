#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Launcher.h"

namespace vesk::platform {

// Splits a parameter text into arguments the way Windows programs split their
// command line: blanks separate, double quotes group, backslashes are literal
// except right before a double quote, and a run of quotes inside a quoted part
// gives a literal quote for every third.
std::vector<std::string> splitWindowsParameters(std::string_view text);

// Starts programs and opens documents. On Linux, open(): a batch file runs
// through the batch runner in a terminal window (or detached, with its output
// in a log file beside it, when there is no terminal); a native program (ELF
// or "#!" script with the execute bit) starts directly with the parameters
// split as a Windows program splits them; a Windows program runs through
// wine; anything else opens with xdg-open. openDocument() always uses
// xdg-open. Never waits for what it starts and leaves no zombie process
// behind; the started program inherits no descriptor of ours beyond the
// standard three.
class ShellLauncher : public Launcher {
public:
    // runnerPath: the batch runner (vesk-batch), normally beside the program.
    // The terminal is found at each batch launch: $TERMINAL,
    // x-terminal-emulator, then a known terminal on PATH; none is looked for
    // without a display ($DISPLAY or $WAYLAND_DISPLAY).
    explicit ShellLauncher(std::string runnerPath);

    // Batches run in this terminal program (a name looked up on PATH, or a
    // path); it is given the runner after its usual "run this" option.
    void useTerminal(std::string program);
    // Batches run detached, their output in a log file beside them: the
    // batch's name with ".log" in place of its extension.
    void disableTerminal();

    LaunchResult open(const std::string& file, const std::string& parameters,
                      const std::string& workingFolder) override;
    LaunchResult openDocument(const std::string& file, const std::string& workingFolder) override;
    // The runner is given "--half-life folder" when the folder is not empty.
    LaunchResult openBatch(const std::string& batch, const std::string& workingFolder,
                           const std::string& halfLifeFolder) override;

private:
    LaunchResult start(const std::string& file, const std::string& parameters,
                       const std::string& workingFolder, const std::string& halfLifeFolder);

    enum class TerminalMode { Find, Given, None };

    std::string runnerPath_;
    TerminalMode terminalMode_ = TerminalMode::Find;
    std::string terminal_;
};

}  // namespace vesk::platform
