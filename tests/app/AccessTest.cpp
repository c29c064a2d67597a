// The window for keyboard users and assistive technology, and how disabled
// controls look.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "IniReference.h"
#include "MainWindowFixture.h"
#include "platform/IniFile.h"

namespace vesk::test {
namespace {

// Sends both halves of a key stroke, because a button acts on Space only when the key is released.
// sendEvent delivers before it returns, so callers can check the effect at once.
void pressKey(QWidget* target, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

enum class Via { Mouse, Space, AccessibleToggle };

// A failed ASSERT leaves only this function; the caller goes on, and its check that the button
// changed fails as well.
void change(QAbstractButton* button, Via via) {
    switch (via) {
        case Via::Mouse:
            button->click();
            break;
        case Via::Space:
            pressKey(button, Qt::Key_Space, " ");
            break;
        case Via::AccessibleToggle: {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(button);
            ASSERT_NE(iface, nullptr);
            ASSERT_NE(iface->actionInterface(), nullptr);
            // doAction returns nothing, so the offered actions are checked first to tell a missing
            // action from one without effect.
            ASSERT_TRUE(iface->actionInterface()->actionNames().contains(
                QAccessibleActionInterface::toggleAction()));
            iface->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            break;
        }
    }
}

class Access : public MainWindowFixture {};

// Runs three switches in three ways, nine rounds in all, each in a new window without a state
// file. A way that flips the button but bypasses its handler fails on the after check.
TEST_F(Access, EveryWayOfSwitchingRunsTheSwitchsOperation) {
    const struct {
        core::SwitchControl control;
        std::function<bool(app::TformMain&)> before, after;  // the operation's effect
    } switches[] = {
        {controls::btnVC,
         [](app::TformMain& w) {
             return w.timerVC().isActive() && w.enabled(controls::btnVCUpdate);
         },
         [](app::TformMain& w) {
             return !w.timerVC().isActive() && !w.enabled(controls::btnVCUpdate);
         }},
        {controls::btnVCAuto, [](app::TformMain& w) { return w.timerVC().isActive(); },
         [](app::TformMain& w) { return !w.timerVC().isActive(); }},
        // Switching saves the state file and loads the tool names of the set.
        {controls::btnZHLT,
         [this](app::TformMain&) {
             // Anything but "1" counts as off, so a missing entry passes too.
             return platform::ini::findValue(programDir.read("vesk.ini"), "buttons", "ZHLT") != "1";
         },
         [this](app::TformMain&) {
             return platform::ini::findValue(programDir.read("vesk.ini"), "buttons", "ZHLT") == "1";
         }},
    };
    for (const Via via : {Via::Mouse, Via::Space, Via::AccessibleToggle}) {
        for (const auto& s : switches) {
            SCOPED_TRACE(testing::Message() << s.control.info() << " via " << int(via));
            // The old window is closed before the file is removed, and the new one opened last, so
            // that no round starts from the state the previous one saved.
            closeWindow();
            std::filesystem::remove(programDir / "vesk.ini");
            auto& w = window();
            auto* button = control<QAbstractButton>(s.control.info());
            ASSERT_TRUE(s.before(w));
            // The starting state is read, not assumed: the version switches begin on, while ZHLT
            // begins off.
            const bool was = button->isChecked();
            change(button, via);
            EXPECT_NE(button->isChecked(), was);
            EXPECT_TRUE(s.after(w));
        }
    }
}

// The counterpart of the test above: setChecked changes the button alone. The timer therefore
// still runs with AUTO off, and UPDATE stays enabled with version control off.
TEST_F(Access, SettingASwitchFromTheCoreRunsNoOperation) {
    auto& w = window();
    w.setChecked(controls::btnVCAuto, false);
    EXPECT_TRUE(w.timerVC().isActive());
    w.setChecked(controls::btnVC, false);
    EXPECT_TRUE(w.enabled(controls::btnVCUpdate));
    w.setChecked(controls::btnZHLT, true);
    // The file may not exist at all, which is also a pass, so it is read only when present.
    EXPECT_FALSE(programDir.exists("vesk.ini") &&
                 platform::ini::findValue(programDir.read("vesk.ini"), "buttons", "ZHLT") == "1");
}

TEST_F(Access, TheKeyboardReachesAndSwitchesAutoWhileAClickLeavesTheFocus) {
    auto& w = window();
    w.show();
    // focusWidget reports a widget only while its window is active.
    QApplication::setActiveWindow(&w);
    auto* map = w.control(controls::edMAP);
    map->setFocus(Qt::OtherFocusReason);
    control<QAbstractButton>(controls::btnQCSG)->click();
    // Focus still in edMAP also fixes the place from which the Tab presses below set out.
    EXPECT_EQ(QApplication::focusWidget(), map);

    QWidget* autoUpdate = w.control(controls::btnVCAuto);
    // Each Tab goes to whichever widget has the focus by then. The limit of 40 ends the loop when
    // AUTO is not in the tab order, and the assertion after it reports that.
    for (int i = 0; i < 40 && QApplication::focusWidget() != autoUpdate; ++i)
        pressKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), autoUpdate);
    pressKey(autoUpdate, Qt::Key_Space, " ");
    // AUTO starts on, so one Space turns it off and must stop the timer with it.
    EXPECT_FALSE(w.checked(controls::btnVCAuto));
    EXPECT_FALSE(w.timerVC().isActive());
}

TEST_F(Access, EveryGroupIsAnnouncedByItsCaption) {
    const auto groups = window().findChildren<QGroupBox*>();
    // With no groups found the loop would pass without checking anything.
    ASSERT_FALSE(groups.isEmpty());
    for (QGroupBox* group : groups) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(group);
        ASSERT_NE(iface, nullptr);
        EXPECT_EQ(iface->text(QAccessible::Name), group->title())
            << group->objectName().toStdString();
    }
    // The blanks around the caption are part of the title and are expected in the announced name
    // as well.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window().control("gbWADFiles"))
                  ->text(QAccessible::Name),
              " WAD Files ");
}

// Pixels of the control's picture that are clearly red.
int redPixels(QWidget* w) {
    // grab renders the widget into a picture, so the count rests on what is painted and not on
    // palette values.
    const QImage image = w->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The comparison adds 0 or 1. A pixel of (200, 40, 40) counts; a grey of (160, 160,
            // 160) does not, as its green and blue are too high.
            count += c.red() > 150 && c.green() < 100 && c.blue() < 100;
        }
    }
    return count;
}

// Checks the same rule twice: first in the palettes of all coloured controls, then in the painted
// pixels of two red buttons.
TEST_F(Access, DisabledControlsLoseTheirCaptionColours) {
    auto& w = window();
    // Every control with a caption colour of its own.
    QList<QWidget*> coloured;
    for (QWidget* c : w.findChildren<QWidget*>()) {
        // Qt sets this attribute on a widget that was given a palette of its own.
        if (c->testAttribute(Qt::WA_SetPalette))
            coloured << c;
    }
    // These known controls prove that the search found the coloured ones, so the loop below cannot
    // pass on an empty list.
    for (const WidgetName name :
         std::initializer_list<WidgetName>{controls::btnVCDelete, controls::btnVCClear,
                                           controls::btnVCUpdate, controls::btnQCSG, "Label20"})
        ASSERT_TRUE(coloured.contains(w.control(name.name))) << name;

    for (QWidget* c : coloured) {
        // The application's palette for this kind of widget is the measure; only the Disabled
        // group is compared, so the enabled colours may differ.
        const QPalette standard = QApplication::palette(c);
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            EXPECT_EQ(c->palette().color(QPalette::Disabled, role),
                      standard.color(QPalette::Disabled, role))
                << c->objectName().toStdString();
        }
    }

    w.show();
    auto* remove = w.control(controls::btnVCDelete);
    auto* clear = w.control(controls::btnVCClear);
    // Red has to be seen while the buttons are enabled, or the zero counts after disabling would
    // prove nothing.
    EXPECT_GT(redPixels(remove), 0);
    EXPECT_GT(redPixels(clear), 0);
    control<QCheckBox>(controls::btnVC)->click();  // off: the version controls are disabled
    ASSERT_FALSE(remove->isEnabled());
    EXPECT_EQ(redPixels(remove), 0);
    EXPECT_EQ(redPixels(clear), 0);
}

}  // namespace
}  // namespace vesk::test
