// Shared main of every test executable: the Qt application object on the offscreen
// platform, so that windows, painting and dialogs run headless, and a clean platform state
// after every test, so that tests pass in any order and repeated.
#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "tests/support/platform_state.h"

namespace {

class PlatformStateReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ResetPlatformState(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformStateReset);
    return RUN_ALL_TESTS();
}
