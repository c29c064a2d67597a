/*
 * Connects the compile form's tools with what probing found out about their programs. A tool is an
 * index, CSG, BSP, VIS, RAD from 0, and the same index runs through titles, toggles, names, option
 * rows and lookups. toolSetup() copies what matters out of the session; probesToRun() lists the
 * programs the cache does not know in their present form; preflightProblems() and toolReport() set
 * the setup against the cache. Programs are looked up afresh in each of these calls, so the
 * answers follow changes on disk.
 */
#include "probe/ToolCheck.h"

#include <algorithm>

#include "compile/ToolOptions.h"

namespace vesk::probe {

namespace {

constexpr std::array<std::string_view, kToolCount> kTitles{"CSG", "BSP", "VIS", "RAD"};
// Must keep the order of kTitles and toolRows(), as toolSetup() pairs the toggles with rows by
// index.
constexpr std::array<core::Control<core::Toggle>, kToolCount> kToggles{
    controls::btnQCSG, controls::btnQBSP2, controls::btnVIS, controls::btnQRAD};

// The arguments a row's option takes in a run of its own.
std::vector<std::string> sampleFor(compile::OptionKind kind) {
    switch (kind) {
        case compile::OptionKind::Check:
            return {};
        case compile::OptionKind::Edit:
            return {"1"};
        case compile::OptionKind::Path:
            return {"sample.rad"};
        // Ambient is one option with three values, matching the three colour fields rowIsOn() asks
        // for.
        case compile::OptionKind::Ambient:
            return {"1", "1", "1"};
        case compile::OptionKind::Wads:
            return {"sample.wad"};
    }
    return {};
}

// A row without a box of its own is on when it is filled in. Ambient needs all three colours,
// since a partly filled set cannot supply its three values.
bool rowIsOn(const core::Form& form, const compile::OptionRow& row) {
    switch (row.kind) {
        case compile::OptionKind::Check:
            return form.checked(core::SwitchControl{row.control});
        case compile::OptionKind::Edit:
        case compile::OptionKind::Path:
            return !form.text(core::TextControl{row.control}).empty();
        case compile::OptionKind::Ambient:
            return !form.text(controls::edRed).empty() && !form.text(controls::edGreen).empty() &&
                   !form.text(controls::edBlue).empty();
        // The checked box alone is not enough: with an empty list there is no wad to pass.
        case compile::OptionKind::Wads:
            return form.checked(core::SwitchControl{row.control}) &&
                   !form.items(controls::listWAD).empty();
    }
    return false;
}

// The reasons go from the most specific to the most general: a problem with wine, then an empty
// name, then a failed search. lookUpTools() skips empty names, so for those the second reason
// applies.
std::string notFound(size_t tool, const std::string& name, const std::string& folder,
                     const platform::BatchProgramLookup& lookup) {
    const std::string title{kTitles[tool]};
    if (!lookup.windowsProblem.empty())
        return title + ": " + lookup.windowsProblem;
    if (name.empty())
        return title + ": no program is named for this tool";
    return title + ": cannot find the program " + name + " in " + folder + " or on PATH";
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names)
        text.append(text.empty() ? "" : " ").append(n);
    return text;
}

// Every usage but Read returns from the switch, because without a usage text there are no verdicts
// to list. With one, the line may read "usage text read; not accepted: -x -y; undecided (no clear
// answer): -z".
std::string usageLine(const Capabilities& caps) {
    switch (caps.usage) {
        case Usage::Read:
            break;
        case Usage::Missing:
            return "no usage text (" + caps.detail + "); nothing marked";
        case Usage::TimedOut:
            return "no answer within the time limit; nothing marked";
        case Usage::Crashed:
            return "it crashed (" + caps.detail + "); nothing marked";
        case Usage::NotStarted:
            return "it could not be started (" + caps.detail + "); nothing marked";
    }
    const std::vector<std::string> rejected = caps.rejected();
    std::string line = "usage text read; ";
    // Undecided options do not count as rejected, so this can say that all are accepted and still
    // be followed by an undecided list.
    line += rejected.empty() ? std::string{"every option offered is accepted"}
                             : "not accepted: " + joined(rejected);
    std::vector<std::string> undecided;
    for (const auto& [name, verdict] : caps.options) {
        if (verdict == Verdict::Undecided)
            undecided.push_back(name);
    }
    if (!undecided.empty())
        line += "; undecided (no clear answer): " + joined(undecided);
    return line;
}

}  // namespace

// at() throws std::out_of_range for an index of kToolCount or more.
std::string_view toolTitle(size_t tool) {
    return kTitles.at(tool);
}

// Every index above 2 gets the RAD rows, so callers must stay below kToolCount.
std::span<const compile::OptionRow> toolRows(size_t tool) {
    switch (tool) {
        case 0:
            return compile::csgOptions();
        case 1:
            return compile::bspOptions();
        case 2:
            return compile::visOptions();
        default:
            return compile::radOptions();
    }
}

// Takes out all blanks, so " -x " becomes "-x". Both offeredOptions() and toolSetup() name options
// this way, which lets an option turned on be matched with the one that was probed; the cache file
// also separates names by blanks.
std::string optionName(const compile::OptionRow& row) {
    std::string name{row.text};
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    return name;
}

std::vector<OfferedOption> offeredOptions(size_t tool) {
    std::vector<OfferedOption> offered;
    for (const compile::OptionRow& row : toolRows(tool)) {
        std::string name = optionName(row);
        const bool seen = std::any_of(offered.begin(), offered.end(),
                                      [&](const OfferedOption& o) { return o.name == name; });
        // When several rows share a name, the first row's kind decides the sample arguments.
        if (!seen)
            offered.push_back({std::move(name), sampleFor(row.kind)});
    }
    return offered;
}

// Options are gathered for switched-off tools too; it is left to the users of the setup to look at
// enabled.
ToolSetup toolSetup(const core::Session& s) {
    ToolSetup setup;
    setup.toolsFolder = s.form.text(controls::edTools);
    setup.names = s.toolNames;
    const bool zhlt = s.form.checked(controls::btnZHLT);
    for (size_t tool = 0; tool < kToolCount; ++tool) {
        setup.enabled[tool] = s.form.checked(kToggles[tool]);
        for (const compile::OptionRow& row : toolRows(tool)) {
            std::vector<std::string>& on = setup.optionsOn[tool];
            const std::string name = optionName(row);
            // A row marked zhlt counts only while the ZHLT box is checked, whatever its own
            // control holds. The search keeps a name shared by several rows from being reported
            // twice.
            if ((!row.zhlt || zhlt) && rowIsOn(s.form, row) &&
                std::find(on.begin(), on.end(), name) == on.end())
                on.push_back(name);
        }
    }
    return setup;
}

std::array<platform::BatchProgramLookup, kToolCount> lookUpTools(const std::string& toolsFolder,
                                                                 const core::ToolNames& names,
                                                                 const std::string& searchPath) {
    std::array<platform::BatchProgramLookup, kToolCount> found;
    for (size_t tool = 0; tool < kToolCount; ++tool) {
        // An unnamed tool keeps its default lookup without a program, which the callers treat like
        // a program that was not found.
        if (!names[tool].empty())
            found[tool] = platform::findBatchProgram(names[tool], toolsFolder, searchPath);
    }
    return found;
}

// Gives one job for each distinct program file, not for each tool, and covers tools that are
// switched off as well. Tools without a program, or whose file yields no key, are left out.
std::vector<ProbeJob> probesToRun(const std::string& toolsFolder, const core::ToolNames& names,
                                  const std::string& searchPath, const CapabilityCache& known) {
    std::vector<ProbeJob> jobs;
    const auto found = lookUpTools(toolsFolder, names, searchPath);
    for (size_t tool = 0; tool < kToolCount; ++tool) {
        if (!found[tool].program)
            continue;
        const std::optional<ProgramKey> key = programKey(found[tool].program->path);
        // The whole key must match, so a program replaced under the same path is probed again.
        if (!key || known.find(*key) != nullptr)
            continue;
        // Two tools may name the same file; they then share one job, which offers the options of
        // both. For a name they have in common, the sample of the earlier tool stays.
        auto job = std::find_if(jobs.begin(), jobs.end(),
                                [&](const ProbeJob& j) { return j.key == *key; });
        // insert() may move the vector's storage, so job is taken from its result and not from the
        // earlier search.
        if (job == jobs.end())
            job = jobs.insert(jobs.end(), ProbeJob{*found[tool].program, *key, {}});
        for (OfferedOption& option : offeredOptions(tool)) {
            const bool seen =
                std::any_of(job->offered.begin(), job->offered.end(),
                            [&](const OfferedOption& o) { return o.name == option.name; });
            if (!seen)
                job->offered.push_back(std::move(option));
        }
    }
    return jobs;
}

// The key is read from the file at each call. A null result therefore covers three cases: no
// program, no key for it, or no probe of the file as it is now.
const Capabilities* knownCapabilities(const platform::BatchProgramLookup& lookup,
                                      const CapabilityCache& known) {
    if (!lookup.program)
        return nullptr;
    const std::optional<ProgramKey> key = programKey(lookup.program->path);
    return key ? known.find(*key) : nullptr;
}

// An empty list means that nothing speaks against starting. The problems come in tool order, and a
// missing program stands alone, as there is nothing to hold its options against.
std::vector<std::string> preflightProblems(const ToolSetup& setup, const CapabilityCache& known,
                                           const std::string& searchPath) {
    std::vector<std::string> problems;
    const auto found = lookUpTools(setup.toolsFolder, setup.names, searchPath);
    for (size_t tool = 0; tool < kToolCount; ++tool) {
        if (!setup.enabled[tool])
            continue;
        if (!found[tool].program) {
            problems.push_back(notFound(tool, setup.names[tool], setup.toolsFolder, found[tool]));
            continue;
        }
        const Capabilities* caps = knownCapabilities(found[tool], known);
        // A program not probed yet raises no problem, so a compile is not held up for want of a
        // probe.
        if (caps == nullptr)
            continue;
        for (const std::string& option : setup.optionsOn[tool]) {
            if (caps->rejects(option))
                problems.push_back(std::string{kTitles[tool]} + ": the option " + option +
                                   " is not accepted by " + found[tool].program->path);
        }
    }
    return problems;
}

// Unlike preflightProblems(), this covers switched-off tools too and marks them. A found program
// takes two lines, such as "VIS: /opt/vis (not run by this compile)" and below it, indented, "not
// probed yet"; a program not found takes one.
std::string toolReport(const ToolSetup& setup, const CapabilityCache& known,
                       const std::string& searchPath) {
    std::string report;
    const auto found = lookUpTools(setup.toolsFolder, setup.names, searchPath);
    for (size_t tool = 0; tool < kToolCount; ++tool) {
        const std::string title{kTitles[tool]};
        if (!found[tool].program) {
            report += notFound(tool, setup.names[tool], setup.toolsFolder, found[tool]) + "\n";
            continue;
        }
        const platform::FoundProgram& program = *found[tool].program;
        report += title + ": " + program.path;
        if (!program.wine.empty())
            report += " (run by " + program.wine + ")";
        report += setup.enabled[tool] ? "\n" : " (not run by this compile)\n";
        const Capabilities* caps = knownCapabilities(found[tool], known);
        report +=
            "  " + (caps != nullptr ? usageLine(*caps) : std::string{"not probed yet"}) + "\n";
    }
    return report;
}

}  // namespace vesk::probe
