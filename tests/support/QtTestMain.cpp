// Runs the tests of Qt windows inside one QApplication, on the offscreen
// platform unless another one is asked for. The error box is recorded
// instead of shown, so that an unexpected error fails its case at once
// instead of waiting on a modal box until the test's time runs out.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "ErrorBoxes.h"

namespace vesk::test {
namespace {

std::vector<std::string>& recordedBoxes() {
    static std::vector<std::string> boxes;
    return boxes;
}

// Fails a case that leaves an error box on the record, naming its text.
class UnexpectedErrorBoxes : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& /*info*/) override { recordedBoxes().clear(); }
    void OnTestEnd(const ::testing::TestInfo& /*info*/) override {
        for (const std::string& text : takeErrorBoxes())
            ADD_FAILURE() << "Unexpected error box: " << text;
    }
};

}  // namespace

std::vector<std::string> takeErrorBoxes() {
    return std::exchange(recordedBoxes(), {});
}

}  // namespace vesk::test

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    vesk::app::setErrorBoxHandler(
        [](const std::string& text) { vesk::test::recordedBoxes().push_back(text); });
    // The end of a case reaches the listeners last to first, so this check
    // runs before the printer reports the case.
    ::testing::UnitTest::GetInstance()->listeners().Append(new vesk::test::UnexpectedErrorBoxes);
    return RUN_ALL_TESTS();
}
