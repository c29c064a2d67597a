#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/Steps.h"
#include "platform/WindowsPrograms.h"
#include "tools/ChildProcess.h"
#include "tools/StepEvents.h"

namespace vesk::tools {

// How a run reports its steps and whether it goes on after a failure.
struct BatchOptions {
    // Where the step events go (see console/RunEvents.h); empty: nowhere.
    StepEvents::Emit events;
    // A failed step or a leak skips every step after it. Off, the run goes
    // on as the Windows command interpreter does.
    bool stopAtFirstFailure = false;
    // The Half-Life folder. When it is set and WADROOT is not, each program
    // gets WADROOT set to it (for a Windows program, as its wine drive path),
    // so that the compile tools find a map's WADs by their last folder and
    // name, as hlcsg does with WADROOT. The batch itself is not changed.
    std::string halfLifeFolder;
};

// The WADROOT entry ("WADROOT=...") that a program of the run gets, or empty
// when it gets none: the user's own WADROOT always stays. drives: the wine
// prefix's drives for a Windows program, none for a native one.
std::string wadRootSetting(const std::string& halfLifeFolder, const char* userWadRoot,
                           const platform::WineDrives* drives);

// Runs a batch line by line the way the Windows command interpreter does, for
// the lines a compile batch holds and those people commonly write by hand:
// "@", REM, labels, ECHO, PAUSE, CD, EXIT, COPY, and programs with their
// arguments. Each command is shown before it runs (while ECHO is on); a
// failing or missing command is reported and the run goes on; the end brings
// a summary of every command's status.
class BatchRunner {
public:
    // One command of the run and how it ended.
    struct Record {
        std::string line;
        ExitStatus status;
        console::StepState state;  // done, nothing to copy, failed, leak or skipped
    };

    using Options = BatchOptions;

    // folder: where the run starts; searchPath: the PATH value programs are
    // looked up on. interactive: the input is a person at a terminal, so
    // PAUSE and the end of the run wait for Enter.
    BatchRunner(std::string folder, std::string searchPath, std::ostream& out, std::istream& in,
                bool interactive, Options options = {});

    // Runs the whole text. Returns the code an EXIT gave, else 0 when every
    // command succeeded and 1 when one did not.
    int run(std::string_view text);

    const std::string& folder() const { return folder_; }
    const std::vector<Record>& records() const { return records_; }

private:
    // An internal command: its name and the member that runs the rest of the
    // line. dotEnds: a '.' right after the name also ends it ("ECHO.", "CD..").
    struct Internal {
        std::string_view name;
        bool dotEnds;
        void (BatchRunner::*run)(std::string_view rest, std::string_view line);
    };
    static const Internal kInternals[];

    // The internal command a line (without "@" and blanks) starts with.
    static const Internal* internalOf(std::string_view line);
    static bool isStep(std::string_view line);

    void runLine(std::string_view line);
    void record(std::string_view line, ExitStatus status);
    void rem(std::string_view rest, std::string_view line);
    void echo(std::string_view rest, std::string_view line);
    void pause(std::string_view rest, std::string_view line);
    void changeFolder(std::string_view rest, std::string_view line);
    void exitBatch(std::string_view rest, std::string_view line);
    void copy(std::string_view rest, std::string_view line);
    void runProgram(std::string_view line);
    void reportFoldersOffDrives(const std::vector<std::string>& words,
                                const platform::WineDrives& drives);
    const std::string& halfLifeFolder() const { return options_.halfLifeFolder; }
    void waitForEnter(std::string_view prompt);
    void printSummary();
    void printLimits();

    std::string folder_;
    std::string searchPath_;
    std::ostream& out_;
    std::istream& in_;
    bool interactive_;
    Options options_;
    bool echoOn_ = true;
    bool stopped_ = false;
    std::optional<int> exitCode_;
    std::vector<Record> records_;
};

}  // namespace vesk::tools
