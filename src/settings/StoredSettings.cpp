#include "settings/StoredSettings.h"

#include "platform/FileSystem.h"
#include "platform/IniFile.h"
#include "settings/ParameterSchema.h"
#include "settings/SchemaRows.h"

namespace vesk::settings {
namespace {

constexpr core::Control<core::List> kList = controls::listSettings;

}  // namespace

std::string selectedSettingsFile(const core::Session& s) {
    const int index = s.form.itemIndex(kList);
    const auto items = s.form.items(kList);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return s.programDir + items[static_cast<size_t>(index)];
}

std::string settingsFileName(const std::string& typedName) {
    // Every separator of either platform counts, so that no typed name
    // reaches outside ProgramDir.
    const size_t cut = typedName.find_last_of("\\/:");
    const std::string base = cut == std::string::npos ? typedName : typedName.substr(cut + 1);
    // The list shows no hidden file: a name that would give one gives none.
    if (base.empty() || base.front() == '.')
        return {};
    return base + ".stg";
}

void btnStoreClick(core::Session& s) {
    const auto name = s.dialogs.askSettingsName();
    if (!name || name->empty())
        return;
    const std::string file = settingsFileName(*name);
    if (!file.empty())
        SaveSettingsFile(s, s.programDir + file);
}

void SaveSettingsFile(core::Session& s, const std::string& path) {
    platform::IniFile ini{path, platform::IniFile::Writes::Deferred};
    saveRows(s, ini, kToolRowCount);
    ini.flush();
    RefreshSettingsList(s);
}

void readSettingsFile(core::Session& s, const std::string& path, const RowChanged& changed) {
    platform::IniFile ini{path};
    loadRows(s, ini, kToolRowCount, changed);
}

void btnSetDelClick(core::Session& s) {
    const std::string path = selectedSettingsFile(s);
    if (path.empty() || !platform::fs::fileExists(path))
        return;
    // A deletion that fails is not reported; the refreshed list shows the truth.
    platform::fs::deleteFile(path);
    RefreshSettingsList(s);
}

void RefreshSettingsList(core::Session& s) {
    const auto names = platform::fs::listFiles(s.programDir, "*.stg");
    s.form.setItems(kList, names);
    s.form.setItemIndex(kList, names.empty() ? -1 : 0);
    if (!s.programDir.empty())
        platform::fs::setCurrentDirectory(s.programDir);
}

}  // namespace vesk::settings
