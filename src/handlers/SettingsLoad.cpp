#include "handlers/SettingsLoad.h"

#include "settings/StateFile.h"
#include "settings/StoredSettings.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"

namespace vesk::handlers {
namespace {

// What the window does when a load changes a control that has a handler:
// btnVC's click, and the change of the edit that shows the spinner's minutes.
void runChangeHandler(core::Session& s, const settings::SchemaRow& row) {
    if (row.kind == settings::ValueKind::Integer)
        versions::edVCTimerChange(s);
    else if (row.control == controls::btnVC)
        versions::btnVCClick(s);
}

settings::RowChanged changeHandlers(core::Session& s) {
    return [&s](const settings::SchemaRow& row) { runChangeHandler(s, row); };
}

}  // namespace

void LoadStateFile(core::Session& s) {
    settings::readStateFile(s, changeHandlers(s));
    versions::ApplyVcState(s);
}

void btnZHLTClick(core::Session& s) {
    settings::SaveStateFile(s);
    LoadStateFile(s);
}

void LoadSettingsFile(core::Session& s, const std::string& path) {
    settings::readSettingsFile(s, path, changeHandlers(s));
    versions::ApplyVcState(s);
}

void btnRetrieveClick(core::Session& s) {
    const std::string path = settings::selectedSettingsFile(s);
    if (!path.empty())
        LoadSettingsFile(s, path);
}

}  // namespace vesk::handlers
