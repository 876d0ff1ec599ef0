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

#if defined(__SANITIZE_THREAD__)
// Under ThreadSanitizer: Qt is not built with it, so the thread pool of its raster painter and
// its wait conditions look racy from outside; the program's own threads never call into Qt.
// A race is a failure at once.
extern "C" const char* __tsan_default_suppressions()
{
    return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:libQt6Widgets.so\n";
}
extern "C" const char* __tsan_default_options()
{
    return "halt_on_error=1:second_deadlock_stack=1";
}
#endif

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: leaks fail a test, except those inside the system libraries that Qt
// loads (the same list as tests/support/lsan.supp). These are built in because a test's
// environment cannot carry several variables through the discovered tests' properties.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=1";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libglib-2.0\nleak:libgobject-2.0\nleak:libdbus-1\n";
}
extern "C" const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
#endif

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformStateReset);
    return RUN_ALL_TESTS();
}
