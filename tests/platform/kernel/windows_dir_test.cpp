#include "platform/kernel/windows_dir.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Sets or clears an environment variable for one test and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(WindowsDirectory, ComesFromTheEnvironmentWhenSet)
{
    ScopedEnv env("VELLUMI_WINDIR", "/srv/vellumi-data/");
    EXPECT_EQ(GetWindowsDirectory(), "/srv/vellumi-data");
}

TEST(WindowsDirectory, OtherwiseIsTheShareDirectoryBesideTheExecutablesFolder)
{
    ScopedEnv env("VELLUMI_WINDIR", nullptr);
    // The test executable lives in <build>/tests, so its data directory is the one the build
    // creates for the program in <build>/bin.
    const auto expected = std::filesystem::path(VELLUMI_BINARY_DIR) / "share" / "vellumi";
    EXPECT_EQ(std::filesystem::path(GetWindowsDirectory()), expected.lexically_normal());
    EXPECT_TRUE(std::filesystem::is_directory(GetWindowsDirectory()));
    ScopedEnv empty("VELLUMI_WINDIR", "");
    EXPECT_EQ(std::filesystem::path(GetWindowsDirectory()), expected.lexically_normal());
}
