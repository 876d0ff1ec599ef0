// The full-size view on a HiDPI screen: at 100 % one picture pixel is one screen pixel, and
// the zoom's steps count from there.
#include <gtest/gtest.h>

#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/file_io.h"
#include "platform/user/input.h"
#include "platform/user/window_paint.h"
#include "tests/app/main_window_support.h"
#include "tests/picture/bmp_builder.h"
#include "tests/support/qt_glue.h"
#include "tests/support/wmf_builder.h"

namespace {

// A different colour for every pixel of a small picture.
std::uint32_t Pattern(int x, int y)
{
    return static_cast<std::uint32_t>(((x * 7) & 255) << 16 | ((y * 11) & 255) << 8 | ((x + y) * 3 & 255));
}

class FullSizePixelRatioTest : public MainWindowTest {
protected:
    ScopedPixelRatio ratio{2.0};

    void ShowPicture(int width, int height)
    {
        testing_bmp::BmpRecipe recipe;
        recipe.width = width;
        recipe.height = height;
        recipe.pixel = Pattern;
        WriteWholeFile(pics + "/odd.bmp", testing_bmp::MakeBmp(recipe));
        WriteIni("SortMode=0\n");
        ASSERT_NE(Start(pics), nullptr);
        ASSERT_EQ(Mosaic().GetCount(), 1);
        SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
        ASSERT_TRUE(App().fullSizePicture);
        PumpMessages();
        InvalidateRect(main, nullptr, TRUE);
        UpdateWindow(main);
    }

    // How many picture pixels are not found one to one at the placement's screen pixels.
    int Mismatches(int width, int height) const
    {
        const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
        const QImage* surface = DialogSurface(main);
        int wrong = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = Pattern(x, y);
                wrong += surface->pixel(placed.x + x, placed.y + y) != (0xFF000000u | p);
            }
        return wrong;
    }
};

} // namespace

TEST_F(FullSizePixelRatioTest, AtOneHundredPercentEachPicturePixelIsOneScreenPixel)
{
    // Odd sizes: the picture does not fill whole units.
    ShowPicture(101, 61);
    const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
    EXPECT_FALSE(placed.fit);
    EXPECT_EQ(placed.scale, 1.0);
    EXPECT_EQ(placed.cx, 101);
    EXPECT_EQ(placed.cy, 61);
    EXPECT_EQ(GetWindowText(main).find(" %"), std::string::npos); // 100 %: no scale in the title
    // Centred in the client area's pixels.
    RECT client{};
    GetClientRect(main, &client);
    const LONG centred = (2 * client.right - 101) / 2; // in whole pixels
    EXPECT_NEAR(placed.x, centred, 1);
    EXPECT_EQ(Mismatches(101, 61), 0);

    // Two steps out and back in: 100 % again, the same pixels.
    SendMessage(main, WM_KEYDOWN, VK_SUBTRACT, 0);
    SendMessage(main, WM_KEYDOWN, VK_ADD, 0);
    PumpMessages();
    EXPECT_EQ(App().zoom.Place(FullSizeZoomSizes(main)).scale, 1.0);
    EXPECT_EQ(Mismatches(101, 61), 0);
}

TEST_F(FullSizePixelRatioTest, AMetafileIsDrawnForTheClientAreasScreenPixels)
{
    // A filled rectangle over the whole frame of the drawing.
    testing_wmf::WmfBuilder wmf;
    wmf.Record(0x041B, {100, 100, 0, 0}); // Rectangle(0, 0, 100, 100)
    WriteWholeFile(pics + "/drawing.wmf", wmf.File(0, 0, 100, 100, 1440));
    WriteIni("SortMode=0\nWildcardSpec=*.wmf\n");
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(Mosaic().GetCount(), 1);
    SendMessage(main, WM_KEYDOWN, VK_RETURN, 0);
    ASSERT_TRUE(App().fullSizePicture);
    RECT client{};
    GetClientRect(main, &client);
    EXPECT_EQ(App().fullSizePicture->width, 2 * client.right);
    EXPECT_EQ(App().fullSizePicture->height, 2 * client.bottom);
    // At 100 % it fills the client area, one pixel per screen pixel.
    const ZoomPlacement placed = App().zoom.Place(FullSizeZoomSizes(main));
    EXPECT_EQ(placed.scale, 1.0);
    EXPECT_EQ(placed.cx, 2 * client.right);
}
