#include "compile/CompileBatch.h"

#include <string>
#include <vector>

#include "compile/CommandLines.h"
#include "compile/Launch.h"
#include "platform/Error.h"
#include "platform/FileSystem.h"

namespace vesk::compile {

namespace {

// The two COPY lines, when the receiving folder and the map are set.
void addCopyLines(const core::Session& s, std::vector<std::string>& lines) {
    const std::string bsp = s.form.text(controls::edBSP);
    if (!bsp.empty() && !s.form.text(controls::edMAP).empty()) {
        const std::string stem = mapStem(s);
        const std::string target = batchArgument(bsp);
        lines.push_back("COPY " + batchArgument(stem + ".bsp") + " " + target);
        lines.push_back("COPY " + batchArgument(stem + ".pts") + " " + target);
    }
}

// The lines of a generated batch: the line of each tool whose toggle is down,
// empty lines included, then the two COPY lines when the receiving folder and
// the map are set. A path with a blank is quoted, so that it stays one
// argument; a line break in any value becomes a blank (see oneLine).
std::vector<std::string> batchLines(const core::Session& s) {
    struct Tool {
        core::Control<core::Toggle> toggle;
        std::string (*line)(const core::Session&);
    };
    static constexpr Tool kTools[] = {{controls::btnQCSG, CsgCommandLine},
                                      {controls::btnQBSP2, BspCommandLine},
                                      {controls::btnVIS, VisCommandLine},
                                      {controls::btnQRAD, RadCommandLine}};
    std::vector<std::string> lines;
    for (const Tool& tool : kTools) {
        if (s.form.checked(tool.toggle))
            lines.push_back(tool.line(s));
    }
    addCopyLines(s, lines);
    return lines;
}

// Every line ends with CR LF, the last one included, as the batch page holds
// lines added to it.
std::string batchText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text.append(line).append("\r\n");
    return text;
}

// A batch line has no way to hand a tool a double quote: it would end the
// quoted argument and turn the rest of the path into options of their own.
// Such a path is refused before anything is written.
void refuseUnquotablePaths(const core::Session& s) {
    std::vector<std::string> paths = toolLinePaths(s);
    paths.push_back(s.form.text(controls::edBSP));
    for (const std::string& path : paths) {
        if (path.find('"') != std::string::npos)
            throw platform::Error::format(
                "The path %s holds a double quote (\"), which a batch line cannot hand to the "
                "tools. Rename it, then compile again.",
                oneLine(path));
    }
}

}  // namespace

std::string generatedBatch(const core::Session& s) {
    refuseUnquotablePaths(s);
    return batchText(batchLines(s));
}

std::string onlyentsBatch(const core::Session& s) {
    refuseUnquotablePaths(s);
    std::vector<std::string> lines{CsgOnlyentsCommandLine(s)};
    addCopyLines(s, lines);
    return batchText(lines);
}

std::string copyBatch(const core::Session& s) {
    refuseUnquotablePaths(s);
    std::vector<std::string> lines;
    addCopyLines(s, lines);
    return batchText(lines);
}

void btnCompileClick(core::Session& s) {
    if (s.form.checked(controls::btnGenBAT))
        s.form.setText(controls::memoBAT, generatedBatch(s));
    const std::string tools = s.form.text(controls::edTools);
    const std::string path = s.rules.join(tools, "vesk.bat");
    if (!platform::fs::writeFileAtomic(path, s.form.text(controls::memoBAT)))
        throw platform::Error::format("Cannot create file %s", path);
    if (!s.runBatch || !s.runBatch(path, tools, s.form.text(controls::edMAP)))
        s.launcher.openBatch(path, tools, halfLifeFolder(s));
}

}  // namespace vesk::compile
