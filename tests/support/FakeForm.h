#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Form.h"

namespace vesk::test {

// The main window in memory. Unknown controls read as unchecked, empty,
// enabled, with nothing selected.
class FakeForm : public core::Form {
public:
    // A form with the new window's defaults: the tool toggles, AUTO and the
    // hidden RUN toggle down, "Generate BAT File" and "Version Control ON"
    // checked, the minutes at 5.
    static FakeForm withNewWindowDefaults();

    bool checked(std::string_view control) const override;
    void setChecked(std::string_view control, bool value) override;
    std::string text(std::string_view control) const override;
    void setText(std::string_view control, std::string_view value) override;
    std::vector<std::string> items(std::string_view control) const override;
    void setItems(std::string_view control, const std::vector<std::string>& items) override;
    void addItem(std::string_view control, std::string_view item) override;
    void removeItem(std::string_view control, int index) override;
    int itemIndex(std::string_view control) const override;
    void setItemIndex(std::string_view control, int index) override;
    int position(std::string_view control) const override;
    void setPosition(std::string_view control, int value) override;
    bool enabled(std::string_view control) const override;
    void setEnabled(std::string_view control, bool value) override;
    std::string selectedText(std::string_view control) const override;
    void replaceSelection(std::string_view control, std::string_view text) override;

    // Selects length characters from start in a text area (length 0: caret).
    void select(std::string_view control, size_t start, size_t length);

private:
    template <class T>
    static T get(const std::map<std::string, T, std::less<>>& m, std::string_view key, T fallback) {
        const auto it = m.find(key);
        return it == m.end() ? fallback : it->second;
    }

    std::map<std::string, bool, std::less<>> checked_;
    std::map<std::string, std::string, std::less<>> text_;
    std::map<std::string, std::vector<std::string>, std::less<>> items_;
    std::map<std::string, int, std::less<>> index_;
    std::map<std::string, int, std::less<>> position_;
    std::map<std::string, bool, std::less<>> enabled_;
    std::map<std::string, std::pair<size_t, size_t>, std::less<>> selection_;
};

}  // namespace vesk::test
