/*
 * Decides how much of a compile has to be repeated by comparing the last one with the present
 * state. A batch is reduced to its tool lines, and the programs these start are stamped by size
 * and write time; the stamps travel as text, so old and new ones can be compared after storage.
 * The decision goes from the tool lines to the programs, then the .bsp and last the map text, and
 * the first difference found gives the reason for a full compile. The two maps are parsed only
 * when all the rest agrees.
 */
#include "changes/PlanDecision.h"

#include <sys/stat.h>

#include "changes/MapComparison.h"
#include "changes/MapModel.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"

namespace vesk::changes {

namespace {

// Relies on Decision starting out as a full plan, so only the reason has to be set.
Decision fullBecause(std::string reason) {
    Decision decision;
    decision.reason = std::move(reason);
    return decision;
}

}  // namespace

// A folder or other non-regular file counts as missing, just like a path that stat cannot reach. A
// file whose write time cannot be read keeps its real size with stamp -1, so it still differs from
// a missing one.
FileStamp stampFile(const std::string& path) {
    FileStamp file{path};
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return file;
    file.size = static_cast<std::int64_t>(info.st_size);
    file.stamp = platform::fs::lastWriteStamp(path).value_or(-1);
    return file;
}

// The path goes last because it may hold spaces; the two numbers before it cannot.
std::string stampText(const std::vector<FileStamp>& files) {
    std::string text;
    for (const FileStamp& file : files) {
        text.append(std::to_string(file.size))
            .append(" ")
            .append(std::to_string(file.stamp))
            .append(" ")
            .append(file.path)
            .append("\n");
    }
    return text;
}

// Reads back what stampText wrote, splitting at the first two spaces only. From "120 7 /my
// tools/csg" it takes size 120, stamp 7 and the path "/my tools/csg". A line with fewer than two
// spaces is dropped.
std::vector<FileStamp> stampsFromText(std::string_view text) {
    std::vector<FileStamp> files;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        const auto first = line.find(' ');
        const auto second = first == std::string_view::npos ? first : line.find(' ', first + 1);
        if (second == std::string_view::npos)
            continue;
        FileStamp file{std::string(line.substr(second + 1))};
        try {
            file.size = std::stoll(std::string(line.substr(0, first)));
            file.stamp = std::stoll(std::string(line.substr(first + 1, second - first - 1)));
        } catch (const std::exception&) {
            // A number that does not parse or overflows drops its line, not the whole list.
            continue;
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::vector<std::string> toolLines(std::string_view batch) {
    std::vector<std::string> lines;
    while (!batch.empty()) {
        const auto end = batch.find('\n');
        std::string_view line = batch.substr(0, end);
        batch = end == std::string_view::npos ? std::string_view{} : batch.substr(end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        const bool copy =
            line.size() >= 5 && (line.substr(0, 5) == "COPY " || line.substr(0, 5) == "copy ");
        if (!line.empty() && !copy)
            lines.emplace_back(line);
    }
    return lines;
}

std::vector<FileStamp> toolStamps(std::string_view batch, const std::string& folder) {
    std::vector<FileStamp> files;
    const std::string searchPath = platform::searchPathFromEnvironment();
    for (const std::string& line : toolLines(batch)) {
        std::string name;
        // front() needs a line with at least one character, which toolLines ensures. A quoted name
        // may hold spaces; without a closing quote it runs to the end of the line.
        if (line.front() == '"') {
            const auto end = line.find('"', 1);
            name = line.substr(1, end == std::string::npos ? std::string::npos : end - 1);
        } else {
            name = line.substr(0, line.find_first_of(" \t"));
        }
        const auto found = platform::findBatchProgram(name, folder, searchPath);
        files.push_back(found.program ? stampFile(found.program->path)
                                      : FileStamp{platform::inFolder(folder, name)});
    }
    return files;
}

MapSnapshot takeSnapshot(const std::string& mapFile, std::string_view batch,
                         const std::string& toolsFolder) {
    MapSnapshot snapshot;
    // The stamps are taken before the map is looked at, so they are present even when the map text
    // stays empty.
    snapshot.inputs = stampText(toolStamps(batch, toolsFolder));
    const FileStamp map = stampFile(mapFile);
    if (map.size < 0 || map.size > kMaxSnapshotBytes)
        return snapshot;
    if (auto text = platform::fs::readFile(mapFile)) {
        snapshot.mapHash = hashText(*text);
        snapshot.mapText = std::move(*text);
    }
    return snapshot;
}

Decision decide(const Compared& last, const Compared& now) {
    const auto lastLines = toolLines(last.fullBatch);
    const auto nowLines = toolLines(now.fullBatch);
    // Runs to the longer of the two lists so that an added or removed line at the end is noticed:
    // with 3 old and 4 new lines, i = 3 is past the old list and gives "a tool line more".
    for (std::size_t i = 0; i < std::max(lastLines.size(), nowLines.size()); ++i) {
        if (i >= lastLines.size())
            return fullBecause("the batch has a tool line more: " + nowLines[i]);
        if (i >= nowLines.size())
            return fullBecause("the batch has a tool line less: " + lastLines[i]);
        if (lastLines[i] != nowLines[i])
            return fullBecause("the options changed: " + nowLines[i]);
    }
    const auto lastFiles = stampsFromText(last.inputs);
    const auto nowFiles = stampsFromText(now.inputs);
    // Order does not matter here. A program missing both times has equal stamps and so forces
    // nothing by itself.
    for (const FileStamp& file : nowFiles) {
        bool same = false;
        for (const FileStamp& before : lastFiles)
            same = same || before == file;
        if (!same)
            return fullBecause(file.size < 0 ? file.path + " is missing"
                                             : "the tool program " + file.path + " changed");
    }
    // The loop above looks up the new files only, so a file that was dropped shows in the count.
    if (lastFiles.size() != nowFiles.size())
        return fullBecause("the compile uses other tool programs");
    if (!now.bspSize)
        return fullBecause("the .bsp of that compile is gone");
    if (now.bspSize != last.bspSize || now.bspStamp != last.bspStamp)
        return fullBecause("the .bsp was written since that compile");

    Decision decision;
    // The texts are compared byte for byte, so even a changed comment goes on to the model
    // comparison.
    if (now.mapText == last.mapText) {
        decision.plan = history::Plan::CopyOnly;
        return decision;
    }
    MapComparison comparison = compareMaps(scanMapModel(last.mapText), scanMapModel(now.mapText));
    if (!comparison.entitiesOnly)
        return fullBecause(std::move(comparison.reason));
    decision.plan = history::Plan::EntitiesOnly;
    decision.changes = std::move(comparison.changes);
    return decision;
}

}  // namespace vesk::changes
