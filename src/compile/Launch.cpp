#include <optional>
#include <string>

#include "compile/CommandLines.h"
#include "platform/FileSystem.h"

namespace vesk::compile {

namespace {

char toUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// ".rmf" with letter i in capitals where bit i of mask is set.
std::string rmfSpelling(unsigned mask) {
    std::string ext = ".rmf";
    for (unsigned i = 0; i < 3; ++i) {
        if (mask & (1u << i))
            ext[i + 1] = toUpper(ext[i + 1]);
    }
    return ext;
}

// The editor file beside the map: "<stem>.rmf" when it exists; else, since
// Linux file names tell case apart, the same stem with the extension in
// capitals (".RMF") or any other mix of case. None when no spelling exists.
std::optional<std::string> findEditorFile(const std::string& stem) {
    for (const unsigned mask : {0u, 7u, 1u, 2u, 3u, 4u, 5u, 6u}) {
        const std::string path = stem + rmfSpelling(mask);
        if (platform::fs::fileExists(path))
            return path;
    }
    return std::nullopt;
}

}  // namespace

void btnHalfLifeClick(core::Session& s) {
    const std::string game = s.form.text("edHalfLife");
    if (s.form.text("edMAP").empty() || game.empty())
        return;
    const std::string extra = s.form.text("edCLine");
    const std::string parameters = (extra.empty() ? "" : extra + " ") + "+map " + MapBaseName(s);
    ShellOpen(s, game, parameters, s.rules.folderPart(game));
}

void btnWorldcraftClick(core::Session& s) {
    if (s.form.text("edMAP").empty())
        return;
    if (const auto file = findEditorFile(MapStem(s)))
        ShellOpen(s, *file, "", s.rules.folderPart(s.form.text("edMAP")));
}

}  // namespace vesk::compile
