#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "history/Run.h"

// Which plan a compile takes: copy the .bsp of the last compile again,
// update its entities only, or compile it all, and why.
namespace vesk::changes {

// A file the tools read, by its size and last-write stamp; -1 for both when
// it is missing.
struct FileStamp {
    std::string path;
    std::int64_t size = -1;
    std::int64_t stamp = -1;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampFile(const std::string& path);
// One line per file, "size stamp path", as the history keeps them.
std::string stampText(const std::vector<FileStamp>& files);
std::vector<FileStamp> stampsFromText(std::string_view text);

// The tool lines of a batch: every line that is not empty and not a COPY,
// without its line end. The COPY lines say where the .bsp goes, not what it
// holds.
std::vector<std::string> toolLines(std::string_view batch);

// The files a batch's tool lines start: the first word of each, found as the
// batch runner finds it in folder; a program not found is stamped missing.
std::vector<FileStamp> toolStamps(std::string_view batch, const std::string& folder);

// What a run is compared with later: the map as it read it, its hash, and
// the tool programs' stamps.
struct MapSnapshot {
    std::string mapText;
    std::string mapHash;
    std::string inputs;
};
// The largest map a snapshot holds; a bigger one is compiled in full.
inline constexpr std::int64_t kMaxSnapshotBytes = 256LL << 20;
// Reads the map and stamps the programs; an unreadable map (or one over the
// bound) gives an empty text and hash.
MapSnapshot takeSnapshot(const std::string& mapFile, std::string_view batch,
                         const std::string& toolsFolder);

// The compile the map is compared with, and the map and files as they are now.
struct Compared {
    std::string fullBatch;  // the batch COMPILE wrote
    std::string inputs;     // stampText of the tool programs
    std::string mapText;
    std::optional<std::int64_t> bspSize;
    std::optional<std::int64_t> bspStamp;
};

struct Decision {
    history::Plan plan = history::Plan::Full;
    // Why a full compile: the first difference that forces it. For the
    // other plans, empty.
    std::string reason;
    std::vector<std::string> changes;  // what an entities-only update takes
};

// The plan for now against last, the last compile that left the .bsp.
Decision decide(const Compared& last, const Compared& now);

}  // namespace vesk::changes
