// The version list: rebuilding it from the map that edMAP names, the map's
// last-write stamp, and switching version control on and off.
#include <algorithm>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/MapFiles.h"
#include "versions/VersionList.h"
#include "versions/VersionStore.h"

namespace vesk::versions {

namespace {

// Every control that version control switches with btnVC (btnVC itself stays).
constexpr core::ControlInfo kVcControls[] = {
    controls::listFile,    controls::btnVCUpdate,    controls::btnVCRollback, controls::btnVCAuto,
    controls::btnVCDelete, controls::btnVCRefresh,   controls::btnVCClear,    controls::edVCTimer,
    controls::udVCTimer,   controls::btnVCOverwrite,
};

}  // namespace

std::int64_t MapFileAge(const core::Session& s) {
    const std::string map = s.form.text(controls::edMAP);
    if (map.empty())
        return 0;
    const auto stamp = platform::fs::lastWriteStamp(map);
    if (!stamp)
        return 0;
    // 0 and less mean "no map": an existing file stamped at or before the
    // epoch still counts as a map.
    return std::max<std::int64_t>(*stamp, 1);
}

void RefreshVersionList(core::Session& s) {
    s.vc = core::VersionListState{};
    s.form.setItems(controls::listFile, {});
    s.form.setItemIndex(controls::listFile, -1);
    s.vc.nextNumber = kFirstVersion;
    s.vc.mapAge = MapFileAge(s);
    if (s.vc.mapAge <= 0)
        return;
    s.vc.mapFile = s.form.text(controls::edMAP);
    s.vc.mapDir = s.rules.folderPart(s.vc.mapFile);
    s.vc.mapName = platform::withoutLastFour(s.rules.fileNamePart(s.vc.mapFile));
    // A map called just ".map", "..map" or "...map" has no name to key a
    // version folder by.
    const VersionStore store = VersionStore::ofSession(s);
    if (!store.hasOwnFolder() || !platform::fs::dirExists(store.folder()))
        return;
    // The temporary files of copies whose writer died midway would stay for
    // good; they are the only thing the folder is read for.
    platform::fs::removeStaleTempFiles(store.folder());
    // Probe name by name, highest first: files that do not follow the naming
    // are not seen.
    std::vector<std::string> names;
    for (int n = kLastVersion; n >= kFirstVersion; --n) {
        if (!platform::fs::fileExists(store.mapFile(n)))
            continue;
        if (names.empty())
            s.vc.nextNumber = std::min(n + 1, kLastVersion);
        names.push_back(store.versionName(n));
    }
    s.form.setItems(controls::listFile, names);
    s.form.setItemIndex(controls::listFile, -1);
}

void ApplyVcState(core::Session& s) {
    const bool on = s.form.checked(controls::btnVC);
    for (const core::ControlInfo& control : kVcControls)
        s.form.setEnabled(control, on);
    // The timer runs exactly when version control is on and AUTO is down; a
    // timer that already runs keeps its countdown.
    s.timer.setEnabled(on && s.form.checked(controls::btnVCAuto));
}

void btnVCClick(core::Session& s) {
    ApplyVcState(s);
}

void edMAPExit(core::Session& s) {
    if (s.form.checked(controls::btnVC))
        RefreshVersionList(s);
}

void btnVCRefreshClick(core::Session& s) {
    RefreshVersionList(s);
}

}  // namespace vesk::versions
