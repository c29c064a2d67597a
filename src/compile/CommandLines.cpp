/*
 * Builds the batch line of each compile tool from the form's current values. One generic walk goes
 * through a tool's option table, lets each row add its text when its condition holds, and ends the
 * line with the map stem. Along the way it collects the raw values that must each reach the tool
 * as one argument, so that a caller can examine them before a batch is written. Nothing in the
 * session is changed.
 */
#include "compile/CommandLines.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <vector>

#include "compile/ToolOptions.h"
#include "core/WadInclude.h"
#include "platform/MapFiles.h"

namespace vesk::compile {

namespace {

// What one row adds to the line, or nothing when its condition does not hold.
// The values it hands over as one argument each are added to paths.
void appendRow(const core::Form& form, const OptionRow& row, std::string& line,
               std::vector<std::string>& paths) {
    switch (row.kind) {
        case OptionKind::Check:
            if (form.checked(core::SwitchControl{row.control}))
                line += row.text;
            return;
        case OptionKind::Edit:
        case OptionKind::Path: {
            const std::string value = form.text(core::TextControl{row.control});
            if (value.empty())
                return;
            // Kept as entered, before quoting: the batch code refuses paths that contain a double
            // quote, and the quotes added by batchArgument would make it refuse every path with a
            // blank.
            if (row.kind == OptionKind::Path)
                paths.push_back(value);
            line.append(row.text).append(row.kind == OptionKind::Path ? batchArgument(value)
                                                                      : oneLine(value));
            return;
        }
        case OptionKind::Ambient: {
            std::string values;
            for (const auto& edit : kAmbientEdits) {
                const std::string value = form.text(edit);
                // The values belong to one option, so a single empty field drops the whole option
                // rather than passing an incomplete set.
                if (value.empty())
                    return;
                values.append(values.empty() ? "" : " ").append(oneLine(value));
            }
            line.append(row.text).append(values);
            return;
        }
        case OptionKind::Wads:
            if (!core::wadListOnCsgLine(form))
                return;
            for (const std::string& wad : form.items(controls::listWAD)) {
                paths.push_back(wad);
                line.append(row.text).append(batchArgument(wad));
            }
            return;
    }
}

// The generic walk over one tool's table; the values the line hands over as
// one argument each are added to paths.
// forced: the text of a check box row that is taken as checked whatever the
// window says (none when empty).
std::string toolLine(const core::Session& s, const std::string& toolName,
                     std::span<const OptionRow> rows, std::vector<std::string>& paths,
                     std::string_view forced = {}) {
    // Without a tools folder or a map there is no line, and paths is left untouched.
    if (s.form.text(controls::edTools).empty() || s.form.text(controls::edMAP).empty())
        return {};
    const bool zhlt = s.form.checked(controls::btnZHLT);
    std::string line = oneLine(toolName);
    for (const OptionRow& row : rows) {
        if (row.zhlt && !zhlt)
            continue;
        // The match is on the row's exact text, leading blank included. It replaces appendRow for
        // that row, so the option appears once even when its box is checked too.
        if (!forced.empty() && row.kind == OptionKind::Check && row.text == forced)
            line += row.text;
        else
            appendRow(s.form, row, line, paths);
    }
    const std::string stem = mapStem(s);
    paths.push_back(stem);
    return line + " " + batchArgument(stem);
}

std::string toolLine(const core::Session& s, const std::string& toolName,
                     std::span<const OptionRow> rows) {
    std::vector<std::string> paths;
    return toolLine(s, toolName, rows, paths);
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

std::string CsgCommandLine(const core::Session& s) {
    return toolLine(s, s.toolNames[0], csgOptions());
}
std::string CsgOnlyentsCommandLine(const core::Session& s) {
    std::vector<std::string> paths;
    return toolLine(s, s.toolNames[0], csgOptions(), paths, " -onlyents");
}
std::string BspCommandLine(const core::Session& s) {
    return toolLine(s, s.toolNames[1], bspOptions());
}
std::string VisCommandLine(const core::Session& s) {
    return toolLine(s, s.toolNames[2], visOptions());
}
std::string RadCommandLine(const core::Session& s) {
    return toolLine(s, s.toolNames[3], radOptions());
}

std::vector<std::string> toolLinePaths(const core::Session& s) {
    // The order must match s.toolNames, since the index i selects both the toggle and the name.
    const struct {
        core::Control<core::Toggle> toggle;
        std::span<const OptionRow> rows;
    } tools[] = {{controls::btnQCSG, csgOptions()},
                 {controls::btnQBSP2, bspOptions()},
                 {controls::btnVIS, visOptions()},
                 {controls::btnQRAD, radOptions()}};
    std::vector<std::string> paths;
    for (size_t i = 0; i < std::size(tools); ++i) {
        if (s.form.checked(tools[i].toggle))
            toolLine(s, s.toolNames[i], tools[i].rows, paths);
    }
    return paths;
}

std::string oneLine(std::string_view value) {
    std::string line{value};
    for (char& c : line) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return line;
}

std::string batchArgument(std::string_view value) {
    std::string argument = oneLine(value);
    // Tested after oneLine, so a line break also leads to quoting: a, LF, b becomes "a b" in
    // quotes. A double quote already in the value is not escaped.
    if (std::any_of(argument.begin(), argument.end(), isBlank))
        return '"' + argument + '"';
    return argument;
}

std::string MapBaseName(const core::Session& s) {
    return platform::withoutLastFour(s.rules.fileNamePart(s.form.text(controls::edMAP)));
}

std::string mapStem(const core::Session& s) {
    // The parts are joined without a separator, so folderPart has to keep its closing one:
    // /maps/a.map gives /maps/a.
    return s.rules.folderPart(s.form.text(controls::edMAP)) + MapBaseName(s);
}

}  // namespace vesk::compile
