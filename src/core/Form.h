#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/Controls.h"

namespace vesk::core {

// A check box or a toggle: a control that is on or off.
class SwitchControl {
public:
    constexpr SwitchControl(Control<Check> c) : info_{c} {}
    constexpr SwitchControl(Control<Toggle> c) : info_{c} {}
    // From an entry whose kind is known only at run time: throws
    // std::logic_error when it is not a switch.
    explicit SwitchControl(const ControlInfo& c) : info_{c} {
        if (c.kind() != ControlKind::Check && c.kind() != ControlKind::Toggle)
            throw std::logic_error("Control " + std::string{c.name()} + " is not a switch");
    }
    constexpr const ControlInfo& info() const { return info_; }

private:
    ControlInfo info_;
};

// An edit or a text area: a control that holds text.
class TextControl {
public:
    constexpr TextControl(Control<Edit> c) : info_{c} {}
    constexpr TextControl(Control<Area> c) : info_{c} {}
    explicit TextControl(const ControlInfo& c) : info_{c} {
        if (c.kind() != ControlKind::Edit && c.kind() != ControlKind::Area)
            throw std::logic_error("Control " + std::string{c.name()} + " holds no text");
    }
    constexpr const ControlInfo& info() const { return info_; }

private:
    ControlInfo info_;
};

// The main window as the core sees it: its controls, named by the catalogue.
// The window is the data model; every operation reads and writes it through
// this interface, and each call takes only the kinds of control it fits.
// Setting a control's state never runs a handler: where the window would
// react to a change, the operation calls that handler itself.
class Form {
public:
    virtual ~Form() = default;

    // Check boxes, and toggles (checked = down).
    bool checked(SwitchControl c) const { return readChecked(c.info()); }
    void setChecked(SwitchControl c, bool value) { writeChecked(c.info(), value); }

    // Edits and text areas.
    std::string text(TextControl c) const { return readText(c.info()); }
    void setText(TextControl c, std::string_view value) { writeText(c.info(), value); }

    // Lists: items in order, and the selected index (-1 for none).
    std::vector<std::string> items(Control<List> c) const { return readItems(c); }
    void setItems(Control<List> c, const std::vector<std::string>& items) { writeItems(c, items); }
    void addItem(Control<List> c, std::string_view item) { appendItem(c, item); }
    void removeItem(Control<List> c, int index) { eraseItem(c, index); }
    int itemIndex(Control<List> c) const { return readItemIndex(c); }
    void setItemIndex(Control<List> c, int index) { writeItemIndex(c, index); }

    // The spinner's position.
    int position(Control<Spinner> c) const { return readPosition(c); }
    void setPosition(Control<Spinner> c, int value) { writePosition(c, value); }

    // Any control.
    bool enabled(const ControlInfo& c) const { return readEnabled(c); }
    void setEnabled(const ControlInfo& c, bool value) { writeEnabled(c, value); }

    // A text area's selection: its text, and replacing it (inserting at the
    // caret when nothing is selected).
    std::string selectedText(Control<Area> c) const { return readSelection(c); }
    void replaceSelection(Control<Area> c, std::string_view text) { writeSelection(c, text); }

protected:
    // The window's side, keyed by the catalogue entry. Each is called only
    // with a control of the kinds its public call takes.
    virtual bool readChecked(const ControlInfo& c) const = 0;
    virtual void writeChecked(const ControlInfo& c, bool value) = 0;
    virtual std::string readText(const ControlInfo& c) const = 0;
    virtual void writeText(const ControlInfo& c, std::string_view value) = 0;
    virtual std::vector<std::string> readItems(const ControlInfo& c) const = 0;
    virtual void writeItems(const ControlInfo& c, const std::vector<std::string>& items) = 0;
    virtual void appendItem(const ControlInfo& c, std::string_view item) = 0;
    virtual void eraseItem(const ControlInfo& c, int index) = 0;
    virtual int readItemIndex(const ControlInfo& c) const = 0;
    virtual void writeItemIndex(const ControlInfo& c, int index) = 0;
    virtual int readPosition(const ControlInfo& c) const = 0;
    virtual void writePosition(const ControlInfo& c, int value) = 0;
    virtual bool readEnabled(const ControlInfo& c) const = 0;
    virtual void writeEnabled(const ControlInfo& c, bool value) = 0;
    virtual std::string readSelection(const ControlInfo& c) const = 0;
    virtual void writeSelection(const ControlInfo& c, std::string_view text) = 0;
};

}  // namespace vesk::core
