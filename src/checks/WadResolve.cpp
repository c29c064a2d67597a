/*
 * Looks for the file behind a WAD name from a map, going from the most literal reading of the name
 * to the loosest. resolveWad cuts the name into components with pathComponents and lets
 * findIgnoringCase walk them down from the map's folder, then from the Half-Life folder; last, it
 * compares bare file names with the WAD list. The first hit wins and carries a phrase saying where
 * it was found. Unreadable folders count as having no match.
 */
#include "checks/WadResolve.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_set>

#include "checks/ToolWads.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace stdfs = std::filesystem;

namespace {

// An empty folder adds no '/', so the result stays relative.
std::string joined(std::string folder, std::string_view name) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder.append(name);
}

bool isDrive(std::string_view component) {
    return component.size() == 2 && component[1] == ':' &&
           ((component[0] >= 'a' && component[0] <= 'z') ||
            (component[0] >= 'A' && component[0] <= 'Z'));
}

// One level: the entry of folder named like name, exact spelling first.
std::optional<std::string> findEntry(const std::string& folder, const std::string& name) {
    const std::string exact = joined(folder, name);
    std::error_code error;
    // Accepts folders as well as files, since this also serves the levels in the middle of a path.
    if (stdfs::exists(exact, error))
        return exact;
    // The error_code forms make an unreadable folder end the loop instead of throwing. Directory
    // order is unspecified, so when two entries differ from the name only in letter case, either
    // may be returned.
    for (stdfs::directory_iterator it(folder.empty() ? "." : folder, error), end;
         !error && it != end; it.increment(error)) {
        const std::string entry = it->path().filename().string();
        if (platform::equalIgnoringCase(entry, name))
            return joined(folder, entry);
    }
    return std::nullopt;
}

std::string fileName(std::string_view path) {
    const auto cut = path.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

}  // namespace

// Example: "C:\half-life\.\valve\\x.wad" gives half-life, valve, x.wad. A ".." is kept as a
// component.
std::vector<std::string> pathComponents(std::string_view path) {
    std::vector<std::string> components;
    std::size_t start = 0;
    // The start may equal the size after a closing separator; that last part is empty and is
    // dropped.
    while (start <= path.size()) {
        const auto cut = path.find_first_of("/\\", start);
        const std::string_view part = path.substr(
            start, cut == std::string_view::npos ? std::string_view::npos : cut - start);
        // A drive is dropped only at the very start of the path; further on, "C:" is an ordinary
        // name.
        if (!part.empty() && part != "." && !(components.empty() && start == 0 && isDrive(part)))
            components.emplace_back(part);
        if (cut == std::string_view::npos)
            break;
        start = cut + 1;
    }
    return components;
}

// Goes down with one match per level and never turns back: if the folder chosen at one level lacks
// the next component, a sibling spelled in another case is not tried.
std::optional<std::string> findIgnoringCase(const std::string& root,
                                            const std::vector<std::string>& components) {
    std::string path = root;
    for (const std::string& component : components) {
        auto next = findEntry(path, component);
        if (!next)
            return std::nullopt;
        path = std::move(*next);
    }
    // The walk may have ended on a folder, which is no WAD.
    if (!platform::fs::fileExists(path))
        return std::nullopt;
    return path;
}

std::optional<ResolvedWad> resolveWad(std::string_view name, const WadPlaces& places) {
    // hlcsg reads no more of an entry than this; so neither do we, which
    // also bounds the components tried below.
    const std::string written(name.substr(0, std::min(name.size(), kMaxWadEntry)));
    if (written.empty())
        return std::nullopt;
    // A backslash anywhere or a drive at the start marks a Windows name; one with only forward
    // slashes and no drive is treated as native.
    const bool windows = written.find('\\') != std::string::npos ||
                         (written.size() >= 2 && isDrive(written.substr(0, 2)));
    // A name such as "C:x.wad" counts as absolute too, which keeps it from being looked for beside
    // the map.
    const bool absolute = windows ? (written.front() == '\\' || isDrive(written.substr(0, 2)))
                                  : written.front() == '/';
    // Only a native absolute path can be opened as it stands. A Windows one, or a native one that
    // doesn't exist, goes on to the searches below.
    if (!windows && absolute && platform::fs::fileExists(written))
        return ResolvedWad{written, "as written"};
    const std::vector<std::string> components = pathComponents(written);
    // A name like "\" or "C:" leaves nothing to look for; this also guarantees the last component
    // used at the end.
    if (components.empty())
        return std::nullopt;
    if (!absolute && !places.mapFolder.empty()) {
        if (auto path = findIgnoringCase(places.mapFolder, components))
            return ResolvedWad{*path, "beside the map"};
    }
    if (!places.gameFolder.empty()) {
        // One listing of the Half-Life folder: only a tail whose first
        // component is an entry of it can match, so each is tried at most
        // once, the longest first.
        std::unordered_set<std::string> top;
        std::error_code error;
        for (stdfs::directory_iterator it(places.gameFolder, error), end; !error && it != end;
             it.increment(error))
            top.insert(platform::lowerCase(it->path().filename().string()));
        // For "\half-life\valve\halflife.wad" with a "valve" entry in the game folder but no
        // "half-life", the first round is skipped and the second finds valve/halflife.wad. Both
        // sides of the test are in small letters, as the set holds them that way.
        for (std::size_t first = 0; first < components.size(); ++first) {
            if (!top.contains(platform::lowerCase(components[first])))
                continue;
            const std::vector<std::string> tail(components.begin() + static_cast<long>(first),
                                                components.end());
            if (auto path = findIgnoringCase(places.gameFolder, tail))
                return ResolvedWad{*path, "in the Half-Life folder"};
        }
    }
    const std::string& wanted = components.back();
    // Folders are ignored here, so two list entries with the same file name are told apart only by
    // their order: the first that exists wins.
    for (const std::string& entry : places.wadList) {
        if (!entry.empty() && platform::equalIgnoringCase(fileName(entry), wanted) &&
            platform::fs::fileExists(entry))
            return ResolvedWad{entry, "from the WAD list"};
    }
    return std::nullopt;
}

}  // namespace vesk::checks
