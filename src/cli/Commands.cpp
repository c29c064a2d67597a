/*
 * Carries out a parsed command line without a window and turns what happened into an exit code.
 * Arguments are parsed and checked against the file system first, then a headless session is
 * loaded and changed by them, and then each map is either compiled or only checked. A compile
 * prepares every job from the one shared session on the calling thread; after that, workers take
 * jobs from a common counter and share just the printer, the history recorder and its error list.
 * Both commands end by gathering one result per map, in the order given, and writing the reports
 * asked for. The exit code is 0 when every map passed, 1 when a map or a report failed, and 2 for
 * bad usage.
 */
#include "cli/Commands.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <thread>

#include "checks/PreFlight.h"
#include "cli/Arguments.h"
#include "cli/BatchRun.h"
#include "cli/HeadlessSession.h"
#include "cli/Report.h"
#include "compile/CompileBatch.h"
#include "compile/Launch.h"
#include "handlers/SettingsLoad.h"
#include "history/Capture.h"
#include "history/Recorder.h"
#include "history/RunDiagnosis.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/MapFiles.h"
#include "platform/ProgramLookup.h"
#include "probe/ToolCheck.h"
#include "settings/StoredSettings.h"

namespace vesk::cli {

namespace {

// Milliseconds since the Unix epoch, for the time stamps of reports and records. Durations are
// taken from the steady clock instead, which does not jump when the system time is set.
std::int64_t wallMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so "a.map" comes back whole,
// while "/maps/a.map" gives "a.map".
std::string fileName(const std::string& path) {
    return path.substr(path.find_last_of('/') + 1);
}

// The arguments checked against the machine: every map, folder and stored
// setting exists, and no map is given twice. Maps become absolute paths,
// as the working folder changes once the state is loaded.
void checkInput(Arguments& a, const Environment& env) {
    // Holds resolved paths, so that "a.map" and "./a.map" count as the same map. Two jobs for one
    // map would write the same batch and log files.
    std::set<std::string> seen;
    for (std::string& map : a.maps) {
        const std::string resolved = platform::fs::resolvedPath(map);
        if (resolved.empty() || !platform::fs::fileExists(resolved))
            throw UsageError("no map file " + map);
        if (!seen.insert(resolved).second)
            throw UsageError("map " + map + " is given twice");
        map = resolved;
    }
    // Pointers to the two optionals let one loop check both folders and store the resolved path
    // back into the arguments. A folder that was not given is skipped.
    for (std::optional<std::string>* folder : {&a.tools, &a.bsp}) {
        if (!*folder)
            continue;
        const std::string resolved = platform::fs::resolvedPath(**folder);
        if (resolved.empty() || !platform::fs::dirExists(resolved))
            throw UsageError("no folder " + **folder);
        **folder = resolved;
    }
    if (a.settings) {
        const std::string file = settings::settingsFileName(*a.settings);
        if (file.empty() || !platform::fs::fileExists(env.folders.programDir + file))
            throw UsageError("no stored settings " + *a.settings + " in " + env.folders.programDir);
    }
    if (a.junit) {
        // The report itself need not exist yet, but its folder must, and its path must not be a
        // folder. "out/r.xml" looks for "out/", "r.xml" looks for ".", and "/r.xml" looks for "/",
        // because the slash is kept.
        const size_t slash = a.junit->find_last_of('/');
        const std::string folder = slash == std::string::npos ? "." : a.junit->substr(0, slash + 1);
        if (platform::fs::dirExists(*a.junit) || !platform::fs::dirExists(folder))
            throw UsageError("cannot write the JUnit report to " + *a.junit);
        *a.junit = platform::inFolder(platform::fs::currentDirectory(), *a.junit);
    }
}

// The tools' part of the checks: what the cache knows of the programs, and
// with probe set, the programs it does not know probed first.
checks::CheckSources toolSources(core::Session& s, const Environment& env, bool probeNew) {
    // Shared by the two callbacks below, which go on using the cache after this function has
    // returned.
    auto cache = std::make_shared<probe::CapabilityCache>();
    const std::string cacheFile = s.programDir + probe::kCacheFileName;
    cache->load(cacheFile);
    const std::string toolsFolder = s.form.text(controls::edTools);
    if (probeNew) {
        bool probed = false;
        for (const probe::ProbeJob& job :
             probe::probesToRun(toolsFolder, s.toolNames, env.searchPath, *cache)) {
            // A probe that gives no result stores nothing, so it alone does not cause the cache
            // file to be rewritten.
            if (auto caps = probe::probeProgram(job.program, job.key, job.offered, {})) {
                cache->store(std::move(*caps));
                probed = true;
            }
        }
        if (probed && !s.programDir.empty())
            cache->save(cacheFile);
    }
    checks::CheckSources sources;
    // The callbacks keep a plain pointer, so the session must outlive the returned sources. They
    // build the tool setup each time they are called, and so see the form as it is then, including
    // a map set after this point.
    const core::Session* session = &s;
    const std::string searchPath = env.searchPath;
    sources.toolProblems = [cache, session, searchPath] {
        return probe::preflightProblems(probe::toolSetup(*session), *cache, searchPath);
    };
    sources.toolReport = [cache, session, searchPath] {
        return probe::toolReport(probe::toolSetup(*session), *cache, searchPath);
    };
    return sources;
}

// The session's state as the command line changes it: the stored settings
// applied, then the folders given.
void applyArguments(core::Session& s, const Arguments& a) {
    // The stored settings go in first, so that the folders given on the command line win over any
    // that the settings bring along.
    if (a.settings)
        handlers::LoadSettingsFile(s, s.programDir + settings::settingsFileName(*a.settings));
    if (a.tools)
        s.form.setText(controls::edTools, *a.tools);
    if (a.bsp)
        s.form.setText(controls::edBSP, *a.bsp);
}

// Prints step lines and, on a terminal, one line of progress below them;
// shared by the runs going on side by side.
class Printer {
public:
    // Quiet wins over the terminal: with a JSON report asked for, neither step lines nor progress
    // may mix with the report on the same stream.
    Printer(std::ostream& out, bool quiet, bool terminal)
        : out_(out), quiet_(quiet), terminal_(terminal && !quiet) {}

    void line(const std::string& text) {
        if (quiet_)
            return;
        // The lock covers clearing, writing and redrawing together, so a line from another worker
        // cannot land in the middle of the progress text.
        const std::lock_guard lock(mutex_);
        clearProgress();
        out_ << text << '\n' << std::flush;
        drawProgress();
    }

    // Each worker has its own slot, and an empty text takes the slot out of the line. Slots are
    // made on first use, as workers may report in any order.
    void progress(size_t slot, const std::string& text) {
        if (!terminal_)
            return;
        const std::lock_guard lock(mutex_);
        if (slot >= progress_.size())
            progress_.resize(slot + 1);
        // This is called whenever output is read, mostly with the same step and percentage, so an
        // unchanged text is not drawn again.
        if (progress_[slot] == text)
            return;
        progress_[slot] = text;
        clearProgress();
        drawProgress();
    }

    void endProgress() {
        if (!terminal_)
            return;
        const std::lock_guard lock(mutex_);
        clearProgress();
        progress_.clear();
        out_ << std::flush;
    }

private:
    // Call with the mutex held, like drawProgress. It goes back to the start of the row and erases
    // to its end, which works because the progress is written without a newline.
    void clearProgress() {
        if (terminal_ && shown_)
            out_ << "\r\033[K";
        shown_ = false;
    }
    void drawProgress() {
        if (!terminal_)
            return;
        // Joins the slots in use, so "a.map: X 40%" and "b.map: Y" become "a.map: X 40% | b.map:
        // Y". When no slot has text, nothing is drawn and shown_ stays false.
        std::string text;
        for (const std::string& p : progress_) {
            if (!p.empty())
                text += (text.empty() ? "" : " | ") + p;
        }
        if (text.empty())
            return;
        out_ << text.substr(0, 200) << std::flush;
        shown_ = true;
    }

    std::ostream& out_;
    bool quiet_;
    bool terminal_;
    std::mutex mutex_;
    std::vector<std::string> progress_;
    bool shown_ = false;
};

// A status of "exit 0" adds nothing and is left out. The time appears only when both the start and
// the end are known, as a negative time means that the moment never came.
std::string stepText(const std::string& map, const console::StepRow& r) {
    std::string text = map + ": " + r.name + " " + std::string{console::stateText(r.state)};
    if (!r.status.empty() && r.status != "exit 0")
        text += " (" + r.status + ")";
    if (r.startedMs >= 0 && r.endedMs >= 0)
        text += " in " + console::elapsedText(r.endedMs - r.startedMs);
    return text;
}

// One map's compile, prepared on the main thread.
struct MapJob {
    std::string map;
    std::string batchPath;
    std::string logPath;
    std::vector<std::string> problems;
    history::Run run;
    MapResult result;
};

// The record must have been through finishRun, since the outcome and the failed step are read from
// it. A runner that ended before its batch did makes the outcome "failed", whatever the record
// says.
MapResult resultOf(const std::string& map, const BatchRun& run, const history::Run& record) {
    MapResult r;
    r.map = map;
    r.outcome = std::string{history::outcomeWord(record.outcome)};
    if (run.unfinished())
        r.outcome = "failed";
    r.passed = r.outcome == "success";
    r.summary = run.summary();
    r.failedStep = record.failedStep;
    r.ms = run.elapsedMs();
    for (const console::StepRow& row : run.model().steps()) {
        StepResult step;
        step.name = row.name;
        step.state = std::string{console::stateText(row.state)};
        step.status = row.status;
        // A step that started but never ended is counted up to the end of the run: started at 4000
        // in a run of 9000 ms, it gets 5000. A step that never started keeps the default.
        if (row.startedMs >= 0)
            step.ms = (row.endedMs >= 0 ? row.endedMs : r.ms) - row.startedMs;
        r.steps.push_back(std::move(step));
    }
    if (!r.passed)
        r.lastLines = run.lastLines();
    return r;
}

// A JUnit file that cannot be written turns the code into 1 even when every map passed. The code
// is otherwise left as the caller set it.
void writeReports(const Arguments& a, const ReportHeader& header,
                  const std::vector<MapResult>& results, std::ostream& out, std::ostream& err,
                  int& code) {
    if (a.json)
        out << jsonReport(header, results) << std::flush;
    if (a.junit && !platform::fs::writeFileAtomic(*a.junit, junitReport(header, results))) {
        err << "vesk: cannot create file " << *a.junit << '\n';
        code = 1;
    }
}

int compileMaps(const Arguments& a, HeadlessSession& headless, const Environment& env,
                std::ostream& out, std::ostream& err) {
    core::Session& s = headless.session();
    const ReportHeader header{"compile", wallMs(), env.hostname};
    const std::string tools = s.form.text(controls::edTools);
    if (tools.empty())
        throw UsageError("no tools folder: set one in the window, or give --tools DIR");
    // No probing here: a compile warns from what the cache already knows and does not wait for
    // programs to be tried out.
    const checks::CheckSources sources = toolSources(s, env, false);
    std::vector<MapJob> jobs;
    // The batch, the checks and the history record all read the map from the session's form, so
    // maps are prepared one at a time, before any worker starts. A batch that cannot be written
    // throws and ends the command before any map is compiled.
    for (const std::string& map : a.maps) {
        s.form.setText(controls::edMAP, map);
        MapJob job;
        job.map = map;
        const std::string stem = platform::withoutLastFour(map);
        job.batchPath = stem + ".vesk.bat";
        job.logPath = stem + ".vesk.log";
        std::string batch = compile::generatedBatch(s);
        if (!platform::fs::writeFileAtomic(job.batchPath, batch))
            throw platform::Error::format("Cannot create file %s", job.batchPath);
        job.problems = checks::runChecks(checks::checkSettings(s), sources).problems;
        job.run = history::beginRun(s, std::move(batch), map, 0);
        jobs.push_back(std::move(job));
    }

    Printer printer(out, a.json, env.terminal);
    // Problems found beforehand are shown as warnings and do not keep the map from being compiled.
    for (const MapJob& job : jobs) {
        for (const std::string& problem : job.problems)
            printer.line(fileName(job.map) + ": warning: " + problem);
    }
    std::unique_ptr<history::Recorder> recorder;
    if (!s.programDir.empty())
        recorder = std::make_unique<history::Recorder>(s.programDir);
    // Guards recordErrors, which the recorder's callback fills. The list is read without the lock
    // further down, after the recorder has been waited for.
    std::mutex errors;
    std::vector<std::string> recordErrors;
    // Taken from the session before the threads start, so the workers never touch the session
    // itself.
    const core::ToolNames names = s.toolNames;
    const std::string halfLife = compile::halfLifeFolder(s);

    // Comes before the first run, so that a signal reaches runners already going and makes later
    // runs refuse to start.
    stopRunsOnSignals();
    std::atomic<size_t> next{0};
    const auto work = [&](size_t slot) {
        // The atomic counter hands each index out once. With three jobs and two workers, they take
        // 0 and 1, whoever is done first takes 2, and the next draws, 3 and 4, end both loops.
        for (size_t i = next++; i < jobs.size(); i = next++) {
            MapJob& job = jobs[i];
            const std::string name = fileName(job.map);
            BatchRun run;
            BatchRun::Watch watch;
            // Both callbacks hold references to this turn's variables. That works because run()
            // calls them on this thread and returns only when the run is over.
            watch.stepEnded = [&](const console::StepRow& row) {
                printer.line(stepText(name, row));
            };
            watch.output = [&] {
                const int step = run.model().runningStep();
                if (step < 0)
                    return;
                std::string text =
                    name + ": " + run.model().steps()[static_cast<size_t>(step)].name;
                if (const auto p = run.model().progress())
                    text += " " + std::to_string(*p) + "%";
                printer.progress(slot, text);
            };
            // Set here and not when the job was prepared, as a job may wait a long time for a free
            // worker.
            job.run.startedMs = wallMs();
            std::string error;
            const BatchRunSetup setup{env.runner,  job.batchPath, tools,
                                      job.logPath, !a.keepGoing,  halfLife};
            // The run never started, so nothing goes into the history. After a signal each
            // remaining job comes through here at once with "Stopped" and is reported as
            // cancelled.
            if (!run.run(setup, watch, error)) {
                job.result.map = job.map;
                job.result.outcome = runsStopped() ? "cancelled" : "failed";
                job.result.summary = error;
                printer.line(name + ": " + job.result.summary);
                continue;
            }
            printer.progress(slot, "");
            // The order matters: finishRun completes the record, resultOf reads it, and only then
            // is it moved into the recorder.
            history::finishRun(job.run, run.model(), names, run.elapsedMs());
            job.result = resultOf(job.map, run, job.run);
            job.result.problems = job.problems;
            printer.line(name + ": " + job.result.summary +
                         (job.result.passed ? "" : "; log: " + job.logPath));
            if (recorder) {
                // The recorder takes the log from its file, and the limit
                // figures from the .bsp the BSP step wrote.
                recorder->record(
                    std::move(job.run), job.logPath,
                    [&](std::int64_t, const std::string& e) {
                        if (!e.empty()) {
                            const std::lock_guard lock(errors);
                            recordErrors.push_back(e);
                        }
                    },
                    {},
                    [bsp = diag::compiledBsp(run.model().steps())](history::Run& finished) {
                        history::takeLimits(finished, bsp);
                    });
            }
        }
    };
    // No more workers than maps: three maps with eight jobs allowed make three workers, which are
    // this thread as slot 0 and two more.
    const size_t workers = std::min(jobs.size(), static_cast<size_t>(a.jobs));
    std::vector<std::thread> threads;
    for (size_t slot = 1; slot < workers; ++slot)
        threads.emplace_back(work, slot);
    work(0);
    for (std::thread& t : threads)
        t.join();
    printer.endProgress();
    // The callbacks refer to locals of this function, so the recorder has to be done before they
    // are read or go away.
    if (recorder)
        recorder->wait();
    for (const std::string& e : recordErrors)
        err << "vesk: the compile history: " << e << '\n';

    std::vector<MapResult> results;
    int code = 0;
    // Goes through the jobs and not the order in which they finished, so the reports list the maps
    // as they were given.
    for (const MapJob& job : jobs) {
        results.push_back(job.result);
        if (!job.result.passed)
            code = 1;
    }
    writeReports(a, header, results, out, err, code);
    return code;
}

int checkMaps(const Arguments& a, HeadlessSession& headless, const Environment& env,
              std::ostream& out, std::ostream& err) {
    core::Session& s = headless.session();
    const ReportHeader header{"check", wallMs(), env.hostname};
    // Unlike a compile, a check first probes the programs the cache does not know, and these
    // probes are not counted in any map's time.
    const checks::CheckSources sources = toolSources(s, env, true);
    std::vector<MapResult> results;
    int code = 0;
    for (const std::string& map : a.maps) {
        s.form.setText(controls::edMAP, map);
        const auto start = std::chrono::steady_clock::now();
        const checks::CheckResult checked = runChecks(checks::checkSettings(s), sources);
        MapResult r;
        r.map = map;
        r.problems = checked.problems;
        // The verdict rests on the problems alone; the report text is just printed.
        r.passed = checked.problems.empty();
        r.outcome = r.passed ? "ok" : "problems";
        const size_t n = checked.problems.size();
        r.summary =
            r.passed ? "No problems" : std::to_string(n) + (n == 1 ? " problem" : " problems");
        r.ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - start)
                   .count();
        if (!r.passed)
            code = 1;
        // With JSON the readable text is held back, so that the stream carries nothing but the
        // report.
        if (!a.json) {
            out << "Checking " << map << "\n" << checked.report;
            if (!checked.report.empty() && checked.report.back() != '\n')
                out << '\n';
            out << fileName(map) << ": " << r.summary << "\n\n";
        }
        results.push_back(std::move(r));
    }
    writeReports(a, header, results, out, err, code);
    return code;
}

}  // namespace

Environment currentEnvironment(const std::string& executablePath) {
    Environment env;
    env.folders = platform::dataFoldersFor(executablePath);
    env.runner = platform::batchRunnerFor(executablePath);
    env.searchPath = platform::searchPathFromEnvironment();
    // Asks about the process's standard output, whatever stream is later handed to runCommandLine.
    env.terminal = ::isatty(STDOUT_FILENO) == 1;
    // Zeroed and offered one byte short, so the name stays terminated even when gethostname cuts
    // it without adding a terminator. On failure the host name stays empty.
    char host[HOST_NAME_MAX + 1] = {};
    if (::gethostname(host, sizeof host - 1) == 0)
        env.hostname = host;
    return env;
}

// An empty result tells the caller to start the window; a number is the exit code of a command
// dealt with here.
std::optional<int> runCommandLine(const std::vector<std::string>& args, const Environment& env,
                                  std::ostream& out, std::ostream& err) {
    Arguments a;
    try {
        a = parseArguments(args);
        switch (a.command) {
            case Command::Window:
                return std::nullopt;
            case Command::Help:
                out << usageText();
                return 0;
            case Command::Version:
                out << versionText();
                return 0;
            case Command::Compile:
            case Command::Check:
                break;
        }
        // Has to come before the session is created, since loading the state changes the working
        // folder and relative paths would then point elsewhere.
        checkInput(a, env);
    } catch (const UsageError& e) {
        err << "vesk: " << e.what() << "\nTry 'vesk --help' for more information.\n";
        return 2;
    }
    try {
        HeadlessSession headless(env.folders);
        applyArguments(headless.session(), a);
        return a.command == Command::Compile ? compileMaps(a, headless, env, out, err)
                                             : checkMaps(a, headless, env, out, err);
    } catch (const UsageError& e) {
        err << "vesk: " << e.what() << "\nTry 'vesk --help' for more information.\n";
        return 2;
    } catch (const std::exception& e) {
        err << "vesk: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace vesk::cli
