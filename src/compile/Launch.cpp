#include "compile/Launch.h"

#include <string>

#include "compile/CommandLines.h"
#include "platform/MapFiles.h"

namespace vesk::compile {

platform::LaunchResult ShellOpen(core::Session& s, const std::string& file,
                                 const std::string& parameters, const std::string& workingFolder) {
    return s.launcher.open(file, parameters, workingFolder);
}

std::string halfLifeFolder(const core::Session& s) {
    std::string folder = s.rules.folderPart(s.form.text(controls::edHalfLife));
    if (folder.size() > 1)
        folder.pop_back();
    return folder;
}

void btnHalfLifeClick(core::Session& s) {
    const std::string game = s.form.text(controls::edHalfLife);
    if (s.form.text(controls::edMAP).empty() || game.empty())
        return;
    const std::string extra = s.form.text(controls::edCLine);
    const std::string parameters = (extra.empty() ? "" : extra + " ") + "+map " + MapBaseName(s);
    ShellOpen(s, game, parameters, s.rules.folderPart(game));
}

void btnWorldcraftClick(core::Session& s) {
    if (s.form.text(controls::edMAP).empty())
        return;
    // The same file that UPDATE and ROLL-BACK keep. It is a document: it opens
    // in the editor registered for its type and is never run, whatever it holds.
    const std::string map = s.form.text(controls::edMAP);
    if (const auto file = platform::findEditorFile(map))
        s.launcher.openDocument(*file, s.rules.folderPart(map));
}

}  // namespace vesk::compile
