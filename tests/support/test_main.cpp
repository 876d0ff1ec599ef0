// Shared main of every test executable: the Qt application object on the offscreen
// platform, so that windows, painting and dialogs run headless, and a clean platform state
// after every test, so that tests pass in any order and repeated.
#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "platform/user/dialogs/dialog.h"
#include "tests/support/platform_state.h"

namespace {

class PlatformStateReset : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { ResetPlatformState(); }
};

// The desktop's per-user data and cache directories of the test run: deleted pictures go to
// a trash, and thumbnails to the shared thumbnail cache, below them, never into the user's.
class DesktopHome {
public:
    DesktopHome()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vellumi-home-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        root_ = pattern;
        ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
    }
    ~DesktopHome()
    {
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }
    DesktopHome(const DesktopHome&) = delete;
    DesktopHome& operator=(const DesktopHome&) = delete;

private:
    std::filesystem::path root_;
};

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const DesktopHome home;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    InstallDialogManager();
    ::testing::UnitTest::GetInstance()->listeners().Append(new PlatformStateReset);
    return RUN_ALL_TESTS();
}
