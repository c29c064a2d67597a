/*
 * Records a compile as a Run and puts recorded options back into the window. beginRun notes the
 * map, its version and the options; finishRun later adds the steps, the outcome and the .bsp file
 * from the console's model. Options are tied to their row number among the first kToolRowCount
 * schema rows, so captureOptions and writeOptions must count the same rows.
 */
#include "history/Capture.h"

#include <sys/stat.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "handlers/SettingsLoad.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "platform/MapFiles.h"
#include "platform/TextCase.h"
#include "settings/ParameterSchema.h"
#include "versions/VersionStore.h"

namespace vesk::history {

namespace {

std::string optionName(const settings::SchemaRow& row) {
    return "[" + std::string{row.section} + "] " + std::string{row.key};
}

// "C:\tools\QCSG.EXE" and "qcsg" both give "qcsg".
std::string programStem(const std::string& path) {
    std::string name = platform::lowerCase(path.substr(path.find_last_of("/\\") + 1));
    // The length test leaves a file named just ".exe" alone instead of cutting it to an empty
    // stem.
    if (name.size() > 4 && name.ends_with(".exe"))
        name.resize(name.size() - 4);
    return name;
}

}  // namespace

std::vector<Option> captureOptions(const core::Session& s) {
    std::vector<Option> options;
    const auto rows = settings::ParameterSchema().first(settings::kToolRowCount);
    for (size_t i = 0; i < rows.size(); ++i) {
        const settings::SchemaRow& row = rows[i];
        std::string value;
        switch (row.kind) {
            case settings::ValueKind::Bool:
                value = s.form.checked(core::SwitchControl{row.control}) ? "1" : "0";
                break;
            case settings::ValueKind::Text:
                value = s.form.text(core::TextControl{row.control});
                break;
            case settings::ValueKind::Integer:
                // The number comes from the udVCTimer spinner and not from row.control, unlike the
                // other two kinds.
                value = std::to_string(s.form.position(controls::udVCTimer));
                break;
        }
        options.push_back({static_cast<int>(i), optionName(row), std::move(value)});
    }
    return options;
}

void writeOptions(const std::string& path, const std::vector<Option>& options) {
    const auto rows = settings::ParameterSchema().first(settings::kToolRowCount);
    platform::IniFile ini{path, platform::IniFile::Writes::Deferred};
    for (const Option& o : options) {
        // A row number outside the tool rows has no section or key to be written under, so that
        // option is dropped and the rest are still written.
        if (o.row < 0 || static_cast<size_t>(o.row) >= rows.size())
            continue;
        const settings::SchemaRow& row = rows[static_cast<size_t>(o.row)];
        ini.writeString(row.section, row.key, o.value);
    }
    ini.flush();
}

// Goes through a temporary settings file so that LoadSettingsFile does the work, with the same
// change handlers and version-control update as any stored settings.
void restoreOptions(core::Session& s, const std::vector<Option>& options,
                    const std::string& folder) {
    // folder must end in a slash, as the name is joined on directly. mkstemp creates the file and
    // replaces the X's in scratch itself, so scratch then holds the real path.
    std::string scratch = folder + "restore-XXXXXX";
    const int fd = ::mkstemp(scratch.data());
    if (fd < 0)
        throw platform::Error::format("Unable to write to %s", folder);
    ::close(fd);
    // Deletes the scratch file on leaving the function, also when writing or loading throws. It
    // refers to scratch, which is declared earlier and so outlives it.
    struct Remove {
        const std::string& path;
        ~Remove() { std::remove(path.c_str()); }
    } remove{scratch};
    writeOptions(scratch, options);
    handlers::LoadSettingsFile(s, scratch);
}

std::optional<int> mapVersion(const core::Session& s, const std::string& mapFile) {
    const auto mapStamp = platform::fs::lastWriteStamp(mapFile);
    if (!mapStamp)
        return std::nullopt;
    const versions::VersionStore store = versions::VersionStore::ofMapFile(s, mapFile);
    if (!store.hasOwnFolder() || !platform::fs::dirExists(store.folder()))
        return std::nullopt;
    // The newest copy is the highest number; an older one cannot be newer
    // than the map when the newest is not.
    for (int n = versions::kLastVersion; n >= versions::kFirstVersion; --n) {
        const auto stamp = platform::fs::lastWriteStamp(store.mapFile(n));
        if (!stamp)
            continue;
        // With the map stamped 100, a newest copy stamped 100 or later is the version; one stamped
        // 90 means the map was saved since, and there is none.
        if (*stamp >= *mapStamp)
            return n;
        return std::nullopt;
    }
    return std::nullopt;
}

// Gives the index of the first tool with the same stem, ignoring folder, case and ".exe", or -1.
// Empty tool names are passed over.
int toolOf(const core::ToolNames& tools, const std::string& program) {
    const std::string stem = programStem(program);
    for (size_t i = 0; i < tools.size(); ++i) {
        if (!tools[i].empty() && programStem(tools[i]) == stem)
            return static_cast<int>(i);
    }
    return -1;
}

void takeResult(Run& run, const console::RunModel& model, const core::ToolNames& tools,
                std::int64_t startMs, std::int64_t endMs) {
    run.steps.clear();
    run.failedStep = -1;
    const auto& rows = model.steps();
    for (const console::StepRow& r : rows) {
        Step step;
        step.name = r.name;
        step.line = r.line;
        step.state = std::string{console::stateText(r.state)};
        step.exitStatus = r.status;
        // A step that has not started keeps the defaults. One still open is measured to the end of
        // the run: with startMs 1000, started 1500, no end and endMs 4000, it starts at 500 and
        // lasts 2500.
        if (r.startedMs >= 0) {
            step.startMs = r.startedMs - startMs;
            step.durationMs =
                std::max<std::int64_t>((r.endedMs >= 0 ? r.endedMs : endMs) - r.startedMs, 0);
        }
        step.tool = r.kind == console::StepKind::Program ? toolOf(tools, r.name) : -1;
        run.steps.push_back(std::move(step));
    }
    // As the console sums the run up: a stop first, then the first step
    // that leaked or failed, then the runner's own exit code.
    run.outcome = Outcome::Success;
    if (model.cancelled()) {
        run.outcome = Outcome::Cancelled;
    } else {
        for (size_t i = 0; i < rows.size(); ++i) {
            const auto state = rows[i].state;
            if (state == console::StepState::Leak || state == console::StepState::Failed ||
                state == console::StepState::Cancelled) {
                // A step marked Cancelled in a run that was not itself cancelled counts as Failed.
                run.outcome = state == console::StepState::Leak ? Outcome::Leak : Outcome::Failed;
                run.failedStep = static_cast<int>(i);
                break;
            }
        }
        // Reached with no bad step: an unfinished runner or a non-zero exit code still fails the
        // run, and failedStep stays -1 because no step can be named.
        if (run.outcome == Outcome::Success && (!model.finished() || model.exitCode() != 0))
            run.outcome = Outcome::Failed;
    }
    run.totalMs = std::max<std::int64_t>(endMs - startMs, 0);
}

void takeBsp(Run& run, const std::string& mapFile) {
    const std::string bsp = platform::withoutLastFour(mapFile) + ".bsp";
    struct stat info {};
    // Without a regular file both fields are cleared, so a Run filled before does not keep the
    // size and stamp of an earlier .bsp.
    if (::stat(bsp.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        run.bspSize.reset();
        run.bspStamp.reset();
        return;
    }
    run.bspSize = static_cast<std::int64_t>(info.st_size);
    run.bspStamp = platform::fs::lastWriteStamp(bsp);
}

Run beginRun(const core::Session& s, std::string batch, const std::string& mapFile,
             std::int64_t startedMs) {
    Run run;
    run.startedMs = startedMs;
    run.map = mapFile;
    run.version = mapVersion(s, mapFile);
    run.batch = std::move(batch);
    run.options = captureOptions(s);
    return run;
}

void finishRun(Run& run, const console::RunModel& model, const core::ToolNames& tools,
               std::int64_t elapsedMs) {
    // The start is 0 because elapsedMs and the model's step times are both taken as counted from
    // the start of the run.
    takeResult(run, model, tools, 0, elapsedMs);
    takeBsp(run, run.map);
}

}  // namespace vesk::history
