/*
 * Saves and loads the program's state file by handing the whole schema to the row loop, then adds
 * what the schema does not cover: the tool names and the WAD list. One button, btnZHLT, decides
 * which section the tool names are read from and written to.
 */
#include "settings/StateFile.h"

#include <array>
#include <string_view>

#include "platform/IniFile.h"
#include "settings/SchemaRows.h"

namespace vesk::settings {
namespace {

// The keys of the tool-name sections, in the order of core::ToolNames.
constexpr std::array<std::string_view, 4> kToolNameKeys{"qcsgName", "qbsp2Name", "visName",
                                                        "qradName"};

platform::IniFile stateFile(const core::Session& s) {
    return platform::IniFile{stateFilePath(s), platform::IniFile::Writes::Deferred};
}

std::string_view toolSection(const core::Session& s) {
    return s.form.checked(controls::btnZHLT) ? "ztools" : "tools";
}

// The set follows btnZHLT; a missing key keeps the name in use.
void chooseToolNames(core::Session& s, platform::IniFile& ini) {
    const std::string_view section = toolSection(s);
    for (size_t i = 0; i < kToolNameKeys.size(); ++i)
        s.toolNames[i] = ini.readString(section, kToolNameKeys[i], s.toolNames[i]);
}

}  // namespace

std::string stateFilePath(const core::Session& s) {
    return s.programDir + "vesk.ini";
}

void SaveStateFile(core::Session& s) {
    auto ini = stateFile(s);
    saveRows(s, ini, ParameterSchema().size());
    // If this throws, the WAD list is not written either.
    ini.flush();
    SaveWadList(s);
}

void readStateFile(core::Session& s, const RowChanged& changed) {
    auto ini = stateFile(s);
    loadRows(s, ini, ParameterSchema().size(), changed);
    // Must follow loadRows: toolSection asks the btnZHLT control itself, so the section is chosen
    // by its state after the load.
    chooseToolNames(s, ini);
    LoadWadList(s);
}

void storeToolNames(core::Session& s, const core::ToolNames& names) {
    auto ini = stateFile(s);
    for (size_t i = 0; i < kToolNameKeys.size(); ++i)
        ini.writeString(toolSection(s), kToolNameKeys[i], names[i]);
    ini.flush();
    // Assigned only after the flush, so a write that throws leaves the names in use as they were.
    s.toolNames = names;
}

}  // namespace vesk::settings
