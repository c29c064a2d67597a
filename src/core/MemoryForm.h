#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Form.h"

namespace vesk::core {

// The main window in memory, for the command line and the tests. It holds the controls of the
// catalogue, each unchecked, empty, enabled, with nothing selected; a control it does not hold, or
// asked for as another kind, throws std::logic_error.
class MemoryForm : public Form {
public:
    // A form in the state of a new window, as the catalogue gives it.
    static MemoryForm withNewWindowDefaults();

    // Selects length characters from start in a text area (length 0: caret).
    void select(Control<Area> control, size_t start, size_t length);

protected:
    bool readChecked(const ControlInfo& control) const override;
    void writeChecked(const ControlInfo& control, bool value) override;
    std::string readText(const ControlInfo& control) const override;
    void writeText(const ControlInfo& control, std::string_view value) override;
    std::vector<std::string> readItems(const ControlInfo& control) const override;
    void writeItems(const ControlInfo& control, const std::vector<std::string>& items) override;
    void appendItem(const ControlInfo& control, std::string_view item) override;
    void eraseItem(const ControlInfo& control, int index) override;
    int readItemIndex(const ControlInfo& control) const override;
    void writeItemIndex(const ControlInfo& control, int index) override;
    int readPosition(const ControlInfo& control) const override;
    void writePosition(const ControlInfo& control, int value) override;
    bool readEnabled(const ControlInfo& control) const override;
    void writeEnabled(const ControlInfo& control, bool value) override;
    std::string readSelection(const ControlInfo& control) const override;
    void writeSelection(const ControlInfo& control, std::string_view replacement) override;

private:
    // The control's name, once it is known to be one the form holds.
    static std::string_view held(const ControlInfo& control);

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

}  // namespace vesk::core
