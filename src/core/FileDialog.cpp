/*
 * Runs one pick and stores its result; a cancelled pick returns before the name or the current
 * directory is set.
 */
#include "core/FileDialog.h"

#include "platform/FileSystem.h"
#include "platform/PathRules.h"

namespace vesk::core {

bool FileDialog::execute() {
    auto chosen = dialogs_.pickFile(kind_, title, filterIndex, fileName);
    if (!chosen)
        return false;
    fileName = *chosen;
    const std::string folder = platform::PathRules::native().folderPart(fileName);
    if (!folder.empty())
        platform::fs::setCurrentDirectory(folder);
    return true;
}

}  // namespace vesk::core
