#include "FakeForm.h"

#include <algorithm>

namespace vesk::test {

FakeForm FakeForm::withNewWindowDefaults() {
    FakeForm form;
    for (const char* name : {"btnQCSG", "btnQBSP2", "btnVIS", "btnQRAD", "btnRUN", "btnVCAuto",
                             "btnGenBAT", "btnVC"}) {
        form.setChecked(name, true);
    }
    form.setPosition("udVCTimer", 5);
    return form;
}

bool FakeForm::checked(std::string_view c) const {
    return get(checked_, c, false);
}
void FakeForm::setChecked(std::string_view c, bool v) {
    checked_[std::string{c}] = v;
}

std::string FakeForm::text(std::string_view c) const {
    if (c == "edVCTimer")
        return std::to_string(position("udVCTimer"));
    return get(text_, c, std::string{});
}

void FakeForm::setText(std::string_view c, std::string_view v) {
    text_[std::string{c}] = std::string{v};
    selection_.erase(std::string{c});
}

std::vector<std::string> FakeForm::items(std::string_view c) const {
    return get(items_, c, std::vector<std::string>{});
}

void FakeForm::setItems(std::string_view c, const std::vector<std::string>& items) {
    items_[std::string{c}] = items;
    index_[std::string{c}] = -1;
}

void FakeForm::addItem(std::string_view c, std::string_view item) {
    items_[std::string{c}].emplace_back(item);
}

void FakeForm::removeItem(std::string_view c, int index) {
    auto& list = items_[std::string{c}];
    if (index < 0 || index >= static_cast<int>(list.size()))
        return;
    list.erase(list.begin() + index);
    int& selected = index_[std::string{c}];
    if (selected == index)
        selected = -1;
    else if (selected > index)
        --selected;
}

int FakeForm::itemIndex(std::string_view c) const {
    return get(index_, c, -1);
}

void FakeForm::setItemIndex(std::string_view c, int index) {
    const int count = static_cast<int>(items(c).size());
    index_[std::string{c}] = (index >= 0 && index < count) ? index : -1;
}

int FakeForm::position(std::string_view c) const {
    return get(position_, c, 0);
}
void FakeForm::setPosition(std::string_view c, int v) {
    position_[std::string{c}] = v;
}

bool FakeForm::enabled(std::string_view c) const {
    return get(enabled_, c, true);
}
void FakeForm::setEnabled(std::string_view c, bool v) {
    enabled_[std::string{c}] = v;
}

void FakeForm::select(std::string_view c, size_t start, size_t length) {
    const size_t size = text(c).size();
    start = std::min(start, size);
    selection_[std::string{c}] = {start, std::min(length, size - start)};
}

std::string FakeForm::selectedText(std::string_view c) const {
    const auto sel = get(selection_, c, std::pair<size_t, size_t>{0, 0});
    return text(c).substr(sel.first, sel.second);
}

void FakeForm::replaceSelection(std::string_view c, std::string_view replacement) {
    const std::string key{c};
    const auto sel = get(selection_, c, std::pair<size_t, size_t>{text(c).size(), 0});
    std::string& value = text_[key];
    value.replace(sel.first, sel.second, replacement);
    selection_[key] = {sel.first + replacement.size(), 0};
}

}  // namespace vesk::test
