/*
 * Prepares the session when the window is created and saves the state file when it is destroyed.
 * The folders are set before the steps that work in them, and the version list is built last,
 * after the state file has filled the controls.
 */
#include "handlers/StartUp.h"

#include "handlers/SettingsLoad.h"
#include "platform/FileSystem.h"
#include "settings/StateFile.h"
#include "versions/VersionList.h"

namespace vesk::handlers {

void FormCreate(core::Session& s, const std::string& executablePath) {
    FormCreate(s, platform::dataFoldersFor(executablePath));
}

void FormCreate(core::Session& s, const platform::DataFolders& folders) {
    s.programDir = folders.programDir;
    s.storeRoot = folders.storeRoot;
    // Failures are not reported here: saving the state file and version
    // control meet a missing folder themselves.
    if (!folders.portable)
        platform::makeFolders(s.programDir);
    if (!platform::fs::dirExists(s.storeRoot)) {
        if (folders.portable)
            platform::fs::createDirectory(s.storeRoot);
        else
            platform::makeFolders(s.storeRoot);
    }
    settings::RefreshSettingsList(s);
    // Set before LoadStateFile, which then chooses the tool names; the other way round, the
    // defaults would overwrite that choice.
    s.toolNames = core::defaultToolNames();
    LoadStateFile(s);
    versions::RefreshVersionList(s);
}

void FormDestroy(core::Session& s) {
    settings::SaveStateFile(s);
}

}  // namespace vesk::handlers
