// Acting on stored versions: roll-back, delete and clear. They work on the map
// of the last refresh, the one the list shows.
#include "versions/RollBackDeleteClear.h"
#include "platform/FileSystem.h"
#include "platform/MapFiles.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"
#include "versions/VersionStore.h"

namespace vesk::versions {

namespace {

constexpr const char* kRollbackText =
    "ROLL-BACK will overwrite your\nMAP and RMF files\nAre you damn sure?";
constexpr const char* kRollbackCaption = "Roll-Back Files";
constexpr const char* kClearText =
    "You are about to delete\nALL backed-up versions.\nAre you damn sure?";
constexpr const char* kClearCaption = "Clear Versions";

// The selected list item, a version name; empty when nothing is selected.
std::string selectedVersion(const core::Session& s) {
    const int index = s.form.itemIndex(controls::listFile);
    const auto items = s.form.items(controls::listFile);
    if (index < 0 || index >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<std::size_t>(index)];
}

void deleteIfExists(const std::string& path) {
    if (platform::fs::fileExists(path))
        platform::fs::deleteFile(path);
}

}  // namespace

void btnVCRollbackClick(core::Session& s) {
    if (selectedVersion(s).empty())
        return;
    if (!s.dialogs.confirm(kRollbackText, kRollbackCaption))
        return;
    // A timer tick while the question was open may have rebuilt the list.
    const std::string version = selectedVersion(s);
    if (version.empty())
        return;
    const VersionStore store = VersionStore::ofSession(s);
    const std::string mapCopy = store.fileOf(version, ".map");
    const std::string editorCopy = store.fileOf(version, ".rmf");
    if (platform::fs::fileExists(mapCopy))
        CopyFileOrWarn(s, mapCopy, s.vc.mapFile);
    if (platform::fs::fileExists(editorCopy))
        CopyFileOrWarn(s, editorCopy, platform::editorFileFor(s.vc.mapFile));
    RefreshVersionList(s);
}

void btnVCDeleteClick(core::Session& s) {
    const std::string version = selectedVersion(s);
    if (version.empty())
        return;
    const VersionStore store = VersionStore::ofSession(s);
    deleteIfExists(store.fileOf(version, ".map"));
    deleteIfExists(store.fileOf(version, ".rmf"));
    RefreshVersionList(s);
}

void btnVCClearClick(core::Session& s) {
    // Without a current map there is nothing to clear; the store's root is
    // never touched.
    const VersionStore store = VersionStore::ofSession(s);
    if (store.hasOwnFolder() && platform::fs::dirExists(store.folder()) &&
        s.dialogs.confirm(kClearText, kClearCaption)) {
        // By name, number by number: an .rmf whose .map is gone goes too.
        for (int n = kLastVersion; n >= kFirstVersion; --n) {
            deleteIfExists(store.mapFile(n));
            deleteIfExists(store.editorFile(n));
        }
        platform::fs::removeStaleTempFiles(store.folder());
        // Removed only when empty: files of other names, and the copy of a
        // writer still at work, keep it.
        platform::fs::removeDirectory(store.folder());
    }
    RefreshVersionList(s);
}

}  // namespace vesk::versions
