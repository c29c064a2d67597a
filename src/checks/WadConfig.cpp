/*
 * Works out which wad configuration, if any, takes the place of the map's "wad" key, and turns its
 * text into a list of entries. wadConfigOfBatch picks the command line's part of the choice out of
 * the batch; readToolWadConfig settles the group name and the file from that choice, reads the
 * file and passes its text to parseWadConfig, which works on the tokens of wadConfigTokens.
 * Nothing is shared between calls. A failure travels as text in the result's error, while an empty
 * optional means that no configuration was chosen.
 */
#include "checks/WadConfig.h"

#include "checks/ToolWads.h"
#include "platform/BatchWords.h"
#include "platform/FileSystem.h"
#include "platform/TextCase.h"

namespace vesk::checks {

namespace {

// hlcsg keeps at most this many bytes of a configuration file's name.
constexpr std::size_t kMaxConfigFile = 259;

// The cast matters where char is signed: bytes from 128 up would be negative there, count as
// separators and cut names with UTF-8 letters apart.
bool isSeparating(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 32;
}

// The caller must pass an index inside the text. A single '/' is no comment, so "/wads/x.wad"
// stays a token; the length test keeps a '/' at the very end from reading past the text.
bool startsComment(std::string_view text, std::size_t at) {
    return text[at] == ';' || text[at] == '#' ||
           (text[at] == '/' && at + 1 < text.size() && text[at + 1] == '/');
}

// The folder part of a path with its closing separator, either slash, as the
// tools' ExtractFilePath gives it; empty without one.
std::string folderWithSeparator(const std::string& path) {
    const auto cut = path.find_last_of("/\\");
    return cut == std::string::npos ? std::string{} : path.substr(0, cut + 1);
}

// An empty folder stays empty: with a '/' added, a relative name joined to it would become a path
// from the root.
std::string withSeparator(const std::string& folder) {
    if (folder.empty() || folder.back() == '/')
        return folder;
    return folder + '/';
}

// The path as the tool opens it from its working folder.
std::string onThisMachine(const std::string& path, const WadConfigPlaces& places) {
    // With no working folder known, a relative path is left alone and so resolves against this
    // process's current folder.
    if (path.empty() || path.front() == '/' || places.workingFolder.empty())
        return path;
    return withSeparator(places.workingFolder) + path;
}

bool opens(const std::string& path, const WadConfigPlaces& places) {
    return platform::fs::fileExists(onThisMachine(path, places));
}

// A program's name without its folder and ".exe", in small letters.
std::string programStem(std::string_view program) {
    // Small letters come before the suffix test, so "tools\HLCSG.EXE" and "hlcsg" both give
    // "hlcsg".
    const auto cut = program.find_last_of("/\\");
    std::string name =
        platform::lowerCase(program.substr(cut == std::string_view::npos ? 0 : cut + 1));
    if (name.ends_with(".exe"))
        name.resize(name.size() - 4);
    return name;
}

}  // namespace

// Fills only lineName and lineFile; the two map fields stay empty for the caller to set. An empty
// program name matches no line, so the result is then empty too.
WadConfigChoice wadConfigOfBatch(std::string_view batch, std::string_view csgProgram) {
    WadConfigChoice choice;
    const std::string csg = programStem(csgProgram);
    for (const std::string& line : platform::splitBatchLines(batch)) {
        const std::vector<std::string> words = platform::splitBatchWords(line);
        if (words.empty() || csg.empty() || programStem(words.front()) != csg)
            continue;
        // The bound leaves out an option that is the last word, as it has no value. Stepping over
        // the value keeps it from being read as an option: in "-wadconfig -wadcfgfile x" the group
        // name is "-wadcfgfile" and x is ignored.
        for (std::size_t i = 1; i + 1 < words.size(); ++i) {
            if (platform::equalIgnoringCase(words[i], "-wadconfig"))
                choice.lineName = words[++i];
            else if (platform::equalIgnoringCase(words[i], "-wadcfgfile"))
                choice.lineFile = words[++i];
        }
        // Later lines that run the same program are not looked at, even when this one has neither
        // option.
        break;
    }
    return choice;
}

// Example: valve { include "a b.wad" } gives the five tokens valve, {, include, a b.wad and }.
// Braces are not special here, so they need separators around them: "valve{" is one token. Quotes
// are dropped, so the parser can't tell a quoted "}" from a bare one.
std::vector<std::string> wadConfigTokens(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while (at < text.size()) {
        if (isSeparating(text[at])) {
            ++at;
            continue;
        }
        // Tested only where a token would begin, which keeps "a//b.wad" and "a#b.wad" whole.
        if (startsComment(text, at)) {
            const auto end = text.find('\n', at);
            at = end == std::string_view::npos ? text.size() : end + 1;
            continue;
        }
        std::string token;
        // Without a closing quote the token runs to the end of the text, line breaks included; the
        // index then lands one past the size, which ends the loop. A pair of quotes with nothing
        // between gives an empty token.
        if (text[at] == '"') {
            const auto end = text.find('"', at + 1);
            const auto stop = end == std::string_view::npos ? text.size() : end;
            token.assign(text.substr(at + 1, stop - at - 1));
            at = stop + 1;
        } else {
            // The ';' is left in place for the next round, which sees a comment: "x.wad;y.wad"
            // gives x.wad and drops the rest of the line. The tests above guarantee at least one
            // letter here, so the outer loop moves on.
            while (at < text.size() && !isSeparating(text[at]) && text[at] != ';')
                token += text[at++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// Entries taken before a fault stay in the result, so a caller must look at error before using
// them.
WadConfigRead parseWadConfig(std::string_view text, std::string_view name,
                             std::string_view shownName) {
    WadConfigRead read;
    const std::vector<std::string> tokens = wadConfigTokens(text);
    const std::string file(shownName);
    // Takes one entry, which may be two tokens long, and leaves the index on the last token used,
    // so that the calling loop's own step reaches the next entry. On false the error is already
    // set.
    const auto add = [&](std::size_t& at) {
        WadConfigEntry entry;
        if (platform::equalIgnoringCase(tokens[at], "include")) {
            entry.include = true;
            if (++at == tokens.size()) {
                read.error = "The wad configuration " + file + R"( ends after "include".)";
                return false;
            }
        }
        // Checked before adding: the 128th entry still fits, the 129th stops the reading.
        if (read.entries.size() >= kMaxWadEntries) {
            read.error = "The wad configuration " + file + " names more than " +
                         std::to_string(kMaxWadEntries) + " WADs; hlcsg stops there.";
            return false;
        }
        entry.path = tokens[at];
        read.entries.push_back(std::move(entry));
        return true;
    };
    // Without a group name the file is a flat list, and a brace in it is taken as an entry like
    // any other token.
    if (name.empty()) {
        for (std::size_t at = 0; at < tokens.size(); ++at) {
            if (!add(at))
                return read;
        }
        return read;
    }
    // Each group: its name, "{", its entries, "}". Only the wanted one's
    // entries are taken, but every group must be whole.
    enum class Fault { None, NoBrace, Unended, Entry };
    const std::string group(name);
    int found = 0;
    // At the top of each round the index is on a group's name; after the inner loop it is on the
    // closing brace, so the step leads to the next name.
    const auto groups = [&] {
        for (std::size_t at = 0; at < tokens.size(); ++at) {
            const bool wanted = platform::equalIgnoringCase(tokens[at], group);
            found += wanted ? 1 : 0;
            if (++at == tokens.size() || tokens[at] != "{")
                return Fault::NoBrace;
            // The end is tested before each token is read, since a step can land just past the
            // last one. Entries of other groups are passed over and don't count towards the limit.
            for (++at;; ++at) {
                if (at == tokens.size())
                    return Fault::Unended;
                if (tokens[at] == "}")
                    break;
                if (wanted && !add(at))
                    return Fault::Entry;
            }
        }
        return Fault::None;
    };
    const std::string prefix = "The wad configuration " + file;
    switch (groups()) {
        case Fault::NoBrace:
            read.error =
                prefix + R"( misses the "{" of a group (")" + group + R"(" is looked for).)";
            return read;
        case Fault::Unended:
            read.error = prefix + R"( ends inside a group (")" + group + R"(").)";
            return read;
        // The lambda that takes entries has already written the reason.
        case Fault::Entry:
            return read;
        case Fault::None:
            break;
    }
    // Judged only after the whole file is read, because a second group of the same name may come
    // last.
    if (found == 0)
        read.error = prefix + R"( has no group ")" + group + R"(".)";
    else if (found > 1)
        read.error = prefix + R"( has more than one group ")" + group + R"(".)";
    return read;
}

std::optional<WadConfigRead> readToolWadConfig(const WadConfigChoice& choice,
                                               const WadConfigPlaces& places) {
    const std::string programFolder = withSeparator(places.programFolder);
    // A file named on the line is looked for beside the map, then beside
    // the program; the map's own key is taken as written.
    std::string file = choice.lineFile.substr(0, kMaxConfigFile);
    // When neither place has the file, the name stays as written and the read below decides.
    if (!file.empty()) {
        const std::string besideMap = withSeparator(places.mapFolder) + file;
        const std::string besideProgram = programFolder + file;
        if (opens(besideMap, places))
            file = besideMap;
        else if (opens(besideProgram, places))
            file = besideProgram;
    }
    if (!choice.mapFile.empty())
        file = choice.mapFile.substr(0, kMaxConfigFile);
    // Name and file are overridden separately, so a group named by the map can be combined with a
    // file named on the line.
    const std::string& name = choice.mapName.empty() ? choice.lineName : choice.mapName;
    if (name.empty() && file.empty())
        return std::nullopt;
    if (!name.empty() && file.empty())
        file = programFolder + "wad.cfg";

    WadConfigRead read;
    read.file = file;
    // Only the read uses the path on this machine; results and messages keep the name as the tool
    // forms it.
    const std::optional<std::string> text = platform::fs::readFile(onThisMachine(file, places));
    if (!text) {
        read.error = "hlcsg cannot open the wad configuration " + file + ".";
        return read;
    }
    // Messages about a group show the bare file name, "wad.cfg" for "tools/wad.cfg"; those about a
    // whole file show the path.
    const std::string shown = file.substr(folderWithSeparator(file).size());
    WadConfigRead parsed = parseWadConfig(*text, name, name.empty() ? file : shown);
    // The parser knows only the text and the shown name, so the file is filled in here.
    parsed.file = std::move(file);
    return parsed;
}

}  // namespace vesk::checks
