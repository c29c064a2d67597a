/*
 * Finds out which command-line options a program takes by running it and reading what it prints.
 * The probe first runs the program bare and collects the options named in its output, then gives
 * each offered option missing from that list a run of its own. Its runs go one after another in
 * one temporary folder, and a cancelled run makes the whole probe return nothing. The text readers
 * work on plain strings and start no program, and the file key is computed apart from the probe,
 * which only copies the key it is given.
 */
#include "probe/ToolProbe.h"
#include "platform/TextCase.h"

#include <sys/stat.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>

namespace vesk::probe {

namespace {

using Clock = std::chrono::steady_clock;

// The hyphen counts as part of a word, so "-low" is not found inside "-low-res". The cast is
// needed because isalnum is undefined for negative char values.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-';
}

// A folder of our own under the system's temporary folder; empty when none
// could be made.
std::string makeTempFolder() {
    // A TMPDIR that is set but empty is treated like an unset one, otherwise the folder would be
    // made in the root.
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string{base != nullptr && *base != '\0' ? base : "/tmp"} + "/vesk-probe-XXXXXX";
    // mkdtemp overwrites the six X's in place, so after success pattern holds the real folder
    // name.
    if (::mkdtemp(pattern.data()) == nullptr)
        return {};
    return pattern;
}

std::vector<std::string> commandFor(const platform::FoundProgram& program) {
    if (program.wine.empty())
        return {program.path};
    return {program.wine, program.path};
}

}  // namespace

// stat follows symbolic links, so the key has the path as given but the size, times and inode of
// the file it leads to.
std::optional<ProgramKey> programKey(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    const auto nanoseconds = [](const timespec& t) {
        // The seconds are widened before the multiplication so that it is done in 64 bits; 2 s and
        // 5 ns give 2000000005.
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return ProgramKey{path, static_cast<std::int64_t>(st.st_size), nanoseconds(st.st_mtim),
                      static_cast<std::int64_t>(st.st_ino), nanoseconds(st.st_ctim)};
}

// An option with no entry counts as not rejected, just like an undecided one.
bool Capabilities::rejects(std::string_view option) const {
    const auto it = options.find(std::string{option});
    return it != options.end() && it->second == Verdict::Rejected;
}

std::vector<std::string> Capabilities::rejected() const {
    std::vector<std::string> names;
    for (const auto& [name, verdict] : options) {
        if (verdict == Verdict::Rejected)
            names.push_back(name);
    }
    return names;
}

std::set<std::string> listedOptions(std::string_view usage) {
    std::set<std::string> names;
    for (size_t i = 0; i + 1 < usage.size(); ++i) {
        if (usage[i] != '-' || std::isalpha(static_cast<unsigned char>(usage[i + 1])) == 0)
            continue;
        // The start of the text stands in for a blank. "[-low|-high]" yields "-low" and "-high",
        // while "non-zero" yields nothing, and neither does "--help", whose second hyphen follows
        // a hyphen.
        const char before = i == 0 ? ' ' : usage[i - 1];
        if (before != ' ' && before != '\t' && before != '\n' && before != '\r' && before != '[' &&
            before != '(' && before != '|' && before != '"' && before != '\'')
            continue;
        size_t end = i + 1;
        while (end < usage.size() && isWordChar(usage[end]))
            ++end;
        names.emplace(usage.substr(i, end - i));
        // Leaves i on the last character of the word, so the loop's own step goes on right behind
        // it.
        i = end - 1;
    }
    return names;
}

bool saysUnknown(std::string_view output, std::string_view option) {
    size_t start = 0;
    while (start < output.size()) {
        size_t end = output.find('\n', start);
        if (end == std::string_view::npos)
            end = output.size();
        const std::string_view line = output.substr(start, end - start);
        const std::string lower = platform::lowerCase(line);
        // The phrase is sought in the lowered copy, but its offset is then used in the original
        // line, so lowerCase has to keep the length. The option's own name is still compared with
        // its case.
        const size_t phrase = lower.find("unknown option");
        if (phrase != std::string::npos) {
            // Looks only behind the phrase, and past partial matches to later ones. In 'Unknown
            // option "-low"' the name is found at 16 between two quotes and counts; for "-lowest"
            // the character after "-low" is a word character and the search goes on.
            for (size_t at = line.find(option, phrase); at != std::string_view::npos;
                 at = line.find(option, at + 1)) {
                const size_t after = at + option.size();
                const bool wordEnds = after >= line.size() || !isWordChar(line[after]);
                const bool wordStarts = at == 0 || !isWordChar(line[at - 1]);
                if (wordStarts && wordEnds)
                    return true;
            }
        }
        start = end + 1;
    }
    return false;
}

std::string describe(const RunResult& result) {
    switch (result.end) {
        case RunResult::End::Exited:
            return "exit " + std::to_string(result.code);
        case RunResult::End::Signalled:
            return "signal " + std::to_string(result.code);
        case RunResult::End::TimedOut:
            return "timed out";
        case RunResult::End::Cancelled:
            return "cancelled";
        case RunResult::End::NotStarted:
            break;
    }
    return result.error.empty() ? std::string{"not started"} : result.error;
}

std::optional<Capabilities> probeProgram(const platform::FoundProgram& program,
                                         const ProgramKey& key,
                                         const std::vector<OfferedOption>& offered,
                                         const ProbeLimits& limits) {
    Capabilities caps;
    caps.key = key;
    const std::string folder = makeTempFolder();
    // This returns a result rather than none, because none means cancelled; usage keeps its
    // default, NotStarted.
    if (folder.empty()) {
        caps.detail = "no temporary folder";
        return caps;
    }
    const auto started = Clock::now();
    const std::vector<std::string> command = commandFor(program);
    const RunResult bare = runBounded(command, folder, limits.run);
    bool cancelled = bare.end == RunResult::End::Cancelled;
    const std::set<std::string> listed = listedOptions(bare.output);
    switch (bare.end) {
        case RunResult::End::Exited:
            // The exit code plays no part here: a tool that prints its options and exits with 1 is
            // still read.
            caps.usage = listed.empty() ? Usage::Missing : Usage::Read;
            break;
        case RunResult::End::Signalled:
            caps.usage = Usage::Crashed;
            break;
        case RunResult::End::TimedOut:
        case RunResult::End::Cancelled:
            // A cancelled bare run gets a value here only to complete the switch; the result is
            // dropped at the end.
            caps.usage = Usage::TimedOut;
            break;
        case RunResult::End::NotStarted:
            caps.usage = Usage::NotStarted;
            break;
    }
    if (caps.usage != Usage::Read)
        caps.detail = describe(bare);
    for (const OfferedOption& option : offered) {
        if (cancelled || caps.usage != Usage::Read)
            break;
        // For a name offered twice the first verdict stands and no second run is made.
        if (caps.options.contains(option.name))
            continue;
        if (listed.contains(option.name)) {
            caps.options[option.name] = Verdict::Listed;
            continue;
        }
        // The clock started before the bare run, so that run counts too. The loop goes on instead
        // of stopping, so later options still get an entry, and listed ones still become Listed. A
        // run begun just before the limit may outlast it by its own time limit.
        if (Clock::now() - started >= limits.total) {
            caps.options[option.name] = Verdict::Undecided;
            continue;
        }
        std::vector<std::string> argv = command;
        argv.push_back(option.name);
        argv.insert(argv.end(), option.sample.begin(), option.sample.end());
        const RunResult run = runBounded(argv, folder, limits.run);
        cancelled = run.end == RunResult::End::Cancelled;
        Verdict verdict = Verdict::Undecided;
        if (run.end == RunResult::End::Exited)
            verdict = run.code != 0 && saysUnknown(run.output, option.name) ? Verdict::Rejected
                                                                            : Verdict::Accepted;
        caps.options[option.name] = verdict;
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing and losing the verdicts.
    std::filesystem::remove_all(folder, ignored);
    if (cancelled)
        return std::nullopt;
    return caps;
}

}  // namespace vesk::probe
