#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The steps of a compile run and how a leak in the map shows.
namespace vesk::console {

// A batch line that runs something: a program, or a COPY.
enum class StepKind { Program, Copy };

enum class StepState { Waiting, Running, Done, NothingToCopy, Failed, Leak, Skipped, Cancelled };

// "waiting", "running", "done", "nothing to copy", "failed", "leak",
// "skipped", "cancelled".
std::string_view stateText(StepState state);

// The one-word form the runner's events carry ("nothing-to-copy" for the
// state with blanks); nullopt for a word that names no state.
std::string_view stateWord(StepState state);
std::optional<StepState> stateFromWord(std::string_view word);

// Whether a finished step lets the run go on as a success.
bool succeeded(StepState state);

// Whether a finished step ends the run when it stops at the first failure.
bool stopsTheRun(StepState state);

// A COPY whose missing source is a point file has nothing to copy: a sealed
// map gets none, so its absence is the good case. Any other missing source
// is a failure.
bool isPointFile(std::string_view path);

// A file's modification stamp in nanoseconds since the epoch; nullopt when it
// is missing.
std::optional<std::int64_t> modifiedAt(const std::string& path);

// The map a tool's line works on: its last argument that is no option, as a
// path without the extension .map or .bsp, resolved against folder. Empty
// when every argument is an option.
std::string mapStemOf(const std::vector<std::string>& words, const std::string& folder);

// The stamps of the files a leak leaves beside the map (<stem>.pts, .lin,
// .err), taken before a tool
// runs; leakFilesWritten then tells which of them the tool wrote: new ones,
// and those whose stamp changed. A file an earlier step wrote within the same
// tick of the clock is not taken for this step's.
struct LeakStamps {
    std::optional<std::int64_t> pts;
    std::optional<std::int64_t> lin;
    std::optional<std::int64_t> err;
};
LeakStamps leakStamps(const std::string& stem);
std::vector<std::string> leakFilesWritten(const std::string& stem, const LeakStamps& before);

// Whether a line of tool output reports a leak: the word LEAK in capitals.
bool isLeakLine(std::string_view line);

// Where a leak starts, as the BSP tool prints it:
// "Entity info_player_start @ (-368,-176, 36)".
struct LeakPlace {
    std::string entity;
    std::string position;  // "(-368,-176, 36)"
};
std::optional<LeakPlace> leakPlaceOf(std::string_view line);

}  // namespace vesk::console
