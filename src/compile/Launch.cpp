#include <string>

#include "compile/CommandLines.h"
#include "platform/FileSystem.h"

namespace vesk::compile {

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
    // "<stem>.rmf", or the same stem with the extension in another letter case.
    // It is a document: it opens in the editor registered for its type and is
    // never run, whatever it holds.
    if (const auto file = platform::fs::findFileAnyExtensionCase(MapStem(s), ".rmf"))
        s.launcher.openDocument(*file, s.rules.folderPart(s.form.text(controls::edMAP)));
}

}  // namespace vesk::compile
