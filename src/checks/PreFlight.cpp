#include "checks/PreFlight.h"

#include <unistd.h>

#include "checks/MapCheck.h"
#include "platform/FileSystem.h"

namespace vesk::checks {

namespace {

std::string folderOf(const std::string& path) {
    const auto cut = path.find_last_of('/');
    if (cut == std::string::npos)
        return ".";
    return cut == 0 ? "/" : path.substr(0, cut);
}

std::string faces(std::uint64_t count) {
    return std::to_string(count) + (count == 1 ? " face" : " faces");
}

// Lines of one kind for the problem list: the first few, then a count.
void addLimited(std::vector<std::string>& problems, const std::vector<std::string>& lines,
                const std::string& moreWhat) {
    for (std::size_t i = 0; i < lines.size() && i < kProblemLinesPerKind; ++i)
        problems.push_back(lines[i]);
    if (lines.size() > kProblemLinesPerKind)
        problems.push_back("... and " + std::to_string(lines.size() - kProblemLinesPerKind) +
                           " more " + moreWhat + ".");
}

struct Checker {
    const CheckSettings& settings;
    std::vector<std::string> problems;
    std::string report;

    void line(const std::string& text) { report.append(text).append("\n"); }

    void folders() {
        line("Folders");
        const std::string& tools = settings.toolsFolder;
        if (tools.empty()) {
            problems.emplace_back("No tools folder is chosen.");
            line("  Tools folder: none chosen");
        } else if (!platform::fs::dirExists(tools)) {
            problems.push_back("The tools folder " + tools + " does not exist.");
            line("  Tools folder " + tools + ": missing");
        } else if (::access(tools.c_str(), W_OK | X_OK) != 0) {
            problems.push_back("The tools folder " + tools + " is not writable.");
            line("  Tools folder " + tools + ": not writable");
        } else {
            line("  Tools folder " + tools + ": writable");
        }
        // The COPY lines copy the compiled map into the BSP folder.
        if (const std::string& bsp = settings.bspFolder; !bsp.empty()) {
            const bool here = platform::fs::dirExists(bsp);
            if (!here)
                problems.push_back("The BSP folder " + bsp + " does not exist.");
            line("  BSP folder " + bsp + (here ? ": present" : ": missing"));
        }
        if (!settings.halfLifeProgram.empty()) {
            const std::string game = folderOf(settings.halfLifeProgram);
            const bool here = platform::fs::dirExists(game);
            if (!here)
                problems.push_back("The Half-Life folder " + game + " does not exist.");
            line("  Half-Life folder " + game + (here ? ": present" : ": missing"));
        }
    }

    void map() {
        line("Map");
        const std::string& file = settings.mapFile;
        if (file.empty()) {
            problems.emplace_back("No map file is chosen.");
            line("  none chosen");
            return;
        }
        if (!platform::fs::fileExists(file)) {
            problems.push_back("The map file " + file + " does not exist.");
            line("  " + file + ": missing");
            return;
        }
        WadPlaces places{folderOf(file), {}, settings.wadList};
        if (!settings.halfLifeProgram.empty())
            places.gameFolder = folderOf(settings.halfLifeProgram);
        const MapCheck check = checkMap(file, places, settings.wadListIncluded);
        if (!check.mapError.empty()) {
            problems.push_back("The map " + file + " cannot be read: " + check.mapError + ".");
            line("  " + file + ": cannot be read: " + check.mapError);
            return;
        }
        const MapContents& contents = check.contents;
        line("  " + file + ": " + std::to_string(contents.entities) + " entities, " +
             std::to_string(contents.brushes) + " brushes, " + faces(contents.faces) + ", " +
             std::to_string(contents.textures.size()) + " textures");
        wads(check);
        textures(check);
    }

    void wads(const MapCheck& check) {
        line("WADs");
        if (!check.contents.hasWadKey)
            line("  The map names no WAD.");
        std::vector<std::string> missing;
        for (const WadState& wad : check.wads) {
            if (wad.path.empty()) {
                missing.push_back("WAD not found: " + wad.name);
                line("  " + wad.name + ": not found");
            } else if (!wad.error.empty()) {
                problems.push_back("The WAD " + wad.path + " cannot be read: " + wad.error + ".");
                line("  " + wad.name + ": " + wad.path + " cannot be read: " + wad.error);
            } else {
                line("  " + wad.name + ": " + wad.path + " (" + wad.how + ", " +
                     std::to_string(wad.lumps) + " textures)");
            }
        }
        addLimited(problems, missing, "WADs not found");
    }

    void textures(const MapCheck& check) {
        line("Textures in no WAD");
        std::vector<std::string> missing;
        for (const TextureUse& texture : check.missing) {
            missing.push_back("Texture " + texture.name + " is in no WAD (" + faces(texture.faces) +
                              ").");
            line("  " + texture.name + " (" + faces(texture.faces) + ")");
        }
        if (check.missing.empty())
            line("  none");
        addLimited(problems, missing, "textures in no WAD");
    }
};

}  // namespace

CheckSettings checkSettings(const core::Session& s) {
    const core::Form& form = s.form;
    CheckSettings settings;
    settings.mapFile = form.text(controls::edMAP);
    settings.bspFolder = form.text(controls::edBSP);
    settings.toolsFolder = form.text(controls::edTools);
    settings.halfLifeProgram = form.text(controls::edHalfLife);
    settings.wadList = form.items(controls::listWAD);
    // The same condition under which the CSG line gets its -wadinclude options.
    settings.wadListIncluded = form.checked(controls::btnQCSG) && form.checked(controls::btnZHLT) &&
                               form.checked(controls::btnQCSGWadinclude);
    return settings;
}

CheckResult runChecks(const CheckSettings& settings, const CheckSources& sources) {
    Checker checker{settings, {}, {}};
    if (sources.toolProblems) {
        for (std::string& problem : sources.toolProblems())
            checker.problems.push_back(std::move(problem));
    }
    checker.map();
    checker.folders();
    if (sources.toolReport) {
        checker.line("Tools");
        checker.report += sources.toolReport();
        if (!checker.report.empty() && checker.report.back() != '\n')
            checker.report += '\n';
    }
    checker.line("");
    checker.line(checker.problems.empty()
                     ? std::string("No problems found.")
                     : std::to_string(checker.problems.size()) + " problem(s) found.");
    return {std::move(checker.problems), std::move(checker.report)};
}

}  // namespace vesk::checks
