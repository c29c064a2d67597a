#include "handlers/StartUp.h"

#include "platform/FileSystem.h"
#include "settings/StateFile.h"
#include "versions/VersionControl.h"

namespace vesk::handlers {

void FormCreate(core::Session& s, const std::string& executablePath) {
    s.programDir = s.rules.folderPart(executablePath);
    const std::string storeRoot = s.programDir + "vc";
    if (!platform::fs::dirExists(storeRoot)) {
        // A failure is not reported: version control meets the missing folder itself.
        platform::fs::createDirectory(storeRoot);
    }
    settings::RefreshSettingsList(s);
    s.toolNames = core::defaultToolNames();
    settings::LoadStateFile(s);
    versions::RefreshVersionList(s);
}

void FormDestroy(core::Session& s) {
    settings::SaveStateFile(s);
}

}  // namespace vesk::handlers
