/*
 * Helpers without state of their own for judging a step: the names of its states, the map its
 * command works on, and two separate signs of a leak, files and words. The file check takes two
 * calls around the tool with the same stem, leakStamps before it runs and leakFilesWritten after
 * it. isLeakLine and leakPlaceOf each judge a single line and need no earlier call.
 */
#include "console/Steps.h"

#include <sys/stat.h>

#include "platform/ProgramLookup.h"
#include "platform/TextCase.h"

namespace vesk::console {

namespace {

struct StateNames {
    StepState state;
    std::string_view text;
    std::string_view word;
};

// The one table behind the three lookups below. A new state needs a row here, or its text and word
// come back empty.
constexpr StateNames kStates[] = {
    {StepState::Waiting, "waiting", "waiting"},
    {StepState::Running, "running", "running"},
    {StepState::Done, "done", "done"},
    {StepState::NothingToCopy, "nothing to copy", "nothing-to-copy"},
    {StepState::Failed, "failed", "failed"},
    {StepState::Leak, "leak", "leak"},
    {StepState::Skipped, "skipped", "skipped"},
    {StepState::Cancelled, "cancelled", "cancelled"},
};

bool isWordByte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string_view stateText(StepState state) {
    for (const StateNames& s : kStates) {
        if (s.state == state)
            return s.text;
    }
    return {};
}

std::string_view stateWord(StepState state) {
    for (const StateNames& s : kStates) {
        if (s.state == state)
            return s.word;
    }
    return {};
}

std::optional<StepState> stateFromWord(std::string_view word) {
    for (const StateNames& s : kStates) {
        if (s.word == word)
            return s.state;
    }
    return std::nullopt;
}

bool succeeded(StepState state) {
    return state == StepState::Done || state == StepState::NothingToCopy;
}

// Skipped is neither here nor in succeeded: it stops nothing, yet is no success.
bool stopsTheRun(StepState state) {
    return state == StepState::Failed || state == StepState::Leak || state == StepState::Cancelled;
}

bool isPointFile(std::string_view path) {
    return platform::endsWithIgnoringCase(path, ".pts");
}

std::optional<std::int64_t> modifiedAt(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

std::string mapStemOf(const std::vector<std::string>& words, const std::string& folder) {
    // Goes back from the last word and stops before words[0], the program itself: {"hlvis",
    // "-fast", "a.map"} gives a in folder.
    for (size_t i = words.size(); i > 1; --i) {
        const std::string& arg = words[i - 1];
        if (arg.empty() || arg.front() == '-')
            continue;
        std::string stem = platform::inFolder(folder, arg);
        if (platform::endsWithIgnoringCase(stem, ".map") ||
            platform::endsWithIgnoringCase(stem, ".bsp"))
            stem.resize(stem.size() - 4);
        return stem;
    }
    return {};
}

LeakStamps leakStamps(const std::string& stem) {
    if (stem.empty())
        return {};
    return {modifiedAt(stem + ".pts"), modifiedAt(stem + ".lin"), modifiedAt(stem + ".err")};
}

std::vector<std::string> leakFilesWritten(const std::string& stem, const LeakStamps& before) {
    std::vector<std::string> found;
    if (stem.empty())
        return found;
    const LeakStamps now = leakStamps(stem);
    const struct {
        const char* ext;
        // These refer to the optionals in before and now, which both outlive the array.
        const std::optional<std::int64_t>& was;
        const std::optional<std::int64_t>& is;
    } files[] = {{".pts", before.pts, now.pts},
                 {".lin", before.lin, now.lin},
                 {".err", before.err, now.err}};
    for (const auto& f : files) {
        // An empty stamp before and a present one now compare unequal, so a new file counts; a
        // file that has gone fails the first test.
        if (f.is && f.is != f.was)
            found.push_back(stem + f.ext);
    }
    return found;
}

bool isLeakLine(std::string_view line) {
    for (size_t at = line.find("LEAK"); at != std::string_view::npos;
         at = line.find("LEAK", at + 1)) {
        // The word must stand alone: "LEAKED" and "NO_LEAK" do not count, and the search goes on
        // behind them.
        const bool before = at == 0 || !isWordByte(line[at - 1]);
        const bool after = at + 4 >= line.size() || !isWordByte(line[at + 4]);
        if (before && after)
            return true;
    }
    return false;
}

std::optional<LeakPlace> leakPlaceOf(std::string_view line) {
    size_t at = line.find("Entity ");
    if (at == std::string_view::npos)
        at = line.find("entity ");
    if (at == std::string_view::npos)
        return std::nullopt;
    // Skips the 7 bytes of "Entity ". For "Entity info_player_start @ (-368,-176, 36)" sign is
    // then 17 and open 20, which yields the name and the bracketed position.
    std::string_view rest = line.substr(at + 7);
    const size_t sign = rest.find(" @ ");
    const size_t open = rest.find('(');
    const size_t close = rest.find(')');
    // The parts must come in this order. Since find takes the first bracket, a "(" inside the name
    // makes the line give no place.
    if (sign == std::string_view::npos || open == std::string_view::npos ||
        close == std::string_view::npos || open < sign || close < open)
        return std::nullopt;
    std::string_view entity = rest.substr(0, sign);
    while (!entity.empty() && entity.front() == ' ')
        entity.remove_prefix(1);
    if (entity.empty())
        return std::nullopt;
    return LeakPlace{std::string{entity}, std::string{rest.substr(open, close - open + 1)}};
}

}  // namespace vesk::console
