// The check against what a real native hlcsg did with the same maps and WAD
// trees: tests/fixtures/checks/native-cases.txt holds each case and the
// tool's captured output (capture-hlcsg.py makes both trees the same way).
#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestPaths.h"
#include "WadBytes.h"
#include "checks/MapCheck.h"
#include "platform/TextCase.h"

namespace vesk::test {
namespace {

using namespace checks;

// One recorded run. The upper fields rebuild the input in a sandbox, the lower ones hold the
// tool's verdict. Paths and texts are stored as the fixture spells them, with their root marks
// still in place; these are resolved only once the sandbox of the case exists.
struct ToolCase {
    std::string name;
    std::vector<std::pair<std::string, std::vector<std::string>>> wads;
    std::vector<std::string> dirs;
    std::string key;
    std::string wadRoot;
    std::vector<std::string> wadIncludes;
    WadConfigChoice wadConfig;                               // from the CSG line
    std::vector<std::pair<std::string, std::string>> files;  // path, text
    std::vector<std::pair<std::string, std::string>> worldKeys;
    std::vector<std::pair<std::string, std::string>> parameterKeys;
    // Textures of each brush, joined by commas: one for the whole brush or one for each face.
    std::vector<std::string> brushes;
    // What hlcsg said.
    std::set<std::string> wadsNotOpened;
    std::set<std::string> texturesNotFound;
    std::set<std::string> tooLong;
    bool readFailure = false;
    bool otherError = false;  // an error of none of the kinds above
    // Stays -1 until an exit line is read, which is how a case without a captured result is told
    // apart.
    int exitCode = -1;
};

std::vector<std::string> words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Each line is a keyword, a blank and the rest, and belongs to the last case line above it.
// Unknown keywords are skipped. A file that can't be opened gives no cases, which the caller has
// to catch.
std::vector<ToolCase> readCases(const std::string& path) {
    std::ifstream in(path);
    std::vector<ToolCase> cases;
    for (std::string line; std::getline(in, line);) {
        const auto space = line.find(' ');
        const std::string word = line.substr(0, space);
        const std::string rest = space == std::string::npos ? "" : line.substr(space + 1);
        if (word == "case") {
            cases.push_back({});
            cases.back().name = rest;
        }
        if (cases.empty() || word == "case")
            continue;
        ToolCase& c = cases.back();
        if (word == "wad") {
            // Split at white space, so neither the path nor a lump name can hold a blank, and the
            // line has to name at least a path for front() to be valid.
            std::vector<std::string> parts = words(rest);
            c.wads.emplace_back(parts.front(),
                                std::vector<std::string>(parts.begin() + 1, parts.end()));
        } else if (word == "dir") {
            c.dirs.push_back(rest);
        } else if (word == "key") {
            // Taken whole, not as words, because blanks inside the key are part of its file names.
            c.key = rest;
        } else if (word == "env" && rest.starts_with("WADROOT=")) {
            c.wadRoot = rest.substr(8);
        } else if (word == "csg") {
            const std::vector<std::string> args = words(rest);
            // An option in last place has no value and is ignored. The bound is written as i + 1
            // so that it also holds for an empty line, where size() - 1 would wrap around.
            // Repeated -wadinclude values add up, while the last -wadconfig or -wadcfgfile wins.
            for (std::size_t i = 0; i + 1 < args.size(); ++i) {
                if (args[i] == "-wadinclude")
                    c.wadIncludes.push_back(args[i + 1]);
                else if (args[i] == "-wadconfig")
                    c.wadConfig.lineName = args[i + 1];
                else if (args[i] == "-wadcfgfile")
                    c.wadConfig.lineFile = args[i + 1];
            }
        } else if (word == "cfg") {
            // Files are built a line at a time: the first cfg line for a path starts the file,
            // later ones append to it, each closed by a newline. A line with the path alone adds
            // an empty line.
            const auto cut = rest.find(' ');
            const std::string file = rest.substr(0, cut);
            const std::string text = cut == std::string::npos ? "" : rest.substr(cut + 1);
            auto known = std::find_if(c.files.begin(), c.files.end(),
                                      [&](const auto& f) { return f.first == file; });
            if (known == c.files.end())
                c.files.emplace_back(file, text + "\n");
            else
                known->second += text + "\n";
        } else if (word == "world" || word == "params") {
            // Only the first blank divides key from value, so the value keeps its own blanks; a
            // key alone gets an empty value.
            const auto cut = rest.find(' ');
            (word == "world" ? c.worldKeys : c.parameterKeys)
                .emplace_back(rest.substr(0, cut),
                              cut == std::string::npos ? "" : rest.substr(cut + 1));
        } else if (word == "brush") {
            c.brushes.push_back(rest);
        } else if (word == "hlcsg") {
            // The specific messages are tried first, since the last branch takes whatever else
            // starts with "Error: "; ::LoadLump() errors set no flag. The too-long message has 33
            // characters before the name and one bracket after it: with a 16-letter name the line
            // is 50 long, and 50 - 34 gives back the 16.
            constexpr std::string_view kNotOpened = "Error: Could not open wad file ";
            constexpr std::string_view kNotFound = "Warning: ::FindTexture() texture ";
            if (rest.starts_with(kNotOpened))
                c.wadsNotOpened.insert(rest.substr(kNotOpened.size()));
            else if (rest.starts_with(kNotFound))
                c.texturesNotFound.insert(words(rest.substr(kNotFound.size())).front());
            else if (rest.starts_with("Error: Texture name is too long ("))
                c.tooLong.insert(rest.substr(33, rest.size() - 34));
            else if (rest == "Error: File read failure")
                c.readFailure = true;
            else if (rest.starts_with("exit "))
                c.exitCode = std::stoi(rest.substr(5));
            else if (rest.starts_with("Error: ") && !rest.starts_with("Error: ::LoadLump() "))
                c.otherError = true;
        }
    }
    return cases;
}

// The sandbox's path in place of <root>, and as a Windows path on Z: in
// place of <winroot>, without its drive in place of <broot>.
std::string withRoot(std::string text, const std::string& root) {
    // Only the sandbox path has its slashes turned; the text around a mark keeps its own. With the
    // sandbox at /tmp/x, the Windows mark becomes Z:\tmp\x and the one without a drive \tmp\x.
    std::string windows = root;
    std::replace(windows.begin(), windows.end(), '/', '\\');
    const std::pair<std::string, std::string> names[] = {
        {"<winroot>", "Z:" + windows}, {"<broot>", windows}, {"<root>", root}};
    for (const auto& [name, value] : names) {
        // The search goes on behind the inserted path, so a replaced mark is not scanned again and
        // the loop ends.
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at)) {
            text.replace(at, name.size(), value);
            at += value.size();
        }
    }
    return text;
}

// The same box brushes as capture-hlcsg.py writes; the check reads only the
// textures, so the points only have to be well formed.
std::string mapText(const ToolCase& c, const std::string& root) {
    const auto keys = [&](const std::vector<std::pair<std::string, std::string>>& pairs) {
        std::string text;
        for (const auto& [key, value] : pairs)
            text += "\"" + key + "\" \"" + withRoot(value, root) + "\"\n";
        return text;
    };
    const std::vector<std::string>& brushes = c.brushes;
    // Worldspawn stays open until after the brushes, which belong to it. The bracketed texture
    // axes on the face lines are the form that map version 220 announces.
    std::string text = "{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n\"wad\" \"" +
                       withRoot(c.key, root) + "\"\n" + keys(c.worldKeys);
    for (const std::string& brush : brushes) {
        std::vector<std::string> textures;
        std::stringstream in(brush);
        for (std::string texture; std::getline(in, texture, ',');)
            textures.push_back(texture);
        // A lone name covers all six faces of the box; a longer list is written as it stands, one
        // face for each name.
        if (textures.size() == 1)
            textures.resize(6, textures.front());
        text += "{\n";
        for (const std::string& texture : textures)
            text += "( 0 0 64 ) ( 0 64 64 ) ( 64 64 64 ) " + texture +
                    " [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n";
        text += "}\n";
    }
    text += "}\n";
    if (!c.parameterKeys.empty())
        text += "{\n\"classname\" \"info_compile_parameters\"\n" + keys(c.parameterKeys) + "}\n";
    return text;
}

// Holds the check against every case of a file. A Windows build runs under
// wine with the default drives: C: a folder of its own, Z: the root.
void expectAgreement(const std::string& caseFile, bool windowsBuild) {
    const std::vector<ToolCase> cases =
        readCases(std::string(VESK_FIXTURES_DIR) + "/checks/" + caseFile);
    // A missing or cut-off fixture could otherwise pass, as a loop over no cases checks nothing.
    ASSERT_GE(cases.size(), 12u);
    for (const ToolCase& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.exitCode, -1) << "no captured exit code";
        // A new folder for each case, so that no WAD of an earlier one can be found by a later
        // one.
        TempDir tmp;
        tmp.mkdir("tools");
        for (const std::string& dir : c.dirs)
            tmp.mkdir(dir);
        for (const auto& [path, names] : c.wads)
            tmp.write(path, wadBytes(names));
        for (const auto& [path, text] : c.files)
            tmp.write(path, withRoot(text, tmp.path()));
        tmp.write("maps/m.map", mapText(c, tmp.path()));
        WadSetup setup;
        setup.tools.workingFolder = tmp / "tools";
        setup.tools.windowsBuild = windowsBuild;
        if (windowsBuild) {
            tmp.mkdir("drive_c");
            setup.tools.drives.drives = {{'C', tmp / "drive_c"}, {'Z', "/"}};
        }
        setup.tools.wadRoot = withRoot(c.wadRoot, tmp.path());
        setup.loose.mapFolder = tmp / "maps";
        for (const std::string& include : c.wadIncludes)
            setup.wadIncludes.push_back(withRoot(include, tmp.path()));
        setup.wadConfig = c.wadConfig;
        setup.programFolder = tmp / "tools";
        const MapCheck check = checkMap(tmp / "maps/m.map", setup);
        ASSERT_EQ(check.mapError, "");
        // hlcsg stops on its compile parameters or its wad configuration
        // before it opens any WAD.
        const bool stopsEarly =
            check.contents.csgTurnedOff || (check.wadConfig && !check.wadConfig->error.empty());
        EXPECT_EQ(stopsEarly, c.otherError);
        // Either side stopping is enough to skip the rest: there are no WAD or texture lists to
        // compare, only a failing exit code.
        if (stopsEarly || c.otherError) {
            EXPECT_NE(c.exitCode, 0);
            continue;
        }

        bool unreadable = false;
        for (const WadState& wad : check.wads)
            unreadable = unreadable || !wad.error.empty();
        std::set<std::string> captured;
        for (const std::string& name : c.wadsNotOpened)
            captured.insert(withRoot(name, tmp.path()));
        std::set<std::string> ours;
        for (const WadState& wad : check.wads) {
            if (wad.path.empty())
                ours.insert(wad.name);
        }
        // The captured names are compared as they were printed, so the fixture has to hold them in
        // capitals.
        std::set<std::string> missing;
        for (const TextureState& texture : check.missing)
            missing.insert(platform::upperCase(texture.name));
        const bool checkSaysFine =
            ours.empty() && !unreadable && missing.empty() && check.tooLong.empty();
        // Checked ahead of the read failure branch, so the overall verdict is held to the exit
        // code there too.
        EXPECT_EQ(checkSaysFine, c.exitCode == 0);
        if (c.readFailure) {
            // hlcsg opened a folder and could not read it; the check never
            // takes a folder for a WAD.
            EXPECT_FALSE(ours.empty());
            continue;
        }
        EXPECT_EQ(ours, captured);
        std::set<std::string> tooLong;
        for (const std::string& name : check.tooLong)
            tooLong.insert(platform::upperCase(name));
        EXPECT_EQ(tooLong, c.tooLong);
        // hlcsg looks for textures only when every WAD opened and every name
        // fits.
        if (captured.empty() && c.tooLong.empty()) {
            EXPECT_EQ(missing, c.texturesNotFound);
        }
    }
}

TEST(ToolAgreement, TheCheckPredictsWhatNativeHlcsgDid) {
    expectAgreement("native-cases.txt", false);
}

// The Windows build, captured under wine; the check reads the same fixture
// whether wine is here or not.
TEST(ToolAgreement, TheCheckPredictsWhatWindowsHlcsgDidUnderWine) {
    expectAgreement("wine-cases.txt", true);
}

}  // namespace
}  // namespace vesk::test
