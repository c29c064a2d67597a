#include "settings/WadList.h"

#include <algorithm>
#include <optional>
#include <string>

#include "platform/Error.h"
#include "platform/FileSystem.h"
#include "settings/WadListText.h"

namespace vesk::settings {
namespace {

constexpr core::Control<core::List> kList = controls::listWAD;
constexpr int kWadFilter = 5;

std::string wadListPath(const core::Session& s) {
    return s.programDir + "VESK_WADS.cgf";
}

// Only the letters a to z change, as the duplicate check has always compared.
std::string upperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

void SaveWadList(core::Session& s) {
    const std::string path = wadListPath(s);
    const std::string text = formatWadList(s.form.items(kList));
    // A file that cannot be read was not loaded either: writing the list over
    // it would lose its entries. One that holds the list already is left
    // alone, so that an exit without changes writes and syncs nothing.
    std::optional<std::string> current;
    if (platform::fs::fileExists(path)) {
        current = platform::fs::readFile(path);
        if (!current)
            throw platform::Error::format("Cannot create file %s", path);
        if (*current == text)
            return;
    }
    if (!platform::fs::writeFileAtomic(path, text))
        throw platform::Error::format("Cannot create file %s", path);
}

void LoadWadList(core::Session& s) {
    const std::string path = wadListPath(s);
    if (!platform::fs::fileExists(path)) {
        s.form.setItems(kList, {});
        return;
    }
    const auto text = platform::fs::readFile(path);
    if (!text)
        throw platform::Error::format("Cannot open file %s", path);
    s.form.setItems(kList, parseWadList(*text));
}

void btnWADAddClick(core::Session& s) {
    s.dlgOpen.title = "Select WAD File";
    s.dlgOpen.filterIndex = kWadFilter;
    if (!s.dlgOpen.execute())
        return;
    const std::string chosen = s.dlgOpen.fileName;
    const std::string key = upperAscii(chosen);
    const auto entries = s.form.items(kList);
    if (std::any_of(entries.begin(), entries.end(),
                    [&](const std::string& entry) { return upperAscii(entry) == key; }))
        return;
    s.form.addItem(kList, chosen);
}

void btnWADDelClick(core::Session& s) {
    const int selected = s.form.itemIndex(kList);
    if (selected >= 0)
        s.form.removeItem(kList, selected);
}

}  // namespace vesk::settings
