// The launcher starts the program in the user's state directory, with its argument made
// absolute first (the program's dry run says where it started and ends).
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tests/support/x_session.h"

namespace {

using x_session::Output;

const std::string kLauncher = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi";

} // namespace

TEST(Launcher, StartsInTheUsersStateDirectoryWithAnAbsoluteArgument)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures/holiday");
    const std::string output =
        Output("cd '" + dir.path() + "/pictures' && VELLUMI_DRY_RUN=1 XDG_STATE_HOME='" + dir.path() + "/data' '" + kLauncher +
               "' holiday 2>&1");
    const std::string data = std::filesystem::canonical(dir.path()).string() + "/data/vellumi";
    EXPECT_NE(output.find("start directory: " + data + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("argument:        " + dir.path() + "/pictures/holiday\n"), std::string::npos) << output;
    EXPECT_TRUE(std::filesystem::is_directory(data + "/TEMP"));
    // The picture folder stays as it was.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pictures"), {}), 1);
}

TEST(Launcher, FallsBackToTheHomeDirectory)
{
    ScratchDir dir;
    const std::string output =
        Output("cd / && unset XDG_STATE_HOME && VELLUMI_DRY_RUN=1 HOME='" + dir.path() + "' '" + kLauncher + "' /abs/path 2>&1");
    const std::string data = std::filesystem::canonical(dir.path()).string() + "/.local/state/vellumi";
    EXPECT_NE(output.find("start directory: " + data + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("argument:        /abs/path\n"), std::string::npos) << output;
}

TEST(Launcher, TakesADashNameForAPathAndOnlyTheToolsOptionsForTools)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "pictures");
    const std::string data = std::filesystem::canonical(dir.path()).string() + "/data/vellumi";
    // A picture whose name starts with a dash, given from inside its folder, is a path: the
    // program starts in the state directory, not in the picture folder.
    for (const std::string name : {"-rf.png", "--rf.png", "-h", "--exportx"}) {
        SCOPED_TRACE(name);
        const std::string output = Output("cd '" + dir.path() + "/pictures' && VELLUMI_DRY_RUN=1 XDG_STATE_HOME='" +
                                          dir.path() + "/data' '" + kLauncher + "' '" + name + "' 2>&1");
        EXPECT_NE(output.find("start directory: " + data + "\n"), std::string::npos) << output;
        EXPECT_NE(output.find("argument:        " + dir.path() + "/pictures/" + name + "\n"), std::string::npos)
            << output;
    }
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "pictures"), {}), 0);
    // The tools' own options still reach the tools.
    const std::string help =
        Output("cd '" + dir.path() + "/pictures' && XDG_STATE_HOME='" + dir.path() + "/data' '" + kLauncher + "' --help 2>&1");
    EXPECT_NE(help.find("usage: vellumi"), std::string::npos) << help;
}
