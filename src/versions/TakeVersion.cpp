// Taking a version: UPDATE, the copy it shares with roll-back, and the
// auto-update timer that presses UPDATE when the map has been written.
#include <algorithm>

#include "platform/FileSystem.h"
#include "platform/MapFiles.h"
#include "versions/TakeVersion.h"
#include "versions/VersionList.h"
#include "versions/VersionStore.h"

namespace vesk::versions {

namespace {

constexpr int kMillisecondsPerMinute = 60000;

bool autoUpdateWanted(const core::Session& s) {
    return s.form.checked(controls::btnVC) && s.form.checked(controls::btnVCAuto);
}

// The version UPDATE writes: the one after the newest, or with Overwrite the
// newest itself. The next number stops at 999, so once version 999 exists
// both choices mean version 999.
int numberToWrite(const core::Session& s, const VersionStore& store) {
    if (!s.form.checked(controls::btnVCOverwrite))
        return s.vc.nextNumber;
    if (platform::fs::fileExists(store.mapFile(kLastVersion)))
        return kLastVersion;
    return std::max(s.vc.nextNumber - 1, kFirstVersion);
}

}  // namespace

void CopyFileOrWarn(core::Session& s, const std::string& source, const std::string& target) {
    // The copy is whole or absent: a failure leaves the target as it was.
    if (!platform::fs::copyFile(source, target))
        s.dialogs.message("Error copying file");
}

void btnVCUpdateClick(core::Session& s) {
    RefreshVersionList(s);
    if (s.vc.mapFile.empty()) {
        RefreshVersionList(s);
        return;
    }
    // The stamp the copy goes with is the one read before it.
    const std::string map = s.vc.mapFile;
    const std::int64_t stampBeforeCopy = s.vc.mapAge;
    const VersionStore store = VersionStore::ofSession(s);
    if (!store.hasOwnFolder()) {
        // The folder would be the store's root or the folder above it.
        s.dialogs.message("Could not create directory\n" + store.folder());
    } else {
        if (!platform::fs::dirExists(store.folder()) &&
            !platform::fs::createDirectory(store.folder())) {
            // The copies are tried all the same; each reports its own failure.
            s.dialogs.message("Could not create directory\n" + store.folder());
        }
        const int n = numberToWrite(s, store);
        CopyFileOrWarn(s, map, store.mapFile(n));
        if (const auto editorFile = platform::findEditorFile(map))
            CopyFileOrWarn(s, *editorFile, store.editorFile(n));
    }
    RefreshVersionList(s);
    // A write made during the copy, or while one of its messages was open,
    // is newer than the copy: the next tick takes it.
    if (s.vc.mapFile == map && s.vc.mapAge > stampBeforeCopy)
        s.vc.mapAge = stampBeforeCopy;
}

void btnVCAutoClick(core::Session& s) {
    s.timer.setEnabled(autoUpdateWanted(s));
}

void edVCTimerChange(core::Session& s) {
    s.timer.setEnabled(false);
    // The spinner keeps its position within its range; a period of 0 would
    // tick without pause.
    constexpr auto spinner = controls::udVCTimer;
    const int minutes = std::clamp(s.form.position(spinner), spinner.minimum, spinner.maximum);
    s.timer.setInterval(minutes * kMillisecondsPerMinute);
    if (autoUpdateWanted(s))
        s.timer.setEnabled(true);
}

void timerVCTimer(core::Session& s) {
    // Off during the work, so that no tick arrives while a message of UPDATE is
    // open; on again after, with a full period.
    s.timer.setEnabled(false);
    const std::int64_t age = MapFileAge(s);
    if (age > 0 && age > s.vc.mapAge)
        btnVCUpdateClick(s);
    s.timer.setEnabled(true);
}

}  // namespace vesk::versions
