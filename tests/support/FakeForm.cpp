/*
 * Keeps control state in maps keyed by control name, one map per property. Reads fall back to a
 * default until something is written. The item index belongs to an item list and the selection to
 * a text, so replacing the items or the text also resets what was kept for them.
 */
#include "FakeForm.h"

#include <algorithm>
#include <stdexcept>

namespace vesk::test {

FakeForm FakeForm::withNewWindowDefaults() {
    FakeForm form;
    for (const core::ControlInfo& c : controls::kAll) {
        switch (c.kind()) {
            case core::ControlKind::Check:
            case core::ControlKind::Toggle:
                form.checked_[std::string{c.name()}] = c.newWindowChecked();
                break;
            case core::ControlKind::Edit:
            case core::ControlKind::Area:
                if (c != controls::edVCTimer)  // shows the spinner's position
                    form.text_[std::string{c.name()}] = std::string{c.newWindowText()};
                break;
            case core::ControlKind::Spinner:
                form.position_[std::string{c.name()}] = c.newWindowPosition();
                break;
            // These get no entry, so a list starts with no items and index -1.
            case core::ControlKind::List:
            case core::ControlKind::Button:
                break;
        }
    }
    return form;
}

// Looks the control up in the catalogue by name, then compares kinds, and gives back the name as
// the map key. Writers call it while building the key, so an unknown control throws before an
// entry is made.
std::string_view FakeForm::held(const core::ControlInfo& c) {
    const core::ControlInfo* entry = controls::find(c.name());
    if (entry == nullptr)
        throw std::logic_error("The form has no control " + std::string{c.name()});
    if (entry->kind() != c.kind())
        throw std::logic_error("Control " + std::string{c.name()} + " is of another kind");
    return c.name();
}

bool FakeForm::readChecked(const core::ControlInfo& c) const {
    return get(checked_, held(c), false);
}
void FakeForm::writeChecked(const core::ControlInfo& c, bool v) {
    checked_[std::string{held(c)}] = v;
}

std::string FakeForm::readText(const core::ControlInfo& c) const {
    // The text is made from the spinner's position on each read, so position 5 reads as "5".
    if (c == controls::edVCTimer)
        return std::to_string(position(controls::udVCTimer));
    return get(text_, held(c), std::string{});
}

void FakeForm::writeText(const core::ControlInfo& c, std::string_view v) {
    const std::string key{held(c)};
    text_[key] = std::string{v};
    // Offsets kept from the old text could lie past the end of the new one, where substr() and
    // replace() throw.
    selection_.erase(key);
}

std::vector<std::string> FakeForm::readItems(const core::ControlInfo& c) const {
    return get(items_, held(c), std::vector<std::string>{});
}

void FakeForm::writeItems(const core::ControlInfo& c, const std::vector<std::string>& items) {
    const std::string key{held(c)};
    items_[key] = items;
    index_[key] = -1;
}

void FakeForm::appendItem(const core::ControlInfo& c, std::string_view item) {
    items_[std::string{held(c)}].emplace_back(item);
}

void FakeForm::eraseItem(const core::ControlInfo& c, int index) {
    const std::string key{held(c)};
    auto& list = items_[key];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + index);
    // With entry 3 selected, erasing 1 moves the index to 2, so the same item stays selected;
    // erasing 3 itself leaves -1.
    int& selected = index_[key];
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

int FakeForm::readItemIndex(const core::ControlInfo& c) const {
    return get(index_, held(c), -1);
}

void FakeForm::writeItemIndex(const core::ControlInfo& c, int index) {
    // The range is checked against the items held now, so they must be written before the index.
    const int count = static_cast<int>(readItems(c).size());
    index_[std::string{held(c)}] = (index >= 0 && index < count) ? index : -1;
}

int FakeForm::readPosition(const core::ControlInfo& c) const {
    return get(position_, held(c), 0);
}
void FakeForm::writePosition(const core::ControlInfo& c, int v) {
    position_[std::string{held(c)}] = v;
}

bool FakeForm::readEnabled(const core::ControlInfo& c) const {
    return get(enabled_, held(c), true);
}
void FakeForm::writeEnabled(const core::ControlInfo& c, bool v) {
    enabled_[std::string{held(c)}] = v;
}

void FakeForm::select(core::Control<core::Area> c, size_t start, size_t length) {
    const size_t size = text(c).size();
    // Clamping start first keeps size - start from wrapping below zero. In a text of 10, start 8
    // with length 5 becomes {8, 2}.
    start = std::min(start, size);
    selection_[std::string{c.name}] = {start, std::min(length, size - start)};
}

std::string FakeForm::readSelection(const core::ControlInfo& c) const {
    const auto sel = get(selection_, held(c), std::pair<size_t, size_t>{0, 0});
    return readText(c).substr(sel.first, sel.second);
}

void FakeForm::writeSelection(const core::ControlInfo& c, std::string_view replacement) {
    const std::string key{held(c)};
    // With no selection kept, the replacement goes in at the end. With {2, 3} selected in
    // "abcdef", writing "X" gives "abXf" and leaves an empty selection at 3.
    const auto sel = get(selection_, key, std::pair<size_t, size_t>{readText(c).size(), 0});
    std::string& value = text_[key];
    value.replace(sel.first, sel.second, replacement);
    selection_[key] = {sel.first + replacement.size(), 0};
}

}  // namespace vesk::test
