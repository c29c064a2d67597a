/*
 * Fills the path edits from the browse buttons. File buttons share one open dialog, so each sets
 * its title and filter before showing it; directory buttons use the folder picker. A cancelled
 * pick leaves the edit as it was.
 */
#include "handlers/Browse.h"

#include "versions/VersionList.h"

namespace vesk::handlers {

namespace {

// Shows the shared open dialog and puts the chosen file into the edit; false
// when the user cancelled.
bool browseFile(core::Session& s, const char* title, int filterIndex,
                core::Control<core::Edit> edit) {
    s.dlgOpen.title = title;
    s.dlgOpen.filterIndex = filterIndex;
    if (!s.dlgOpen.execute())
        return false;
    s.form.setText(edit, s.dlgOpen.fileName);
    return true;
}

void browseDirectory(core::Session& s, core::Control<core::Edit> edit) {
    if (const auto folder = s.dialogs.pickDirectory())
        s.form.setText(edit, *folder);
}

}  // namespace

void btnMAPClick(core::Session& s) {
    // The dialog runs first, so the version list is rebuilt only after a map was chosen, and only
    // while btnVC is ticked.
    if (browseFile(s, "Select MAP File", 1, controls::edMAP) && s.form.checked(controls::btnVC)) {
        versions::RefreshVersionList(s);
    }
}

void btnBSPDirClick(core::Session& s) {
    browseDirectory(s, controls::edBSP);
}

void btnToolsDirClick(core::Session& s) {
    browseDirectory(s, controls::edTools);
}

void btnHalfLifeExeClick(core::Session& s) {
    browseFile(s, "Select Half-Life EXE File", 3, controls::edHalfLife);
}

void btnLightsClick(core::Session& s) {
    browseFile(s, "Select RAD File", 4, controls::edLights);
}

}  // namespace vesk::handlers
