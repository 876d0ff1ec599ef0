// vellumi --contact-sheet end to end: the program paints the sheet without a display,
// reports what it did, and refuses what it cannot do with its exit status.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "tests/support/external_picture.h"
#include "tests/support/scratch_dir.h"

namespace {

using external_picture::Quoted;
using external_picture::Shell;
using external_picture::ShellRun;

const std::string kProgram = std::string(VELLUMI_BINARY_DIR) + "/bin/vellumi-bin";
const std::string kPictures = std::string(VELLUMI_SOURCE_DIR) + "/tests/mosaic/data/sheet";
const std::string kReference = std::string(VELLUMI_SOURCE_DIR) + "/tests/mosaic/data/reference.bmp";

ShellRun ContactSheet(const std::string& arguments)
{
    return Shell(Quoted(kProgram) + " --contact-sheet " + arguments + " 2>/dev/null");
}

} // namespace

TEST(BatchContactSheet, WritesTheSheetAndSaysWhatItMade)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "start");
    const std::string arguments = Quoted(kPictures) + " " + Quoted(dir / "sheet.bmp") + " --columns 3 --start-dir " +
                                  Quoted(dir / "start");
    const ShellRun cold = ContactSheet(arguments);
    ASSERT_EQ(cold.status, 0) << cold.out;
    EXPECT_NE(
        cold.out.find("4 pictures in " + kPictures + ": 3 made, 0 from the cache, 1 not shrunk (too small), 0 failed"),
        std::string::npos)
        << cold.out;
    EXPECT_NE(cold.out.find("(292 x 176 pixels, 3 columns, 2 rows)"), std::string::npos) << cold.out;
    std::ifstream reference(kReference, std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(reference)), {});
    ASSERT_FALSE(expected.empty());
    EXPECT_TRUE(dir.Read("sheet.bmp") == expected) << "the sheet is the reference sheet, byte for byte";
    EXPECT_TRUE(std::filesystem::exists(dir / "start/TEMP"));

    const ShellRun warm = ContactSheet(arguments);
    ASSERT_EQ(warm.status, 0);
    EXPECT_NE(warm.out.find("0 made, 3 from the cache"), std::string::npos) << warm.out;
}

TEST(BatchContactSheet, ExitStatusForNoPicturesAndForWrongArguments)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "empty");
    dir.Write("empty/notes.txt", "text");
    EXPECT_EQ(ContactSheet(Quoted(dir / "empty") + " " + Quoted(dir / "out.bmp") + " --start-dir " + Quoted(dir.path()))
                  .status,
              1);
    EXPECT_FALSE(std::filesystem::exists(dir / "out.bmp"));
    const char* wrong[] = {
        "",                        // nothing
        "DIR",                     // no output
        "--columns 0 DIR out.bmp", // no columns
        "--box 80 DIR out.bmp",    // not WxH
        "DIR out.bmp extra",       // too many
        "--fast DIR out.bmp",      // unknown option
    };
    for (const char* arguments : wrong) {
        std::string line = arguments;
        const std::size_t at = line.find("DIR");
        if (at != std::string::npos)
            line.replace(at, 3, Quoted(kPictures));
        EXPECT_EQ(ContactSheet(line).status, 2) << arguments;
    }
    EXPECT_EQ(ContactSheet(Quoted(dir / "missing") + " out.bmp").status, 2) << "not a directory";
}

TEST(BatchContactSheet, AnExistingSheetStaysWhenTheWriteFailsPartWay)
{
    // The file size limit lets the thumbnails be cached but cuts the sheet off part-way
    // (the limit's signal ignored, so the write fails and the program goes on to report it).
    ScratchDir dir;
    std::filesystem::create_directories(dir / "start");
    dir.Write("sheet.bmp", "the sheet made yesterday");
    const ShellRun run = Shell("trap '' XFSZ; ulimit -f 64; " + Quoted(kProgram) + " --contact-sheet " +
                               Quoted(kPictures) + " " + Quoted(dir / "sheet.bmp") + " --columns 3 --start-dir " +
                               Quoted(dir / "start") + " 2>/dev/null");
    EXPECT_EQ(run.status, 1) << run.out;
    EXPECT_TRUE(dir.Read("sheet.bmp") == "the sheet made yesterday") << "the old sheet is intact";
    // Nothing of the failed write is left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"sheet.bmp", "start"}));
}
