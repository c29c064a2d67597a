/*
 * Runs the text of a batch file line by line, imitating a few command interpreter commands itself
 * and starting a child process for everything else. Each line goes through runLine, which hands it
 * to a handler from kInternals or to runProgram. COPY and programs are the steps: each leaves one
 * entry in records_, which run then adjusts, and from which the summary, the exit code and the map
 * limits report are made. The folder set by CD, the echo mode and the stop request of EXIT are
 * members that carry over from line to line.
 */
#include "tools/BatchRunner.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <istream>
#include <ostream>
#include <utility>

#include "diag/Limits.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"
#include "platform/WindowsPrograms.h"
#include "tools/BatchText.h"

namespace vesk::tools {

namespace fs = platform::fs;
using platform::inFolder;

// The flag says whether a dot may also end the command's name, as in "ECHO." or "CD..". The names
// are in upper case because internalOf compares them with an upper-cased line.
const BatchRunner::Internal BatchRunner::kInternals[] = {
    {"REM", false, &BatchRunner::rem},           {"ECHO", true, &BatchRunner::echo},
    {"PAUSE", false, &BatchRunner::pause},       {"CD", true, &BatchRunner::changeFolder},
    {"CHDIR", true, &BatchRunner::changeFolder}, {"EXIT", false, &BatchRunner::exitBatch},
    {"COPY", false, &BatchRunner::copy},
};

namespace {

// The folder a path names, made absolute and free of "." and ".."; empty
// when it is no folder.
std::string canonicalFolder(const std::string& path) {
    return fs::dirExists(path) ? fs::resolvedPath(path) : std::string{};
}

std::string baseName(const std::string& path) {
    // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
    return path.substr(path.rfind('/') + 1);
}

// COPY switches that change nothing here; a Linux path can also begin with a
// slash, so only these exact words count as switches.
bool isCopySwitch(const std::string& word) {
    static constexpr std::string_view kSwitches[] = {"/Y", "/-Y", "/B", "/A", "/V",
                                                     "/Z", "/D",  "/N", "/L"};
    const std::string upper = upperCase(word);
    return std::find(std::begin(kSwitches), std::end(kSwitches), upper) != std::end(kSwitches);
}

// The exit status "EXIT n" gives: the number at the start of the word, as
// atoi reads it (none: 0). A process status keeps only 8 bits, so every n
// outside 0 to 255 (negative, too large, or too long for any integer) gives
// 255 rather than a status that could wrap to 0 and report success.
int exitStatusOf(std::string_view word) {
    size_t i = 0;
    bool negative = false;
    if (!word.empty() && (word[0] == '-' || word[0] == '+')) {
        negative = word[0] == '-';
        i = 1;
    }
    long long value = 0;
    bool large = false;
    for (; i < word.size() && word[i] >= '0' && word[i] <= '9'; ++i) {
        value = value * 10 + (word[i] - '0');
        // Holding value at 255 keeps the sum small however many digits follow: "3000" goes 3, 30,
        // 300, is cut to 255, and the next digit gives 2550, cut again. The flag remembers the
        // cut, since 255 itself is a valid status.
        if (value > 255) {
            large = true;
            value = 255;
        }
    }
    // Tested before the sign, so "-0" and a word without digits give 0, while "-5" gives 255.
    if (value == 0)
        return 0;
    return negative || large ? 255 : static_cast<int>(value);
}

// Only the folders are resolved, so two spellings of one folder match, but the file names must be
// equal letter for letter. A folder that does not exist makes the files different.
bool sameFile(const std::string& a, const std::string& b) {
    const std::string folderA = canonicalFolder(a.substr(0, a.rfind('/') + 1));
    const std::string folderB = canonicalFolder(b.substr(0, b.rfind('/') + 1));
    return !folderA.empty() && folderA == folderB && baseName(a) == baseName(b);
}

}  // namespace

// The streams are kept by reference and must outlive the runner.
BatchRunner::BatchRunner(std::string folder, std::string searchPath, std::ostream& out,
                         std::istream& in, bool interactive, Options options)
    : folder_(std::move(folder)),
      searchPath_(std::move(searchPath)),
      out_(out),
      in_(in),
      interactive_(interactive),
      options_(std::move(options)) {}

const BatchRunner::Internal* BatchRunner::internalOf(std::string_view line) {
    const std::string upper = upperCase(line);
    for (const Internal& cmd : kInternals) {
        if (!upper.starts_with(cmd.name))
            continue;
        const std::string_view rest = line.substr(cmd.name.size());
        // The end of the line counts as a blank. What follows the name must end it, so "ECHOES" is
        // looked up as a program, while "CD.." is a CD because its entry allows the dot.
        const char next = rest.empty() ? ' ' : rest.front();
        if (next == ' ' || next == '\t' || (cmd.dotEnds && next == '.'))
            return &cmd;
    }
    return nullptr;
}

bool BatchRunner::isStep(std::string_view line) {
    if (line.empty() || line.front() == ':')
        return false;
    const Internal* cmd = internalOf(line);
    // Of the internal commands only COPY is a step, because only it records a result. A new
    // command that calls record has to be admitted here too.
    return cmd == nullptr || cmd->run == &BatchRunner::copy;
}

int BatchRunner::run(std::string_view text) {
    const std::vector<std::string> lines = splitBatchLines(text);
    const bool stopAtFailure = options_.stopAtFirstFailure;
    // Stopping at a failure needs the step numbers even when nobody watches the run, hence the
    // second argument.
    StepEvents steps(options_.events, options_.events || stopAtFailure);
    steps.plan(lines, isStep);
    bool failed = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const int step = steps.stepOf(i);
        // Only steps are passed over after a failure. Lines such as ECHO, CD and EXIT still run,
        // so an EXIT further down can still set the exit code.
        if (step >= 0 && failed) {
            steps.skip(step, console::StepState::Skipped);
            std::string_view shown = trimBlanks(lines[i]);
            while (shown.front() == '@')
                shown = trimBlanks(shown.substr(1));
            // The summary shows a skipped record by its state, so its default exit status is never
            // printed.
            records_.push_back({std::string{shown}, {}, console::StepState::Skipped});
            continue;
        }
        if (step >= 0)
            steps.start(step, folder_);
        runLine(lines[i]);
        if (step >= 0 && !records_.empty()) {
            // The last record belongs to this step, because copy and runProgram add exactly one on
            // every path.
            Record& r = records_.back();
            // A step that fails while a stop signal is pending is reported as cancelled but stays
            // failed in the summary. One that succeeded in spite of the signal ends normally.
            if (stopSignal() != 0 && !r.status.succeeded()) {
                r.state = console::StepState::Failed;
                steps.skip(step, console::StepState::Cancelled);
            } else {
                // steps.end may answer with another state than the one recorded. Its answer is
                // what the summary, the exit code and the stop at a failure go by.
                r.state = steps.end(step, r.state, r.status.describe());
            }
            failed = failed || (stopAtFailure && console::stopsTheRun(r.state));
        }
        if (stopped_ || stopSignal() != 0)
            break;
    }
    printSummary();
    int code = 0;
    for (const Record& r : records_) {
        if (!console::succeeded(r.state))
            code = 1;
    }
    // A number given to EXIT replaces the computed code, even when steps failed: after a failed
    // COPY, "EXIT 0" still returns 0.
    if (exitCode_)
        code = *exitCode_;
    const int signal = stopSignal();
    // Closes the run for the watcher. After a signal it is told 128 plus the number, 130 for
    // SIGINT (2), while the value returned below remains code.
    steps.finish(signal != 0 ? 128 + signal : code,
                 signal != 0 ? console::StepState::Cancelled : console::StepState::Skipped);
    // A stopped run ends at once: its terminal window is closing or was
    // interrupted. A watched run ends in its watcher's window, which stays.
    if (interactive_ && signal == 0 && !options_.events)
        waitForEnter("Press Enter to close this window.");
    return code;
}

void BatchRunner::record(std::string_view line, ExitStatus status) {
    records_.push_back(
        {std::string{line}, status,
         status.succeeded() ? console::StepState::Done : console::StepState::Failed});
}

void BatchRunner::runLine(std::string_view line) {
    line = trimBlanks(line);
    bool quiet = false;  // "@": this line is not shown
    // A loop, because several "@" may stand in a row, with blanks between them.
    while (!line.empty() && line.front() == '@') {
        quiet = true;
        line = trimBlanks(line.substr(1));
    }
    // Empty lines and labels (":name", "::" comments) do nothing.
    if (line.empty() || line.front() == ':')
        return;
    if (echoOn_ && !quiet)
        out_ << '\n' << folder_ << '>' << line << '\n';

    // The handler gets the text right after the name, still with the blank or dot that ended it;
    // echo relies on that character.
    if (const Internal* cmd = internalOf(line)) {
        (this->*cmd->run)(line.substr(cmd->name.size()), line);
        return;
    }
    runProgram(line);
}

void BatchRunner::rem(std::string_view, std::string_view) {}

void BatchRunner::echo(std::string_view rest, std::string_view) {
    if (!rest.empty() && rest.front() == '.') {
        // "ECHO." alone prints an empty line, and "ECHO.ON" prints "ON" instead of switching the
        // echo mode.
        out_ << rest.substr(1) << '\n';
        return;
    }
    const std::string word = upperCase(trimBlanks(rest));
    if (word.empty()) {
        out_ << (echoOn_ ? "ECHO is on." : "ECHO is off.") << '\n';
    } else if (word == "ON" || word == "OFF") {
        echoOn_ = word == "ON";
    } else {
        // Drops just the one blank that ended the name, so further indentation is printed. The
        // text cannot be empty here, because word is not.
        out_ << rest.substr(1) << '\n';
    }
}

void BatchRunner::pause(std::string_view, std::string_view) {
    waitForEnter("Press Enter to continue . . .");
}

void BatchRunner::changeFolder(std::string_view rest, std::string_view) {
    std::string target{trimBlanks(rest)};
    if (upperCase(target).starts_with("/D "))
        target = std::string{trimBlanks(target.substr(3))};
    // The size check keeps a lone quote, which is both first and last character, from being taken
    // for a quoted name.
    if (target.size() >= 2 && target.front() == '"' && target.back() == '"') {
        target = target.substr(1, target.size() - 2);
    }
    if (target.empty()) {
        out_ << folder_ << '\n';
        return;
    }
    // A relative target starts from the batch's current folder, not from this process's. On
    // failure folder_ stays as it was, and nothing is recorded, so a wrong CD does not count as a
    // failed command.
    const std::string folder = canonicalFolder(inFolder(folder_, target));
    if (folder.empty()) {
        out_ << "Cannot find the folder " << target << '\n';
        return;
    }
    folder_ = folder;
}

void BatchRunner::exitBatch(std::string_view rest, std::string_view) {
    // Ends the loop in run after this line. Without a number exitCode_ stays unset, and the
    // records decide the code.
    stopped_ = true;
    std::vector<std::string> words = splitBatchWords(rest);
    if (!words.empty() && upperCase(words.front()) == "/B")
        words.erase(words.begin());
    if (!words.empty())
        exitCode_ = exitStatusOf(words.front());
}

void BatchRunner::copy(std::string_view rest, std::string_view line) {
    std::vector<std::string> args;
    for (std::string& word : splitBatchWords(rest)) {
        if (!isCopySwitch(word))
            args.push_back(std::move(word));
    }
    const ExitStatus failed{ExitStatus::Kind::Exited, 1};
    if (args.empty() || args.size() > 2) {
        out_ << "The syntax of the command is incorrect.\n";
        record(line, failed);
        return;
    }
    const std::string source = inFolder(folder_, args[0]);
    // With one argument the file goes into the current folder. In folder /w, "COPY maps/a.bsp"
    // first has the target /w, which is a folder and so becomes /w/a.bsp.
    std::string target = args.size() == 2 ? inFolder(folder_, args[1]) : folder_;
    if (fs::dirExists(target))
        target = inFolder(target, baseName(source));
    // Must come before the general check for a missing file, which would record a failure.
    if (!fs::fileExists(source) && console::isPointFile(source)) {
        // A sealed map leaves no point file: the good case.
        out_ << "Nothing to copy: there is no point file " << args[0] << '\n';
        records_.push_back({std::string{line}, {}, console::StepState::NothingToCopy});
        return;
    }
    // The three failing branches only print their message and share the record after the chain;
    // the successful one records and returns by itself.
    if (!fs::fileExists(source)) {
        out_ << "Cannot find the file " << args[0] << '\n';
    } else if (sameFile(source, target)) {
        out_ << "The file cannot be copied onto itself: " << args[0] << '\n';
    } else if (!fs::copyFile(source, target)) {
        out_ << "Cannot copy " << source << " to " << target << '\n';
    } else {
        out_ << "Copied " << source << " to " << target << '\n';
        record(line, {});
        return;
    }
    record(line, failed);
}

std::string wadRootSetting(const std::string& halfLifeFolder, const char* userWadRoot,
                           const platform::WineDrives* drives) {
    // A WADROOT the user has set wins, even an empty one, since only a null pointer means unset.
    if (halfLifeFolder.empty() || userWadRoot != nullptr)
        return {};
    if (drives == nullptr)
        return "WADROOT=" + halfLifeFolder;
    // A path that cannot be resolved is tried as it was given. When no drive covers it, the result
    // is empty and the caller sets no variable.
    const std::string real = platform::fs::resolvedPath(halfLifeFolder);
    const auto windows = platform::windowsPath(real.empty() ? halfLifeFolder : real, *drives);
    return windows ? "WADROOT=" + *windows : std::string{};
}

// Tells of each folder a Windows program is given that wine cannot name: the
// program would get it as a Unix path, which it cannot open.
void BatchRunner::reportFoldersOffDrives(const std::vector<std::string>& words,
                                         const platform::WineDrives& drives) {
    // The current folder is checked as well, since runProgram starts the program in it.
    std::vector<std::string> folders{folder_};
    for (size_t i = 1; i < words.size(); ++i) {
        const std::string& word = words[i];
        const size_t cut = word.find_last_of('/');
        if (!word.starts_with('/') || cut == std::string::npos)
            continue;
        // For "/m/a.map" this is "/m"; for "/a.map" the cut is at 0 and the parent is the root.
        // The folder is checked rather than the file, which the program may be about to create.
        const std::string parent = cut == 0 ? "/" : word.substr(0, cut);
        if (platform::fs::dirExists(parent))
            folders.push_back(parent);
    }
    // Matters only when runProgram would pass this folder on as WADROOT, which it does not when
    // the user has set the variable.
    if (!halfLifeFolder().empty() && std::getenv("WADROOT") == nullptr)
        folders.push_back(halfLifeFolder());
    std::vector<std::string> told;
    for (const std::string& folder : folders) {
        const std::string real = platform::fs::resolvedPath(folder);
        // Each folder is reported once, even when several arguments lie in it.
        if (platform::windowsPath(real.empty() ? folder : real, drives) ||
            std::find(told.begin(), told.end(), folder) != told.end())
            continue;
        out_ << platform::noWineDriveMessage(folder) << '\n';
        told.push_back(folder);
    }
}

void BatchRunner::runProgram(std::string_view line) {
    std::vector<std::string> words = splitBatchWords(line);
    const platform::BatchProgramLookup lookup =
        platform::findBatchProgram(words.front(), folder_, searchPath_);
    const auto& found = lookup.program;
    // A lookup that explains its problem is recorded as not started, and one that finds nothing as
    // not found, so the summary can tell them apart.
    if (!found && !lookup.windowsProblem.empty()) {
        out_ << lookup.windowsProblem << '\n';
        record(line, {ExitStatus::Kind::NotStarted, 0});
        return;
    }
    if (!found) {
        out_ << "Cannot find the program " << words.front() << " in " << folder_ << " or on PATH\n";
        record(line, {ExitStatus::Kind::NotFound, 0});
        return;
    }
    words.front() = found->path;
    ChildOptions child;
    // The watchErrors callback holds a reference to this object, so it must live until runAndWait
    // returns.
    platform::WineCrashWatch crashes;
    if (!found->wine.empty()) {
        // Wine gives a program whose output or input is a terminal a console
        // of its own, which redraws every character: pipes are many times
        // faster. The compile tools read no input.
        // Its own debugging output and debugger would bury the tool's lines.
        child.pipeOutput = true;
        child.noTerminalInput = true;
        child.watchErrors = [&crashes](std::string_view bytes) { crashes.feed(bytes); };
        for (const char* setting : {"WINEDEBUG=-all", "WINEDLLOVERRIDES=winedbg.exe=d"}) {
            const std::string name{setting, std::strchr(setting, '=')};
            // A value the user has exported is left to reach the child unchanged.
            if (std::getenv(name.c_str()) == nullptr)
                child.environment.emplace_back(setting);
        }
        const platform::WineDrives drives = platform::readWineDrives(platform::winePrefix());
        // Must run before the words are converted, as it recognises paths by their leading slash.
        reportFoldersOffDrives(words, drives);
        for (size_t i = 1; i < words.size(); ++i)
            words[i] = platform::windowsArgument(words[i], drives);
        // Inserted only after the conversion: the loop above starts at 1 to leave the program's
        // own path alone, and with wine in front that path would be at 1.
        words.insert(words.begin(), found->wine);
        if (std::string root = wadRootSetting(halfLifeFolder(), std::getenv("WADROOT"), &drives);
            !root.empty())
            child.environment.push_back(std::move(root));
    } else if (std::string root = wadRootSetting(halfLifeFolder(), std::getenv("WADROOT"), nullptr);
               !root.empty()) {
        child.environment.push_back(std::move(root));
    }
    out_.flush();  // our text comes before the program's own output
    std::string error;
    ExitStatus status = runAndWait(words, folder_, error, child);
    // Not a return: this case too has to reach the record at the end.
    if (status.kind == ExitStatus::Kind::NotStarted) {
        out_ << "Cannot start " << words.front() << ": " << error << '\n';
    }
    if (status.kind == ExitStatus::Kind::Exited) {
        // Only a program that ran to an exit is checked. The watch judges by the exit code
        // together with the error output it was fed.
        if (const auto exception = crashes.crash(status.code)) {
            // The kind and the exception are set before describe is called, as its text depends on
            // them. The first 8 characters of that text are cut off below, so a change to its
            // wording must be matched here.
            status.kind = ExitStatus::Kind::Crashed;
            status.exception = *exception;
            // Wine's own line says a debugger starts; none does.
            out_ << baseName(found->path) << " crashed: exception " << status.describe().substr(8)
                 << '\n';
        }
    }
    record(line, status);
}

void BatchRunner::waitForEnter(std::string_view prompt) {
    // std::endl flushes, so the prompt is visible before getline blocks. A run that is not
    // interactive prints it and goes on without reading.
    out_ << prompt << std::endl;
    if (!interactive_)
        return;
    std::string answer;
    std::getline(in_, answer);
}

void BatchRunner::printSummary() {
    out_ << "\nSummary:\n";
    int failures = 0;
    int skipped = 0;
    for (const Record& r : records_) {
        // Done and Failed show the program's own exit status; the other states have no telling
        // status and show their name instead.
        const bool plain =
            r.state == console::StepState::Done || r.state == console::StepState::Failed;
        std::string status = plain ? r.status.describe() : std::string{console::stateText(r.state)};
        // Pads to 11 characters so that the commands line up. A longer text is kept whole and only
        // shifts its own line.
        status.resize(std::max<size_t>(status.size(), 11), ' ');
        out_ << "  " << status << ' ' << r.line << '\n';
        // Tested first, so a skipped step is not counted among the failures as well.
        if (r.state == console::StepState::Skipped)
            ++skipped;
        else if (!console::succeeded(r.state))
            ++failures;
    }
    out_ << records_.size() << " command(s), " << failures << " failed";
    if (skipped > 0)
        out_ << ", " << skipped << " skipped";
    out_ << ".\n";
    printLimits();
    out_.flush();
}

void BatchRunner::printLimits() {
    // After the last BSP step that worked, the map it wrote against the
    // engine's limits.
    for (size_t i = records_.size(); i-- > 0;) {
        const Record& r = records_[i];
        if (r.state != console::StepState::Done)
            continue;
        // The program is found again from the recorded line, which holds the command as written in
        // the batch and not the converted arguments.
        const std::vector<std::string> words = splitBatchWords(r.line);
        if (words.empty() || !diag::isBspProgram(words.front()))
            continue;
        // The stem is worked out against the folder in force at the end of the run. Without one
        // nothing is printed, and no earlier step is tried.
        const std::string stem = console::mapStemOf(words, folder_);
        if (!stem.empty())
            out_ << '\n' << diag::limitsReport(stem + ".bsp");
        return;
    }
}

}  // namespace vesk::tools
