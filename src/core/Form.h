#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vesk::core {

// The main window as the core sees it: its controls, keyed by their names.
// The window is the data model; every operation reads and writes it through
// this interface. Setting a control's state never runs a handler: where the
// window would react to a change, the operation calls that handler itself.
class Form {
public:
    virtual ~Form() = default;

    // Check boxes, and toggles (checked = down).
    virtual bool checked(std::string_view control) const = 0;
    virtual void setChecked(std::string_view control, bool value) = 0;

    // Edits and text areas.
    virtual std::string text(std::string_view control) const = 0;
    virtual void setText(std::string_view control, std::string_view value) = 0;

    // Lists: items in order, and the selected index (-1 for none).
    virtual std::vector<std::string> items(std::string_view control) const = 0;
    virtual void setItems(std::string_view control, const std::vector<std::string>& items) = 0;
    virtual void addItem(std::string_view control, std::string_view item) = 0;
    virtual void removeItem(std::string_view control, int index) = 0;
    virtual int itemIndex(std::string_view control) const = 0;
    virtual void setItemIndex(std::string_view control, int index) = 0;

    // The spinner's position.
    virtual int position(std::string_view control) const = 0;
    virtual void setPosition(std::string_view control, int value) = 0;

    virtual bool enabled(std::string_view control) const = 0;
    virtual void setEnabled(std::string_view control, bool value) = 0;

    // A text area's selection: its text, and replacing it (inserting at the
    // caret when nothing is selected).
    virtual std::string selectedText(std::string_view control) const = 0;
    virtual void replaceSelection(std::string_view control, std::string_view text) = 0;
};

}  // namespace vesk::core
