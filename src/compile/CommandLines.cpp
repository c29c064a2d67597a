#include "compile/CommandLines.h"

#include <array>
#include <span>
#include <string_view>

#include "compile/ToolOptions.h"

namespace vesk::compile {

namespace {

constexpr std::array<std::string_view, 3> kAmbientEdits{"edRed", "edGreen", "edBlue"};

// What one row adds to the line, or nothing when its condition does not hold.
void appendRow(const core::Form& form, const OptionRow& row, std::string& line) {
    switch (row.kind) {
        case OptionKind::Check:
            if (form.checked(row.control))
                line += row.text;
            return;
        case OptionKind::Edit: {
            const std::string value = form.text(row.control);
            if (!value.empty())
                line.append(row.text).append(value);
            return;
        }
        case OptionKind::Ambient: {
            std::string values;
            for (const std::string_view edit : kAmbientEdits) {
                const std::string value = form.text(edit);
                if (value.empty())
                    return;
                values.append(values.empty() ? "" : " ").append(value);
            }
            line.append(row.text).append(values);
            return;
        }
        case OptionKind::Wads:
            if (!form.checked(row.control))
                return;
            for (const std::string& wad : form.items("listWAD"))
                line.append(row.text).append(wad);
            return;
    }
}

// The generic walk over one tool's table.
std::string toolLine(const core::Session& s, const std::string& toolName,
                     std::span<const OptionRow> rows) {
    if (s.form.text("edTools").empty() || s.form.text("edMAP").empty())
        return {};
    const bool zhlt = s.form.checked("btnZHLT");
    std::string line = toolName;
    for (const OptionRow& row : rows) {
        if (!row.zhlt || zhlt)
            appendRow(s.form, row, line);
    }
    return line + " " + MapStem(s);
}

}  // namespace

std::string CsgCommandLine(const core::Session& s) {
    return toolLine(s, s.toolNames[0], csgOptions());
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

std::string MapBaseName(const core::Session& s) {
    const std::string name = s.rules.fileNamePart(s.form.text("edMAP"));
    return name.size() <= 4 ? std::string{} : name.substr(0, name.size() - 4);
}

std::string MapStem(const core::Session& s) {
    return s.rules.folderPart(s.form.text("edMAP")) + MapBaseName(s);
}

}  // namespace vesk::compile
