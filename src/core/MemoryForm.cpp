/*
 * Keeps window state in one map per property, keyed by control name, and answers reads of a
 * missing key with a fallback such as unchecked, empty text or index -1. Accessors pass the
 * control through held, so a bad one throws before a map changes. Text and selection are tied:
 * writing text drops the selection, and replacing a selection rewrites the text and moves the
 * caret.
 */
#include "core/MemoryForm.h"

#include <algorithm>
#include <stdexcept>

namespace vesk::core {

MemoryForm MemoryForm::withNewWindowDefaults() {
    MemoryForm form;
    for (const ControlInfo& c : controls::kAll) {
        switch (c.kind()) {
            case ControlKind::Check:
            case ControlKind::Toggle:
                form.checked_[std::string{c.name()}] = c.newWindowChecked();
                break;
            case ControlKind::Edit:
            case ControlKind::Area:
                if (c != controls::edVCTimer)  // shows the spinner's position
                    form.text_[std::string{c.name()}] = std::string{c.newWindowText()};
                break;
            case ControlKind::Spinner:
                form.position_[std::string{c.name()}] = c.newWindowPosition();
                break;
            case ControlKind::List:
            case ControlKind::Button:
                break;
        }
    }
    return form;
}

// Looks the name up in the catalogue and then compares kinds, so an entry with a known name but a
// different kind is refused too.
std::string_view MemoryForm::held(const ControlInfo& c) {
    const ControlInfo* entry = controls::find(c.name());
    if (entry == nullptr)
        throw std::logic_error("The form has no control " + std::string{c.name()});
    if (entry->kind() != c.kind())
        throw std::logic_error("Control " + std::string{c.name()} + " is of another kind");
    return c.name();
}

bool MemoryForm::readChecked(const ControlInfo& c) const {
    return get(checked_, held(c), false);
}
void MemoryForm::writeChecked(const ControlInfo& c, bool v) {
    checked_[std::string{held(c)}] = v;
}

std::string MemoryForm::readText(const ControlInfo& c) const {
    // Computed from the spinner on each read: with udVCTimer at 5 this edit reads "5", whatever
    // text_ holds.
    if (c == controls::edVCTimer)
        return std::to_string(position(controls::udVCTimer));
    return get(text_, held(c), std::string{});
}

void MemoryForm::writeText(const ControlInfo& c, std::string_view v) {
    const std::string key{held(c)};
    text_[key] = std::string{v};
    // Old offsets could lie past the end of the new text, where the substr in readSelection would
    // throw.
    selection_.erase(key);
}

std::vector<std::string> MemoryForm::readItems(const ControlInfo& c) const {
    return get(items_, held(c), std::vector<std::string>{});
}

void MemoryForm::writeItems(const ControlInfo& c, const std::vector<std::string>& items) {
    const std::string key{held(c)};
    items_[key] = items;
    // New items start unselected, even when the same list is written again.
    index_[key] = -1;
}

void MemoryForm::appendItem(const ControlInfo& c, std::string_view item) {
    items_[std::string{held(c)}].emplace_back(item);
}

void MemoryForm::eraseItem(const ControlInfo& c, int index) {
    const std::string key{held(c)};
    auto& list = items_[key];
    // A bad index removes nothing; the iterator arithmetic below is defined only inside the list.
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + index);
    int& selected = index_[key];
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

int MemoryForm::readItemIndex(const ControlInfo& c) const {
    return get(index_, held(c), -1);
}

void MemoryForm::writeItemIndex(const ControlInfo& c, int index) {
    // An index outside the list is stored as -1: with 3 items, 2 is kept and 3 becomes -1.
    const int count = static_cast<int>(readItems(c).size());
    index_[std::string{held(c)}] = (index >= 0 && index < count) ? index : -1;
}

int MemoryForm::readPosition(const ControlInfo& c) const {
    return get(position_, held(c), 0);
}
void MemoryForm::writePosition(const ControlInfo& c, int v) {
    position_[std::string{held(c)}] = v;
}

bool MemoryForm::readEnabled(const ControlInfo& c) const {
    return get(enabled_, held(c), true);
}
void MemoryForm::writeEnabled(const ControlInfo& c, bool v) {
    enabled_[std::string{held(c)}] = v;
}

void MemoryForm::select(Control<Area> c, size_t start, size_t length) {
    const size_t size = text(c).size();
    // Start is clamped first so that size - start cannot wrap. In five characters, start 3 with
    // length 10 stores {3, 2}, and start 9 stores {5, 0}, a caret at the end.
    start = std::min(start, size);
    selection_[std::string{c.name}] = {start, std::min(length, size - start)};
}

std::string MemoryForm::readSelection(const ControlInfo& c) const {
    const auto sel = get(selection_, held(c), std::pair<size_t, size_t>{0, 0});
    return readText(c).substr(sel.first, sel.second);
}

void MemoryForm::writeSelection(const ControlInfo& c, std::string_view replacement) {
    const std::string key{held(c)};
    // With no stored selection the text goes in at the end. Replacing {1, 1} of "abc" with "XY"
    // gives "aXYc" and leaves the caret at 3.
    const auto sel = get(selection_, key, std::pair<size_t, size_t>{readText(c).size(), 0});
    std::string& value = text_[key];
    value.replace(sel.first, sel.second, replacement);
    selection_[key] = {sel.first + replacement.size(), 0};
}

}  // namespace vesk::core
