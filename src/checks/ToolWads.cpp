/*
 * Works out which file on this machine hlcsg would open for one entry of the WAD list.
 * toolOpensWad builds the candidate paths in a fixed order and stops at the first that exists,
 * testing each through wineFile for a Windows build or nativeFile for a native one. The rule that
 * matched travels back in ToolOpen, and ruleText puts it into words. Nothing is kept between
 * calls; the folders and drives come in through ToolPlaces.
 */
#include "checks/ToolWads.h"

#include <algorithm>

#include "checks/WadResolve.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

bool isSeparator(char c) {
    return c == '/' || c == '\\';
}

bool hasDrive(std::string_view path) {
    return path.size() >= 2 && path[1] == ':';
}

std::string joined(const std::string& folder, std::string_view rest) {
    std::string path = folder;
    if (path.empty() || path.back() != '/')
        path += '/';
    return path.append(rest);
}

// A file the native build opens: relative paths from the working folder.
std::optional<std::string> nativeFile(const std::string& path, const ToolPlaces& places) {
    const std::string full =
        !path.empty() && path.front() == '/' ? path : joined(places.workingFolder, path);
    if (platform::fs::fileExists(full))
        return full;
    return std::nullopt;
}

// Returns a pointer into places, valid only as long as places is. The letter is made a capital
// first, so "c" and "C" find the same drive.
const std::string* driveFolder(char letter, const ToolPlaces& places) {
    const char upper = platform::upperCase(std::string(1, letter)).front();
    for (const auto& [drive, folder] : places.drives.drives) {
        if (drive == upper)
            return &folder;
    }
    return nullptr;
}

}  // namespace

std::vector<std::string> splitWadKey(std::string_view value) {
    std::vector<std::string> entries;
    // Empty entries are dropped, but blanks are not trimmed: "a.wad;;b.wad;" gives a.wad and
    // b.wad.
    while (true) {
        const auto cut = value.find(';');
        std::string entry(value.substr(0, cut));
        if (!entry.empty())
            entries.push_back(std::move(entry));
        if (cut == std::string_view::npos)
            return entries;
        value.remove_prefix(cut + 1);
    }
}

std::string ruleText(WadRule rule, char drive) {
    switch (rule) {
        case WadRule::AsWritten:
            return "as written";
        case WadRule::WithoutDrive:
            return "as written, without its drive";
        case WadRule::WadRoot:
            return "through WADROOT";
        case WadRule::WadRootSmallLetters:
            return "through WADROOT, in small letters";
        case WadRule::OnDrive:
            return std::string("on drive ") + drive + ':';
    }
    return {};
}

// The result keeps its closing separator, so a file name can be put right behind it:
// "/old/valve/a.wad" gives "valve/". Without any separator it is empty.
std::string lastFolderOf(std::string_view entry) {
    const auto last = std::find_if(entry.rbegin(), entry.rend(), isSeparator);
    if (last == entry.rend())
        return {};
    const std::string_view folder = entry.substr(0, entry.size() - (last - entry.rbegin()));
    // The folder ends in its separator; the one before it starts the name.
    const auto before = std::find_if(folder.rbegin() + 1, folder.rend(), isSeparator);
    return std::string(folder.substr(folder.size() - (before - folder.rbegin())));
}

std::string fileNameOf(std::string_view entry) {
    const auto last = std::find_if(entry.rbegin(), entry.rend(), isSeparator);
    return std::string(entry.substr(entry.size() - (last - entry.rbegin())));
}

std::optional<std::string> wineFile(std::string_view windowsPath, const ToolPlaces& places) {
    std::string path(windowsPath);
    std::replace(path.begin(), path.end(), '/', '\\');
    const std::optional<std::string> workingFolder =
        platform::windowsPath(platform::fs::resolvedPath(places.workingFolder), places.drives);
    std::string full;  // a Windows path with its drive
    if (hasDrive(path)) {
        // A drive without a backslash is relative. With Z:\maps as the working folder, "Z:a.wad"
        // becomes Z:\maps\a.wad, while "C:a.wad" becomes C:\a.wad, because no current folder is
        // known for other drives.
        const bool current = workingFolder && platform::equalIgnoringCase(
                                                  workingFolder->substr(0, 1), path.substr(0, 1));
        if (path.size() > 2 && path[2] == '\\')
            full = path;
        else if (current)  // "C:x" is relative to the current folder of C:
            full = *workingFolder + '\\' + path.substr(2);
        else
            full = path.substr(0, 2) + '\\' + path.substr(2);
    } else if (path.starts_with("\\\\") || !workingFolder) {
        // A network path; or wine cannot name the working folder.
        return std::nullopt;
    } else if (!path.empty() && path.front() == '\\') {
        full = workingFolder->substr(0, 2) + path;
    } else {
        full = *workingFolder + '\\' + path;
    }
    const std::string* root = driveFolder(full.front(), places);
    if (root == nullptr)
        return std::nullopt;
    // Windows takes "." and ".." out of a path before it opens it.
    std::vector<std::string> components;
    // Each ".." removes the component before it and does nothing at the root of the drive:
    // \maps\..\valve\a.wad leaves valve and a.wad.
    for (std::string& component : pathComponents(std::string_view(full).substr(2))) {
        if (component != "..")
            components.push_back(std::move(component));
        else if (!components.empty())
            components.pop_back();
    }
    if (components.empty())
        return std::nullopt;
    return findIgnoringCase(*root, components);
}

std::optional<ToolOpen> toolOpensWad(std::string_view entry, const ToolPlaces& places) {
    const std::string written(entry.substr(0, std::min(entry.size(), kMaxWadEntry)));
    if (written.empty())
        return std::nullopt;
    const auto open = [&](const std::string& path) {
        return places.windowsBuild ? wineFile(path, places) : nativeFile(path, places);
    };
    if (auto path = open(written))
        return ToolOpen{*path, WadRule::AsWritten, 0};
    // A view into written, which must stay unchanged while tried is in use.
    std::string_view tried = written;
    if (places.windowsBuild && hasDrive(written)) {
        tried.remove_prefix(2);
        if (auto path = open(std::string(tried)))
            return ToolOpen{*path, WadRule::WithoutDrive, 0};
    }
    if (!places.wadRoot.empty()) {
        const char separator = places.windowsBuild ? '\\' : '/';
        // Only the last folder and the file name are kept: with WADROOT /games/hl,
        // "/old/valve/a.wad" is tried as /games/hl/valve/a.wad. Using tried keeps a drive such as
        // "C:" out of the joined path.
        const std::string underRoot =
            places.wadRoot + separator + lastFolderOf(tried) + fileNameOf(tried);
        if (auto path = open(underRoot))
            return ToolOpen{*path, WadRule::WadRoot, 0};
        // Small letters apply to the whole path, WADROOT included. The Windows build needs no such
        // try, as wineFile already ignores letter case.
        if (!places.windowsBuild) {
            if (auto path = open(platform::lowerCase(underRoot)))
                return ToolOpen{*path, WadRule::WadRootSmallLetters, 0};
        }
    }
    // Only a path that starts with a backslash is tried on the drives, C to Z, and the first drive
    // that has the file wins. Drives that places does not list fail in wineFile.
    if (places.windowsBuild && !tried.empty() && tried.front() == '\\') {
        for (char drive = 'C'; drive <= 'Z'; ++drive) {
            if (auto path = open(std::string(1, drive) + ':' + std::string(tried)))
                return ToolOpen{*path, WadRule::OnDrive, drive};
        }
    }
    return std::nullopt;
}

}  // namespace vesk::checks
