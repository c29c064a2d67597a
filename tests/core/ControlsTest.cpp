// The control catalogue and the fake form built from it.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "FakeForm.h"
#include "core/Form.h"

namespace vesk::test {
namespace {

// Runs f and returns the message of the std::logic_error it throws.
template <class F>
std::string logicError(F f) {
    // Only std::logic_error is caught; an exception of another type passes through to the test
    // framework and fails the test there.
    try {
        f();
    } catch (const std::logic_error& e) {
        return e.what();
    }
    // Records the failure without leaving the function, which has to return a string. The empty
    // result then fails the caller's search for a name as well.
    ADD_FAILURE() << "no std::logic_error";
    return {};
}

TEST(Controls, FakeFormRejectsAControlItDoesNotHoldOrOfAnotherKind) {
    FakeForm form = FakeForm::withNewWindowDefaults();
    // These handles compile because the kind is part of the type and the name is just text. The
    // mismatch can only show when the form looks the name up.
    constexpr core::Control<core::Edit> stray{"edStray"};
    constexpr core::Control<core::Check> mapAsCheck{"edMAP"};
    constexpr core::Control<core::List> zhltAsList{"btnZHLT"};
    const struct {
        const char* what;
        // The calls capture form by reference and run later, in the loop, so form has to outlive
        // the table.
        std::function<void()> call;
        const char* name;
    } cases[] = {
        {"read an unknown edit", [&] { (void)form.text(stray); }, "edStray"},
        {"write an unknown edit", [&] { form.setText(stray, "x"); }, "edStray"},
        {"enable an unknown edit", [&] { form.setEnabled(stray, false); }, "edStray"},
        {"an edit read as a check box", [&] { (void)form.checked(mapAsCheck); }, "edMAP"},
        {"a check box read as a list", [&] { (void)form.items(zhltAsList); }, "btnZHLT"},
        {"a check box filled as a list", [&] { form.addItem(zhltAsList, "x"); }, "btnZHLT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The message has to name the control, so that a failure points to the wrong handle.
        EXPECT_NE(logicError(c.call).find(c.name), std::string::npos);
    }
    // Nothing was stored under the wrong names.
    EXPECT_EQ(form.text(controls::edMAP), "");
    EXPECT_TRUE(form.checked(controls::btnZHLT) == false);
}

TEST(Controls, AnEntryTakenAsAnotherKindAtRunTimeThrows) {
    // A ControlInfo carries its kind as a value, not in its type, so the conversion to a switch or
    // text handle can only be checked when it runs.
    const core::ControlInfo list = controls::listWAD;
    const core::ControlInfo spinner = controls::udVCTimer;
    EXPECT_NE(logicError([&] { core::SwitchControl{list}; }).find("listWAD"), std::string::npos);
    EXPECT_NE(logicError([&] { core::TextControl{spinner}; }).find("udVCTimer"), std::string::npos);
    // A toggle passes as a switch and an area as text: each handle accepts two kinds, as the loop
    // in the next test also relies on.
    const core::ControlInfo toggle = controls::btnQCSG;
    const core::ControlInfo area = controls::memoBAT;
    EXPECT_NO_THROW(core::SwitchControl{toggle});
    EXPECT_NO_THROW(core::TextControl{area});
}

TEST(Controls, FakeFormStartsInTheCataloguesNewWindowState) {
    const FakeForm blank;
    const FakeForm fresh = FakeForm::withNewWindowDefaults();
    // Counts the switches the catalogue sets as checked. The loop alone would still pass if the
    // form and the catalogue changed together; the fixed total below catches that.
    int down = 0;
    for (const core::ControlInfo& c : controls::kAll) {
        SCOPED_TRACE(std::string{c.name()});
        switch (c.kind()) {
            case core::ControlKind::Check:
            case core::ControlKind::Toggle:
                EXPECT_EQ(fresh.checked(core::SwitchControl{c}), c.newWindowChecked());
                EXPECT_FALSE(blank.checked(core::SwitchControl{c}));
                down += c.newWindowChecked() ? 1 : 0;
                break;
            case core::ControlKind::Edit:
            case core::ControlKind::Area:
                EXPECT_EQ(fresh.text(core::TextControl{c}), c.newWindowText());
                break;
            // Kinds with neither a checked state nor text are only tested for being enabled.
            default:
                EXPECT_TRUE(fresh.enabled(c));
                break;
        }
    }
    // The four tool toggles, RUN, AUTO, "Generate BAT File" and "Version Control ON".
    EXPECT_EQ(down, 8);
    EXPECT_EQ(fresh.position(controls::udVCTimer), 5);
    EXPECT_EQ(fresh.text(controls::edVCTimer), "5");
}

TEST(Controls, TheSpinnersDefaultLiesInItsRange) {
    constexpr auto spinner = controls::udVCTimer;
    EXPECT_EQ(spinner.minimum, 1);
    EXPECT_EQ(spinner.maximum, 60);
    EXPECT_GE(spinner.newWindow, spinner.minimum);
    EXPECT_LE(spinner.newWindow, spinner.maximum);
    // The spinner's own edit shows the same number.
    EXPECT_EQ(controls::edVCTimer.newWindow, std::to_string(spinner.newWindow));
    // Stops the test on a null result, because the next line dereferences what find returns.
    ASSERT_NE(controls::find("udVCTimer"), nullptr);
    EXPECT_EQ(controls::find("udVCTimer")->newWindowValue(), "5");
    EXPECT_EQ(controls::find("udVCTimr"), nullptr);
}

}  // namespace
}  // namespace vesk::test
