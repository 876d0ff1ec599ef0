#include "app/start_arguments.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

TEST(StartArguments, ADirectoryOpensWithEveryFileAndAnythingElseStandsAsItIs)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir / "Photos.old"); // a dot in a directory's name
    std::filesystem::create_directory(dir / "pics");
    dir.Write("pics/x.jpeg", "not looked at");
    struct Case {
        std::string argument;
        std::string pattern;
        std::string picture;
    };
    const Case kCases[] = {
        {dir / "pics", dir / "pics/*.*  ", ""},
        {dir / "pics/", dir / "pics/*.*  ", ""},
        {dir / "Photos.old", dir / "Photos.old/*.*  ", ""},
        {dir / "pics/*.GIF", dir / "pics/*.GIF", ""},
        {dir / "pics/?.jpeg", dir / "pics/?.jpeg", ""},
        // One existing file (what "Open with" passes): its directory, and the file shown.
        {dir / "pics/x.jpeg", dir / "pics/*.*  ", dir / "pics/x.jpeg"},
        // A name of nothing is a pattern that matches nothing.
        {dir / "gone", dir / "gone", ""},
        {"", "", ""},
    };
    for (const Case& c : kCases) {
        const StartRequest request = StartRequestFor(c.argument);
        EXPECT_EQ(request.pattern, c.pattern) << c.argument;
        EXPECT_EQ(request.picture, c.picture) << c.argument;
    }
}

TEST(StartArguments, ASlideShowOpensOverTheDirectoryOfItsFirstPicture)
{
    ScratchDir dir;
    std::filesystem::create_directory(dir / "shows");
    std::filesystem::create_directory(dir / "pics");
    dir.Write("shows/trip.dia", "2\r\n" + (dir / "pics/a.bmp") + "\r\n" + (dir / "b.bmp") + "\r\n");
    dir.Write("shows/EMPTY.DIA", "0\r\n");
    const StartRequest trip = StartRequestFor(dir / "shows/trip.dia");
    EXPECT_EQ(trip.diashow, dir / "shows/trip.dia");
    EXPECT_EQ(trip.pattern, dir / "pics/*.*  ");
    EXPECT_EQ(trip.picture, "") << "no picture opens at full size";
    // A show without pictures opens over its own directory; the extension in any case.
    const StartRequest empty = StartRequestFor(dir / "shows/EMPTY.DIA");
    EXPECT_EQ(empty.diashow, dir / "shows/EMPTY.DIA");
    EXPECT_EQ(empty.pattern, dir / "shows/*.*  ");
    // A missing .dia is a pattern like any other name of nothing.
    EXPECT_EQ(StartRequestFor(dir / "gone.dia").diashow, "");
}

} // namespace
