// Contact sheets: every thumbnail's pixels at the picture box that the grid's rules give
// its cell, the frames around it, and a regression check against a sheet looked at once.
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

#include "mosaic/contact_sheet.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/bitmap_file.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/dib_stride.h"
#include "tests/mosaic/mosaic_fixture.h"
#include "tests/support/scratch_dir.h"

using namespace testing_mosaic;

namespace {

const std::string kPictures = std::string(VELLUMI_SOURCE_DIR) + "/tests/mosaic/data/sheet";
const std::string kReference = std::string(VELLUMI_SOURCE_DIR) + "/tests/mosaic/data/reference.bmp";

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);

COLORREF SheetPixel(BitmapFile& sheet, int x, int y)
{
    const std::size_t stride = DibStride(static_cast<std::size_t>(sheet.width), 24);
    const std::uint8_t* p = sheet.PixelBytes().data() + stride * static_cast<std::size_t>(sheet.height - 1 - y) + 3 * x;
    return RGB(p[2], p[1], p[0]);
}

// The height of "Q" in the caption font, measured on its own.
int CaptionTextHeight()
{
    OwnedDc dc(CreateCompatibleDC(nullptr));
    const OwnedFont font = CreateCaptionFont();
    const SelectedObject selected(dc, font);
    SIZE size;
    GetTextExtentPoint(dc, "Q", 1, &size);
    return size.cy;
}

class ContactSheetTest : public ::testing::Test {
protected:
    ContactSheet Make(int columns = 3)
    {
        ContactSheetRequest request;
        request.directory = kPictures;
        request.cacheRoot = scratch / "TEMP";
        request.columns = columns;
        return MakeContactSheet(request);
    }
    ScratchDir scratch;
};

} // namespace

TEST_F(ContactSheetTest, EveryThumbnailLiesInItsPictureBoxWithItsFrames)
{
    ContactSheet sheet = Make();
    ASSERT_NE(sheet.picture, nullptr) << sheet.error;
    EXPECT_EQ(sheet.pictures, 4) << "the README stays off the sheet";
    EXPECT_EQ(sheet.made, 3);
    EXPECT_EQ(sheet.notShrunk, 1);
    EXPECT_EQ(sheet.failed, 0);
    EXPECT_EQ(sheet.columns, 3);
    EXPECT_EQ(sheet.rows, 2);

    // Main-mosaic cells: an 80 x 60 box, margins 3 and 2, a one-pixel sunken inner bevel, a
    // ring of 3, a one-pixel raised outer bevel; the caption strip below the box; the grid
    // starts at (2, 2) and has no gaps.
    const int captionCy = CaptionTextHeight() + 1;
    const int cellCx = 80 + 2 * 3 + 2 * (1 + 3 + 1);
    const int cellCy = 60 + 2 * 2 + captionCy + 2 * (1 + 3 + 1);
    BitmapFile& picture = *sheet.picture;
    ASSERT_EQ(picture.width, 2 + 3 * cellCx + 2);
    ASSERT_EQ(picture.height, 2 + 2 * cellCy + 2);

    struct Expected {
        const char* name;
        int shownCx; // the display size in the 80 x 60 box
        int shownCy;
        int scale; // a picture smaller than the stored size is stretched
    };
    const Expected pictures[] = {
        {"autumn.bmp", 80, 60, 1}, // 120 x 90
        {"birch.bmp", 30, 60, 1},  // 90 x 180
        {"coast.bmp", 80, 60, 2},  // 40 x 30: no thumbnail file, the picture itself
        {"dunes.bmp", 80, 40, 1},  // 200 x 100
    };
    for (int i = 0; i < 4; ++i) {
        const Expected& e = pictures[i];
        SCOPED_TRACE(e.name);
        const int x = 2 + (i % 3) * cellCx;
        const int y = 2 + (i / 3) * cellCy;
        const int boxX = x + 1 + 3 + 1 + 3;
        const int boxY = y + 1 + 3 + 1 + 2;
        const std::string path = kPictures + "/" + e.name;
        const std::string cache = CachePathFor(scratch / "TEMP", path);
        const FilePixels source = e.scale == 1 ? ReadFilePixels(cache) : ReadFilePixels(path);
        ASSERT_EQ(source.width * e.scale, e.shownCx);
        ASSERT_EQ(source.height * e.scale, e.shownCy);
        int wrong = 0;
        for (int dy = 0; dy < e.shownCy; ++dy)
            for (int dx = 0; dx < e.shownCx; ++dx)
                wrong += SheetPixel(picture, boxX + dx, boxY + dy) != source.At(dx / e.scale, dy / e.scale);
        EXPECT_EQ(wrong, 0);
        // The rest of the box in the cell colour.
        if (e.shownCx < 80) {
            EXPECT_EQ(SheetPixel(picture, boxX + e.shownCx, boxY + 10), kSilver);
        }
        if (e.shownCy < 60) {
            EXPECT_EQ(SheetPixel(picture, boxX + 10, boxY + e.shownCy), kSilver);
        }
        // Outer bevel raised, the ring in the cell colour (no current item on a sheet), inner
        // bevel sunken, margins.
        EXPECT_EQ(SheetPixel(picture, x, y + 20), kWhite);
        EXPECT_EQ(SheetPixel(picture, x + 20, y), kWhite);
        EXPECT_EQ(SheetPixel(picture, x + cellCx - 1, y + 20), kGrey);
        EXPECT_EQ(SheetPixel(picture, x + 20, y + cellCy - 1), kGrey);
        for (int k = 1; k <= 3; ++k)
            EXPECT_EQ(SheetPixel(picture, x + k, y + 30), kSilver) << "ring " << k;
        EXPECT_EQ(SheetPixel(picture, x + 4, y + 30), kGrey);
        EXPECT_EQ(SheetPixel(picture, x + 30, y + 4), kGrey);
        EXPECT_EQ(SheetPixel(picture, x + cellCx - 5, y + 30), kWhite);
        EXPECT_EQ(SheetPixel(picture, x + 30, y + cellCy - 5), kWhite);
        EXPECT_EQ(SheetPixel(picture, boxX - 1, boxY + 30), kSilver);
        EXPECT_EQ(SheetPixel(picture, boxX + 30, boxY - 1), kSilver);
        // The caption: dark text pixels in the strip below the box.
        int dark = 0;
        for (int cy = boxY + 61; cy < boxY + 60 + captionCy; ++cy)
            for (int cx = boxX; cx < boxX + 80; ++cx)
                dark += GetRValue(SheetPixel(picture, cx, cy)) < 100;
        EXPECT_GT(dark, 10);
    }
    // The empty slots of the last row show the window background; the sheet has the
    // sunken border.
    EXPECT_EQ(SheetPixel(picture, 2 + cellCx + 40, 2 + cellCy + 40), kSilver);
    EXPECT_EQ(SheetPixel(picture, 0, 0), kGrey);
    EXPECT_EQ(SheetPixel(picture, picture.width - 1, 40), kWhite);
    EXPECT_EQ(SheetPixel(picture, 40, picture.height - 1), kWhite);
}

TEST_F(ContactSheetTest, MatchesTheReferenceSheetPixelForPixel)
{
    ContactSheet sheet = Make();
    ASSERT_NE(sheet.picture, nullptr) << sheet.error;
    if (std::getenv("VELLUMI_WRITE_REFERENCE") != nullptr) {
        ASSERT_EQ(sheet.picture->Save(kReference.c_str()), 1);
    }
    const FilePixels reference = ReadFilePixels(kReference);
    ASSERT_EQ(reference.width, sheet.picture->width);
    ASSERT_EQ(reference.height, sheet.picture->height);
    int wrong = 0;
    for (int y = 0; y < reference.height; ++y)
        for (int x = 0; x < reference.width; ++x)
            wrong += SheetPixel(*sheet.picture, x, y) != reference.At(x, y);
    EXPECT_EQ(wrong, 0);
    // A second sheet comes from the cache and is the same.
    ContactSheet again = Make();
    EXPECT_EQ(again.fromCache, 3);
    EXPECT_EQ(again.made, 0);
    ASSERT_NE(again.picture, nullptr);
    EXPECT_TRUE(std::equal(again.picture->PixelBytes().begin(), again.picture->PixelBytes().end(),
                           sheet.picture->PixelBytes().begin()));
}

TEST_F(ContactSheetTest, DirectoryWithoutPicturesGivesNoSheet)
{
    scratch.Write("notes.txt", "no picture");
    scratch.Write("broken.bmp", "BM broken");
    ContactSheetRequest request;
    request.directory = scratch.path();
    const ContactSheet sheet = MakeContactSheet(request);
    EXPECT_EQ(sheet.pictures, 0);
    EXPECT_EQ(sheet.failed, 1);
    EXPECT_EQ(sheet.picture, nullptr);
}
