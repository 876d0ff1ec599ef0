// HALFTONE shrinking averages the source area under each destination pixel; the other modes
// keep picking whole pixels.
#include <gtest/gtest.h>
#include <vector>

#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_rop.h"
#include "tests/support/gdi_test_canvas.h"

namespace {

// A canvas whose pixels are grey levels given row by row.
struct GreyCanvas {
    GreyCanvas(int width, const std::vector<int>& levels) : canvas(width, static_cast<int>(levels.size()) / width)
    {
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const auto v = static_cast<BYTE>(levels[i]);
            SetPixel(canvas.dc(), static_cast<int>(i) % width, static_cast<int>(i) / width, RGB(v, v, v));
        }
    }
    TestCanvas canvas;
};

int GreyAt(const TestCanvas& canvas, int x, int y) { return GetRValue(canvas.At(x, y)); }

TEST(GdiAreaAverage, HalftoneAveragesTheCoveredSourceAreaWithPartialPixelsByTheirShare)
{
    struct Case {
        const char* what;
        int srcWidth, srcHeight;
        std::vector<int> levels;
        int destWidth, destHeight;
        std::vector<int> expected; // row by row
    };
    const Case kCases[] = {
        // Three pixels into two: each destination pixel covers one and a half of them.
        {"3 to 2", 3, 1, {0, 90, 180}, 2, 1, {30, 150}},
        // A black and white checkerboard halved becomes an even grey (nearest would keep it
        // black and white).
        {"checkerboard", 4, 2, {0, 255, 0, 255, 255, 0, 255, 0}, 2, 1, {128, 128}},
        // Two rows into one, and four columns into one.
        {"rows and columns", 4, 2, {10, 20, 30, 40, 50, 60, 70, 80}, 1, 1, {45}},
        // Shrinking across only: the rows stay as they are.
        {"across only", 2, 2, {0, 100, 200, 250}, 1, 2, {50, 225}},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        GreyCanvas source(c.srcWidth, c.levels);
        TestCanvas dest(c.destWidth + 2, c.destHeight + 2);
        SetStretchBltMode(dest.dc(), HALFTONE);
        ASSERT_TRUE(StretchBlt(dest.dc(), 1, 1, c.destWidth, c.destHeight, source.canvas.dc(), 0, 0, c.srcWidth,
                               c.srcHeight, SRCCOPY));
        for (int y = 0; y < c.destHeight; ++y)
            for (int x = 0; x < c.destWidth; ++x)
                EXPECT_NEAR(GreyAt(dest, 1 + x, 1 + y), c.expected[static_cast<std::size_t>(y * c.destWidth + x)], 1)
                    << x << "," << y;
        // Nothing outside the destination rectangle.
        EXPECT_EQ(dest.BoundsNot(RGB(255, 255, 255)).left, 1);
        EXPECT_EQ(dest.At(0, 0), RGB(255, 255, 255));
        EXPECT_EQ(dest.At(c.destWidth + 1, c.destHeight + 1), RGB(255, 255, 255));
    }
}

TEST(GdiAreaAverage, ARepeatedBlitShowsTheSourceAsItIsNow)
{
    // The reduction is kept for the next blit of the same area; a change of the source must
    // show in it, also when only one pixel changed.
    GreyCanvas source(3, {0, 90, 180});
    TestCanvas dest(2, 1);
    SetStretchBltMode(dest.dc(), HALFTONE);
    StretchBlt(dest.dc(), 0, 0, 2, 1, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_NEAR(GreyAt(dest, 0, 0), 30, 1);
    SetPixel(source.canvas.dc(), 0, 0, RGB(255, 255, 255));
    StretchBlt(dest.dc(), 0, 0, 2, 1, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_NEAR(GreyAt(dest, 0, 0), 200, 1);
    EXPECT_NEAR(GreyAt(dest, 1, 0), 150, 1);
    // Another source with the same size and area is reduced afresh.
    GreyCanvas other(3, {180, 90, 0});
    StretchBlt(dest.dc(), 0, 0, 2, 1, other.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_NEAR(GreyAt(dest, 0, 0), 150, 1);
    EXPECT_NEAR(GreyAt(dest, 1, 0), 30, 1);
}

TEST(GdiAreaAverage, OtherModesAndEnlargingKeepWholePixels)
{
    GreyCanvas source(3, {0, 90, 180});
    TestCanvas nearest(2, 1);
    SetStretchBltMode(nearest.dc(), COLORONCOLOR);
    StretchBlt(nearest.dc(), 0, 0, 2, 1, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_EQ(GreyAt(nearest, 0, 0), 0);
    EXPECT_EQ(GreyAt(nearest, 1, 0), 180);

    // HALFTONE enlarging shows each source pixel as a sharp block.
    TestCanvas enlarged(6, 2);
    SetStretchBltMode(enlarged.dc(), HALFTONE);
    StretchBlt(enlarged.dc(), 0, 0, 6, 2, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    const int expected[] = {0, 0, 90, 90, 180, 180};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(GreyAt(enlarged, x, 0), expected[x]) << x;
        EXPECT_EQ(GreyAt(enlarged, x, 1), expected[x]) << x;
    }

    // A mirrored HALFTONE blit averages and mirrors.
    TestCanvas mirrored(2, 1);
    SetStretchBltMode(mirrored.dc(), HALFTONE);
    StretchBlt(mirrored.dc(), 2, 0, -2, 1, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    EXPECT_NEAR(GreyAt(mirrored, 0, 0), 150, 1);
    EXPECT_NEAR(GreyAt(mirrored, 1, 0), 30, 1);
}

} // namespace
