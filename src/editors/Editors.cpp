#include "editors/Editors.h"

namespace vesk::editors {

namespace {

// One editor: its area, its dialog titles and filter, and how its files
// become its text and back.
struct Editor {
    core::Control<core::Area> area;
    const char* openTitle;
    const char* saveTitle;
    int filterIndex;
    TextFromBytes fromFile;
    std::string (*toFile)(std::string text);
};

constexpr Editor kBatch{controls::memoBAT,  "Open BAT File", "Save BAT File", 2,
                        batchTextFromBytes, batchFileBytes};
constexpr Editor kLights{controls::memoRAD,   "Open RAD File", "Save RAD File", 4,
                         lightsTextFromBytes, lightsFileBytes};

void openFile(core::Session& s, const Editor& e) {
    s.dlgOpen.title = e.openTitle;
    s.dlgOpen.filterIndex = e.filterIndex;
    if (!s.dlgOpen.execute())
        return;
    const std::string text = readAreaFile(s.dlgOpen.fileName, e.fromFile);
    // An unchanged text keeps the area as it is, with its caret and selection.
    if (text != s.form.text(e.area))
        s.form.setText(e.area, text);
}

void saveFile(core::Session& s, const Editor& e) {
    s.dlgSave.title = e.saveTitle;
    s.dlgSave.filterIndex = e.filterIndex;
    if (!s.dlgSave.execute())
        return;
    writeAreaFile(s.dlgSave.fileName, e.toFile(s.form.text(e.area)));
}

void cut(core::Session& s, const Editor& e) {
    const std::string selected = s.form.selectedText(e.area);
    if (selected.empty())
        return;
    s.clipboard.setText(selected);
    s.form.replaceSelection(e.area, "");
}

void copy(core::Session& s, const Editor& e) {
    const std::string selected = s.form.selectedText(e.area);
    if (!selected.empty())
        s.clipboard.setText(selected);
}

// An empty clipboard leaves the selection in place, as a paste without text does.
void paste(core::Session& s, const Editor& e) {
    const std::string text = s.clipboard.text();
    if (!text.empty())
        s.form.replaceSelection(e.area, toCrLf(text));
}

}  // namespace

void btnBATOpenClick(core::Session& s) {
    openFile(s, kBatch);
}
void saveBatchPage(core::Session& s) {
    saveFile(s, kBatch);
}
void btnCutClick(core::Session& s) {
    cut(s, kBatch);
}
void btnCopyClick(core::Session& s) {
    copy(s, kBatch);
}
void pasteIntoBatchPage(core::Session& s) {
    paste(s, kBatch);
}

void btnRADOpenClick(core::Session& s) {
    openFile(s, kLights);
}
void btnRADSaveClick(core::Session& s) {
    saveFile(s, kLights);
}
void btnRADCutClick(core::Session& s) {
    cut(s, kLights);
}
void btnRADCopyClick(core::Session& s) {
    copy(s, kLights);
}
void btnRADPasteClick(core::Session& s) {
    paste(s, kLights);
}

}  // namespace vesk::editors
