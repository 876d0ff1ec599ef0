/*
 * Writes small GIF files built in memory to disk, loads each through CGif2Bmp and compares its
 * size, depth, colour table and pixels with what went in. Pattern makes the colour indices and the
 * tests recompute the same formula, so no reference pictures are needed. LoadGif ties the two
 * halves together: loading happens in the constructor, and valid can be read as soon as it
 * returns. Files that cannot be decoded must end with valid 0, no bitmap and no message box.
 */
#include "picture/gif_picture.h"

#include <gtest/gtest.h>

#include "platform/user/dialogs/message_box.h"
#include "tests/picture/gif_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"

namespace {

using testing_gif::GifRecipe;
using testing_gif::MakeGif;
using testing_picture::GetPixel;
using testing_picture::TableColour;

std::unique_ptr<CGif2Bmp> LoadGif(const std::vector<std::uint8_t>& bytes)
{
    const std::string path = testing_jpeg::TempPath("picture.gif");
    WriteWholeFile(path, bytes);
    return std::make_unique<CGif2Bmp>(nullptr, nullptr, path.c_str(), SRCCOPY);
}

// Indices run along a row and each row starts 3 further on, so a skewed or swapped neighbouring
// row shows up as wrong pixels. With 4 colours row 0 begins 0, 1, 2, 3 and row 1 begins 3, 0, 1,
// 2. colours may be at most 256, or the values no longer fit a byte.
std::vector<std::uint8_t> Pattern(int width, int height, int colours)
{
    std::vector<std::uint8_t> p;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            p.push_back(static_cast<std::uint8_t>((x + 3 * y) % colours));
    return p;
}

TEST(GifPicture, DepthAndTableFollowTheTableInUse)
{
    // Zero bits mean that the file has no such table; local tells which of the two the picture
    // must use.
    struct Case {
        int globalBits;
        int localBits;
        int depth;
        bool local;
    };
    // The depth is the next one a DIB offers: 1 bit stays 1, 2 to 4 bits become 4, 5 to 8 become
    // 8. In {8, 3} the local table of 8 entries wins over the global one of 256, so the depth is 4
    // and not 8.
    constexpr Case kCases[] = {{1, 0, 1, false}, {2, 0, 4, false}, {3, 0, 4, false}, {4, 0, 4, false},
                               {5, 0, 8, false}, {8, 0, 8, false}, {8, 3, 4, true},  {0, 6, 8, true}};
    for (const auto& c : kCases) {
        // The table in use also limits the pixels: with 3 bits the pattern holds only 0 to 7.
        const int bits = c.local ? c.localBits : c.globalBits;
        // The 3-bit case is a GIF 87a file.
        GifRecipe filePattern{.signature = c.globalBits == 3 ? "GIF87a" : "GIF89a",
                              .globalBits = c.globalBits,
                              .localBits = c.localBits,
                              .pixels = Pattern(16, 8, 1 << bits)};
        const auto gif = LoadGif(MakeGif(filePattern));
        ASSERT_EQ(gif->valid, 1) << c.globalBits << "/" << c.localBits;
        EXPECT_EQ(gif->bitCount, c.depth);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(GetPixel(*gif, x, y), static_cast<std::uint32_t>((x + 3 * y) % (1 << bits)));
        // Entry i holds the table's colour; entries the table does not have stay black.
        const int entries = 1 << c.depth;
        // The loop covers the whole table of the DIB, not just the GIF's part: a 3-bit file gets
        // 16 entries, of which 8 to 15 must be black.
        for (int i = 0; i < entries; ++i) {
            std::uint32_t expected = 0;
            // The two tables follow different formulas, so a mix-up is caught: global entry 100 is
            // 0x64C82C (3 * 100 wraps to 44), local entry 100 is 0x9B6400.
            if (i < (1 << bits))
                expected = c.local ? (255 - i) << 16 | i << 8
                                   : static_cast<std::uint32_t>(i << 16 | (2 * i & 255) << 8 | (3 * i & 255));
            EXPECT_EQ(TableColour(*gif, i), expected) << "entry " << i << " of " << bits << " bits";
        }
    }
}

TEST(GifPicture, InterlacedRowsComeInOrder)
{
    const int width = 8;
    const int height = 11;
    // Rows are stored in the order of the four GIF passes, each filled with its own row number.
    // For 11 rows that is 0, 8, then 4, then 2, 6, 10, then 1, 3, 5, 7, 9; after loading, row r
    // must hold r again.
    std::vector<std::uint8_t> stream;
    constexpr int kStart[] = {0, 4, 2, 1};
    constexpr int kStep[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass)
        for (int r = kStart[pass]; r < height; r += kStep[pass])
            stream.insert(stream.end(), width, static_cast<std::uint8_t>(r));
    const auto gif = LoadGif(MakeGif(
        {.globalBits = 4, .width = width, .height = height, .interlaced = true, .extension = true, .pixels = stream}));
    ASSERT_EQ(gif->valid, 1);
    for (int r = 0; r < height; ++r)
        EXPECT_EQ(GetPixel(*gif, 5, r), static_cast<std::uint32_t>(r));
}

TEST(GifPicture, ImageSmallerThanTheScreenGivesItsOwnSize)
{
    const auto gif = LoadGif(MakeGif({.screenWidth = 100,
                                      .screenHeight = 80,
                                      .globalBits = 2,
                                      .width = 12,
                                      .height = 5,
                                      .pixels = Pattern(12, 5, 4)}));
    ASSERT_EQ(gif->valid, 1);
    EXPECT_EQ(gif->width, 12);
    EXPECT_EQ(gif->height, 5);
    EXPECT_STREQ(gif->GetClassName(), "CGif2Bmp");
}

TEST(GifPicture, WideImagesDecode)
{
    // Wider than the 2049 values that a fixed row buffer would hold.
    const auto gif = LoadGif(MakeGif({.screenWidth = 3000,
                                      .screenHeight = 2,
                                      .globalBits = 8,
                                      .width = 3000,
                                      .height = 2,
                                      .pixels = Pattern(3000, 2, 256)}));
    ASSERT_EQ(gif->valid, 1);
    // The last pixel comes out right only if everything before it was decoded: 3002 % 256 is 186.
    EXPECT_EQ(GetPixel(*gif, 2999, 1), static_cast<std::uint32_t>((2999 + 3) % 256));
}

TEST(GifPicture, RefusedFiles)
{
    // The cut keeps 6 bytes of signature, 7 of screen descriptor and 12 of colour table (4 entries
    // of 3 bytes), so the trailer stands where the image should begin.
    auto trailerOnly = MakeGif({.globalBits = 2, .pixels = Pattern(16, 8, 4)});
    trailerOnly.resize(6 + 7 + 12);
    trailerOnly.push_back(';');
    // The headers stay whole here and the compressed data stop early.
    auto truncated = MakeGif({.globalBits = 8, .pixels = Pattern(16, 8, 256)});
    truncated.resize(truncated.size() - 20);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case kCases[] = {
        {"GIF88a", MakeGif({.signature = "GIF88a", .globalBits = 2, .pixels = Pattern(16, 8, 4)})},
        {"trailer before the image", trailerOnly},
        {"truncated", truncated},
        {"code size 9", MakeGif({.globalBits = 2, .pixels = Pattern(16, 8, 4), .minCodeSize = 9})},
        {"empty", {}},
    };
    int boxes = 0;
    // The handler must be in place before the first load; it counts the boxes and answers OK, so a
    // stray one fails the test instead of waiting for a user.
    ScopedMessageBoxHandler count([&](const MessageBoxRequest&) { return ++boxes, IDOK; });
    for (const auto& c : kCases) {
        const auto gif = LoadGif(c.bytes);
        EXPECT_EQ(gif->valid, 0) << c.what;
        EXPECT_EQ(gif->ddb, nullptr) << c.what;
    }
    EXPECT_EQ(boxes, 0);
    // A picture narrower than 8 pixels is read like any other, as the export reads it.
    const auto narrow = LoadGif(MakeGif({.globalBits = 2, .width = 7, .pixels = Pattern(7, 8, 4)}));
    EXPECT_EQ(narrow->valid, 1);
    EXPECT_EQ(narrow->width, 7);
}

TEST(GifPicture, CloneIsEmpty)
{
    const auto gif = LoadGif(MakeGif({.globalBits = 2, .pixels = Pattern(16, 8, 4)}));
    const auto clone = gif->Clone();
    // The cast proves that the clone keeps the class. copy only borrows the object, which clone
    // still owns.
    auto* copy = dynamic_cast<CGif2Bmp*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_FALSE(copy->image);
    EXPECT_TRUE(copy->fileName.View().empty());
}

} // namespace
