/*
 * Gathers what a compile will need from the form and the environment, tests it against the disk
 * and the map, and turns the findings into problem lines and report tables. checkSettings takes
 * the snapshot, and runChecks passes it through one Checker, whose methods share its lists, tables
 * and tool facts. The tools are looked up first, because whether hlcsg is a Windows program
 * decides how WADs and folders are judged. Problems that stop the compile go ahead of missing
 * textures in the result, and dialogLines depends on that order to split them again.
 */
#include "checks/PreFlight.h"

#include <unistd.h>

#include <array>
#include <cstdlib>

#include "checks/MapCheck.h"
#include "checks/ToolTextures.h"
#include "core/WadInclude.h"
#include "platform/FileSystem.h"
#include "platform/ProgramLookup.h"

namespace vesk::checks {

namespace {

std::string faces(std::uint64_t count) {
    return withThousands(count) + (count == 1 ? " face" : " faces");
}

// The tool-name sets that builds of the tools come with, in the order of
// core::ToolNames.
constexpr std::array<std::array<const char*, 4>, 2> kKnownToolNames{{
    {"hlcsg", "hlbsp", "hlvis", "hlrad"},
    {"sdHLCSG", "sdHLBSP", "sdHLVIS", "sdHLRAD"},
}};

// Holds the findings of one run. settings is a reference, so the CheckSettings must outlive the
// Checker. Call lookAtTools before the other checks: until then windowsBuild is false and
// csgFolder empty, and a Windows hlcsg would be judged as a native one.
struct Checker {
    explicit Checker(const CheckSettings& checked) : settings(checked) {}

    const CheckSettings& settings;
    std::vector<std::string> stops;     // problems that stop the compile
    std::vector<std::string> textures;  // textures in no WAD, most faces first
    std::uint64_t missingFaces = 0;
    ReportTable folders{"Folders", {"Folder", "Path", "State"}, {}};
    ReportTable wads{"WADs", {"WAD", "Found at", "By which rule", "Textures"}, {}};
    ReportTable textureTable{"Textures", {"Texture", "Faces", "WAD"}, {}};
    ReportTable tools{"Tools", {"Tools"}, {}};
    std::optional<core::ToolNames> namesHere;
    std::string mapLine;  // what the map holds, in one line
    bool windowsBuild = false;
    std::string csgFolder;  // where the CSG program is

    void folder(const std::string& what, const std::string& path, const std::string& state) {
        folders.rows.push_back({what, path, state});
    }

    void checkFolders() {
        const std::string& toolsFolder = settings.toolsFolder;
        // The order gives one line for one cause: a missing folder would fail access too and be
        // called not writable. Creating files in a folder takes both write and search permission,
        // hence W_OK with X_OK.
        if (toolsFolder.empty()) {
            stops.emplace_back("No tools folder is chosen.");
            folder("Tools folder", "", "none chosen");
        } else if (!platform::fs::dirExists(toolsFolder)) {
            stops.push_back("The tools folder " + toolsFolder + " does not exist.");
            folder("Tools folder", toolsFolder, "missing");
        } else if (::access(toolsFolder.c_str(), W_OK | X_OK) != 0) {
            stops.push_back("The tools folder " + toolsFolder + " is not writable.");
            folder("Tools folder", toolsFolder, "not writable");
        } else {
            folder("Tools folder", toolsFolder, "writable");
        }
        // The COPY lines copy the compiled map into the BSP folder.
        if (const std::string& bsp = settings.bspFolder; !bsp.empty()) {
            const bool here = platform::fs::dirExists(bsp);
            if (!here)
                stops.push_back("The BSP folder " + bsp + " does not exist.");
            folder("BSP folder", bsp, here ? "present" : "missing");
        }
        if (!settings.halfLifeProgram.empty()) {
            const std::string game = platform::fs::folderOf(settings.halfLifeProgram);
            const bool here = platform::fs::dirExists(game);
            if (!here)
                stops.push_back("The Half-Life folder " + game + " does not exist.");
            folder("Half-Life folder", game, here ? "present" : "missing");
        }
        if (!windowsBuild)
            return;
        // A Windows tool is given these folders as Windows paths.
        for (const std::string& path : {toolsFolder, platform::fs::folderOf(settings.mapFile)}) {
            // Drives are matched against the resolved path, while the message and the row keep the
            // path as it was given.
            const std::string real = platform::fs::resolvedPath(path);
            if (!real.empty() && !platform::windowsPath(real, settings.drives)) {
                stops.push_back(platform::noWineDriveMessage(path) + '.');
                folder("Wine drive", path, "on no wine drive");
            }
        }
    }

    // Whether the CSG program is a Windows one, and which tool names the
    // tools folder holds when it lacks the batch's.
    void lookAtTools() {
        const std::string& folder = settings.toolsFolder;
        if (folder.empty())
            return;
        const platform::BatchProgramLookup csg =
            platform::findBatchProgram(settings.toolNames[0], folder, settings.searchPath);
        windowsBuild = csg.program && !csg.program->wine.empty();
        // hlcsg looks for wad.cfg beside itself.
        csgFolder = csg.program ? platform::fs::folderOf(csg.program->path) : folder;
        // The lookups from here on pass an empty search path: the question is what the tools
        // folder itself holds, and a tool reached through PATH must not count.
        bool allFound = true;
        for (const std::string& name : settings.toolNames)
            allFound = allFound && platform::findBatchProgram(name, folder, {}).program;
        if (allFound)
            return;
        // A set counts only when all its programs are there, and the batch's own set is ruled out
        // since it has just failed. The first complete set wins. The finding is a hint: it adds a
        // row and sets namesHere, but puts nothing in stops.
        for (const auto& set : kKnownToolNames) {
            core::ToolNames names{set[0], set[1], set[2], set[3]};
            bool here = names != settings.toolNames;
            for (const std::string& name : names)
                here = here && platform::findBatchProgram(name, folder, {}).program;
            if (here) {
                namesHere = names;
                tools.rows.push_back({"The tools folder holds " + names[0] + ", " + names[1] +
                                      ", " + names[2] + " and " + names[3] +
                                      ", but the batch runs " + settings.toolNames[0] + ", " +
                                      settings.toolNames[1] + ", " + settings.toolNames[2] +
                                      " and " + settings.toolNames[3] + "."});
                return;
            }
        }
    }

    // Reads the map and hands the result to checkWads and checkTextures. Each early return leaves
    // a mapLine that says why, and empty WAD and texture tables, which the report shows as "none".
    void checkMapFile() {
        const std::string& file = settings.mapFile;
        if (file.empty()) {
            stops.emplace_back("No map file is chosen.");
            mapLine = "none chosen";
            return;
        }
        if (!platform::fs::fileExists(file)) {
            stops.push_back("The map file " + file + " does not exist.");
            mapLine = file + ": missing";
            return;
        }
        WadSetup setup;
        setup.tools.windowsBuild = windowsBuild;
        setup.tools.workingFolder = settings.toolsFolder;
        setup.tools.wadRoot = wadRootForTools(settings);
        setup.tools.drives = settings.drives;
        // The WAD list goes in here whether or not the CSG line carries it, while wadIncludes
        // below gets it only when it does.
        setup.loose = {platform::fs::folderOf(file), {}, settings.wadList};
        if (!settings.halfLifeProgram.empty())
            setup.loose.gameFolder = platform::fs::folderOf(settings.halfLifeProgram);
        if (settings.wadListIncluded)
            setup.wadIncludes = settings.wadList;
        // csgFolder goes first because hlcsg may have been found through PATH, outside the tools
        // folder.
        setup.programFolder = csgFolder.empty() ? settings.toolsFolder : csgFolder;
        setup.wadConfig = settings.csgWadConfig;
        const MapCheck check = checkMap(file, setup);
        if (!check.mapError.empty()) {
            stops.push_back("The map " + file + " cannot be read: " + check.mapError + ".");
            mapLine = file + ": cannot be read: " + check.mapError;
            return;
        }
        const MapContents& contents = check.contents;
        // Must be set before checkWads runs, because that method adds the name of the wad
        // configuration to the end of this line.
        mapLine = file + ": " + withThousands(contents.entities) + " entities, " +
                  withThousands(contents.brushes) + " brushes, " + faces(contents.faces) + ", " +
                  withThousands(contents.textures.size()) + " textures";
        checkWads(check);
        checkTextures(check);
    }

    // Turns each WAD's state into a table row and, unless the WAD can be opened and read, a line
    // in stops. A compile that the map itself cancels, or a wad configuration with an error, ends
    // the method before any single WAD is judged.
    void checkWads(const MapCheck& check) {
        if (check.contents.csgTurnedOff) {
            stops.emplace_back(
                "The map's info_compile_parameters entity has \"hlcsg\" set to 0 or not at "
                "all, so hlcsg cancels the compile at once. Set it to 1 (Normal).");
            return;
        }
        // Names the place where an entry has to be corrected, for the advice below: the map's key,
        // unless a wad configuration supplies the WADs.
        std::string keyName = "the map's \"wad\" key";
        if (const auto& config = check.wadConfig) {
            if (!config->error.empty()) {
                stops.push_back(config->error);
                wads.rows.push_back({"wad configuration", config->file, "none", ""});
                return;
            }
            keyName = "the wad configuration " + config->file;
            mapLine += "; its WADs come from the wad configuration " + config->file;
        }
        if (check.wadEntriesPastLimit > 0)
            stops.push_back("The map names " + std::to_string(check.contents.wads.size()) +
                            " WADs; hlcsg stops at more than " + std::to_string(kMaxWadEntries) +
                            ".");
        // An empty path means hlcsg opens no file for the entry; a path with an error means a file
        // was found but cannot be read. With neither, the last column shows a count such as "12 of
        // 340": the textures used, then the lumps in the WAD. Each row fills the table's columns
        // in order.
        for (const WadState& wad : check.wads) {
            if (wad.path.empty()) {
                std::string line = "hlcsg cannot open the WAD " + wad.name;
                if (!wad.foundElsewhere.empty())
                    line += ": it is at " + wad.foundElsewhere + "; write " + wad.advice + " in " +
                            keyName + " instead";
                stops.push_back(line + '.');
                wads.rows.push_back({wad.name,
                                     wad.foundElsewhere.empty()
                                         ? std::string("not found")
                                         : "not opened by hlcsg; found at " + wad.foundElsewhere,
                                     "none", ""});
            } else if (!wad.error.empty()) {
                stops.push_back("The WAD " + wad.path + " cannot be read: " + wad.error + ".");
                wads.rows.push_back({wad.name, wad.path, wad.rule, "cannot be read: " + wad.error});
            } else {
                wads.rows.push_back(
                    {wad.name, wad.path, wad.rule,
                     std::to_string(wad.texturesUsed) + " of " + std::to_string(wad.lumps)});
            }
        }
        for (const std::string& include : check.unmatchedIncludes)
            stops.push_back("-wadinclude " + include + " matches no WAD of the map.");
    }

    // Lists the textures with their WADs, and gives the missing ones problem lines of their own,
    // kept out of stops so that runChecks can put them last.
    void checkTextures(const MapCheck& check) {
        for (const std::string& name : check.tooLong)
            stops.push_back("The texture name " + name + " is longer than " +
                            std::to_string(kMaxTextureName) + " letters; hlcsg stops on it.");
        std::size_t opened = 0;
        // Counts the WADs that were both opened and read: || binds tighter than ?:, so an empty
        // path or an error adds 0.
        for (const WadState& wad : check.wads)
            opened += wad.path.empty() || !wad.error.empty() ? 0 : 1;
        const std::string none = "in none of the " + std::to_string(opened) +
                                 (opened == 1 ? " WAD" : " WADs") + " hlcsg opens";
        for (const TextureState& texture : check.textures)
            textureTable.rows.push_back({texture.name, withThousands(texture.faces),
                                         texture.wad.empty() ? none : texture.wad});
        // The order of check.missing is kept, because dialogLines may show only the first of these
        // lines.
        for (const TextureState& texture : check.missing) {
            textures.push_back("Texture " + texture.name + " is in no WAD that hlcsg opens (" +
                               faces(texture.faces) + ").");
            missingFaces += texture.faces;
        }
    }

    // Empty cells are left out together with their separator: {"BSP folder", "/maps", "present"}
    // gives "BSP folder: /maps, present", and {"Tools folder", "", "none chosen"} gives "Tools
    // folder, none chosen". Column names are not written.
    std::string text(const std::vector<ReportTable>& sections) const {
        std::string report = "Map\n  " + mapLine + "\n";
        for (const ReportTable& section : sections) {
            report += section.title + '\n';
            if (section.rows.empty())
                report += "  none\n";
            for (const auto& row : section.rows) {
                std::string line = " ";
                for (std::size_t i = 0; i < row.size(); ++i) {
                    if (row[i].empty())
                        continue;
                    line += i == 0 ? " " : (i == 1 ? ": " : ", ");
                    line += row[i];
                }
                report += line + '\n';
            }
        }
        return report;
    }
};

}  // namespace

std::string withThousands(std::uint64_t count) {
    std::string digits = std::to_string(count);
    // Works from the right, so that an inserted comma does not move the places still to come:
    // 1234567 becomes 1234,567 at place 4, then 1,234,567 at place 1. The place is signed because
    // it can go below zero: for "12" it starts at -1 and nothing is inserted.
    for (auto at = static_cast<std::ptrdiff_t>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), 1, ',');
    return digits;
}

CheckSettings checkSettings(const core::Session& s) {
    const core::Form& form = s.form;
    CheckSettings settings;
    settings.mapFile = form.text(controls::edMAP);
    settings.bspFolder = form.text(controls::edBSP);
    settings.toolsFolder = form.text(controls::edTools);
    settings.halfLifeProgram = form.text(controls::edHalfLife);
    settings.wadList = form.items(controls::listWAD);
    settings.wadListIncluded = form.checked(controls::btnQCSG) && core::wadListOnCsgLine(form);
    settings.toolNames = s.toolNames;
    // A batch written by hand may hand hlcsg a wad configuration; the one
    // COMPILE generates never does.
    if (!form.checked(controls::btnGenBAT))
        settings.csgWadConfig = wadConfigOfBatch(form.text(controls::memoBAT), s.toolNames[0]);
    settings.searchPath = platform::searchPathFromEnvironment();
    // A WADROOT that is set but empty is stored as an empty text, not as unset, and
    // wadRootForTools then returns it instead of the Half-Life folder.
    if (const char* root = std::getenv("WADROOT"))
        settings.wadRoot = root;
    settings.drives = platform::readWineDrives(platform::winePrefix());
    return settings;
}

std::string wadRootForTools(const CheckSettings& settings) {
    if (settings.wadRoot)
        return *settings.wadRoot;
    if (settings.halfLifeProgram.empty())
        return {};
    return platform::fs::folderOf(settings.halfLifeProgram);
}

std::vector<std::string> dialogLines(const CheckResult& result, std::size_t textureLines) {
    // missingTextures must not exceed the number of problems, or this subtraction wraps. With 102
    // problems, 99 of them textures, and 10 texture lines allowed, the dialog gets 3 stops, 10
    // textures, a line for the other 89 and the totals: 15 lines.
    const std::size_t stops = result.problems.size() - result.missingTextures;
    std::vector<std::string> lines(result.problems.begin(),
                                   result.problems.begin() + static_cast<long>(stops));
    const std::size_t shown = std::min(textureLines, result.missingTextures);
    lines.insert(lines.end(), result.problems.begin() + static_cast<long>(stops),
                 result.problems.begin() + static_cast<long>(stops + shown));
    if (result.missingTextures > shown)
        lines.push_back("... and " + withThousands(result.missingTextures - shown) +
                        " more textures in no WAD.");
    // The totals appear even when each texture got its own line.
    if (result.missingTextures > 0)
        lines.push_back(withThousands(result.missingTextures) +
                        (result.missingTextures == 1 ? " texture on " : " textures on ") +
                        faces(result.missingFaces) + " in no WAD that hlcsg opens.");
    return lines;
}

// The order of the calls also sets the order of the stops: the tools' problems, then the map's and
// its WADs', then the folders'. A source left unset is skipped, since calling an empty
// std::function throws.
CheckResult runChecks(const CheckSettings& settings, const CheckSources& sources) {
    Checker checker(settings);
    checker.lookAtTools();
    if (sources.toolProblems) {
        for (std::string& problem : sources.toolProblems())
            checker.stops.push_back(std::move(problem));
    }
    checker.checkMapFile();
    checker.checkFolders();
    if (sources.toolReport) {
        std::string text = sources.toolReport();
        for (std::size_t start = 0; start < text.size();) {
            // Without a final newline find gives npos, which std::min turns into the end of the
            // text, so the last line is not lost. Blank lines are dropped and leading spaces
            // removed, as text() indents the rows itself.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end - start);
            if (const auto first = line.find_first_not_of(' '); first != std::string::npos)
                checker.tools.rows.push_back({line.substr(first)});
            start = end + 1;
        }
    }
    CheckResult result;
    // stops can be moved out already, since text() below reads only mapLine and the tables. The
    // textures must be appended after it: missingTextures, counted from the end, is all that tells
    // the two kinds apart.
    result.problems = std::move(checker.stops);
    result.missingTextures = checker.textures.size();
    result.missingFaces = checker.missingFaces;
    result.problems.insert(result.problems.end(), checker.textures.begin(), checker.textures.end());
    result.toolNamesHere = checker.namesHere;
    result.sections = {checker.tools, checker.wads, checker.textureTable, checker.folders};
    result.report = checker.text(result.sections);
    result.report += '\n';
    result.report += result.problems.empty()
                         ? std::string("No problems found.")
                         : std::to_string(result.problems.size()) + " problem(s) found.";
    result.report += '\n';
    return result;
}

}  // namespace vesk::checks
