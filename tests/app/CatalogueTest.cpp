// The control catalogue against the real window, both ways: each entry is a
// widget of its name and kind in its new-window state, and each data widget
// of the window is an entry.
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>

#include "MainWindowFixture.h"

namespace vesk::test {
namespace {

// The kind of control a widget is, or nullopt for a widget that holds no data
// (labels, groups, panels, pages).
std::optional<core::ControlKind> kindOf(const QWidget* w) {
    if (qobject_cast<const QSpinBox*>(w))
        return core::ControlKind::Spinner;
    if (qobject_cast<const QLineEdit*>(w))
        return core::ControlKind::Edit;
    if (qobject_cast<const QCheckBox*>(w))
        return core::ControlKind::Check;
    if (const auto* button = qobject_cast<const QToolButton*>(w))
        return button->isCheckable() ? core::ControlKind::Toggle : core::ControlKind::Button;
    if (qobject_cast<const QListWidget*>(w))
        return core::ControlKind::List;
    if (qobject_cast<const QPlainTextEdit*>(w))
        return core::ControlKind::Area;
    return std::nullopt;
}

class Catalogue : public MainWindowFixture {};

TEST_F(Catalogue, EveryEntryIsAWidgetOfItsKindInItsNewWindowState) {
    auto& w = window();
    for (const core::ControlInfo& c : controls::kAll) {
        SCOPED_TRACE(std::string{c.name()});
        QWidget* widget = w.control(c);
        ASSERT_NE(widget, nullptr);
        EXPECT_EQ(widget->objectName().toStdString(), c.name());
        EXPECT_EQ(w.findChild<QWidget*>(widget->objectName()), widget);
        EXPECT_EQ(kindOf(widget), c.kind());
        EXPECT_TRUE(w.enabled(c));
        switch (c.kind()) {
            case core::ControlKind::Check:
            case core::ControlKind::Toggle:
                EXPECT_EQ(w.checked(core::SwitchControl{c}), c.newWindowChecked());
                break;
            case core::ControlKind::Edit:
            case core::ControlKind::Area:
                EXPECT_EQ(w.text(core::TextControl{c}), c.newWindowText());
                break;
            case core::ControlKind::Spinner: {
                auto* spin = qobject_cast<QSpinBox*>(widget);
                ASSERT_NE(spin, nullptr);
                EXPECT_EQ(spin->value(), c.newWindowPosition());
                EXPECT_EQ(spin->minimum(), c.minimum());
                EXPECT_EQ(spin->maximum(), c.maximum());
                break;
            }
            case core::ControlKind::List:
                EXPECT_EQ(qobject_cast<QListWidget*>(widget)->count(), 0);
                break;
            case core::ControlKind::Button:
                break;
        }
    }
}

TEST_F(Catalogue, EveryDataWidgetOfTheWindowIsAnEntryOfItsKind) {
    int seen = 0;
    for (const QWidget* widget : window().findChildren<QWidget*>()) {
        const auto kind = kindOf(widget);
        if (!kind || *kind == core::ControlKind::Button)
            continue;  // the page tabs' own scroll buttons have no catalogue name
        const std::string name = widget->objectName().toStdString();
        SCOPED_TRACE(name);
        const core::ControlInfo* entry = controls::find(name);
        ASSERT_NE(entry, nullptr) << "a data widget outside the catalogue";
        EXPECT_EQ(entry->kind(), *kind);
        EXPECT_EQ(window().control(*entry), widget);
        ++seen;
    }
    int data = 0;
    for (const core::ControlInfo& c : controls::kAll)
        data += c.kind() == core::ControlKind::Button ? 0 : 1;
    EXPECT_EQ(seen, data);
}

}  // namespace
}  // namespace vesk::test
