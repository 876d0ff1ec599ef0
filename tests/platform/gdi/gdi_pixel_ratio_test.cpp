// Drawing on a surface of more pixels than units (a window's surface on a HiDPI screen):
// coordinates, lines, frames and text keep their size in units, pictures drawn with
// StretchBltPixels land one pixel per surface pixel.
#include <QImage>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <utility>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_region.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/qt/gdi_qt.h"
#include "tests/support/gdi_test_canvas.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

constexpr QRgb kWhite = 0xFFFFFFFFu;

Pixels PixelsNotWhite(const QImage& image)
{
    Pixels result;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                result.insert({x, y});
    return result;
}

Pixels PixelsOf(int left, int top, int right, int bottom)
{
    Pixels result;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            result.insert({x, y});
    return result;
}

// A white surface of cx × cy units at the given pixels per unit.
struct Surface {
    Surface(int cx, int cy, double ratio)
        : image(static_cast<int>(cx * ratio), static_cast<int>(cy * ratio), QImage::Format_RGB32)
    {
        image.fill(kWhite);
        dc.reset(CreateSurfaceDC(&image, nullptr, ratio));
    }
    QImage image;
    OwnedDc dc;
};

// A 3 × 2 bitmap of six different colours, in a memory context.
struct Picture {
    Picture()
    {
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                SetPixel(canvas.dc(), x, y, Color(x, y));
    }
    static COLORREF Color(int x, int y) { return RGB(40 * x + 10, 100 * y + 20, 200); }
    TestCanvas canvas{3, 2};
    HDC dc() const { return canvas.dc(); }
};

QRgb Rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

} // namespace

TEST(GdiPixelRatio, ShapesKeepTheirSizeInUnits)
{
    Surface s(20, 20, 2.0);
    EXPECT_EQ(GetPixelRatio(s.dc), 2.0);
    struct Case {
        const char* what;
        std::function<void(HDC)> draw;
        Pixels expected;
    };
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    const Case cases[] = {
        {"FillRect",
         [&](HDC dc) {
             const RECT r{1, 2, 4, 3};
             FillRect(dc, &r, black);
         },
         PixelsOf(2, 4, 8, 6)},
        {"LineTo",
         [](HDC dc) {
             MoveTo(dc, 0, 5);
             LineTo(dc, 4, 5);
         },
         PixelsOf(0, 10, 8, 12)},
        {"SetPixel", [](HDC dc) { SetPixel(dc, 7, 3, RGB(0, 0, 0)); }, PixelsOf(14, 6, 16, 8)},
        {"FrameRect",
         [&](HDC dc) {
             const RECT r{2, 2, 5, 5};
             FrameRect(dc, &r, black);
         },
         [] {
             Pixels ring = PixelsOf(4, 4, 10, 10);
             for (const auto& p : PixelsOf(6, 6, 8, 8))
                 ring.erase(p);
             return ring;
         }()},
    };
    for (const Case& c : cases) {
        s.image.fill(kWhite);
        c.draw(s.dc);
        EXPECT_EQ(PixelsNotWhite(s.image), c.expected) << c.what;
    }
    // What may be drawn is told in units.
    IntersectClipRect(s.dc, 3, 4, 9, 7);
    RECT box{};
    GetClipBox(s.dc, &box);
    EXPECT_EQ(box, (RECT{3, 4, 9, 7}));
}

TEST(GdiPixelRatio, ARegionOfUnitsClipsTheirPixels)
{
    Surface s(10, 10, 2.0);
    OwnedRegion region(CreateRectRgn(1, 1, 3, 2));
    SelectClipRgn(s.dc, region);
    const RECT all{0, 0, 10, 10};
    FillRect(s.dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(PixelsNotWhite(s.image), PixelsOf(2, 2, 6, 4));

    // The visible region of a paint is in units too.
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(kWhite);
    const QRegion visible(0, 0, 2, 1);
    OwnedDc paint(CreateSurfaceDC(&image, &visible, 2.0));
    FillRect(paint, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(PixelsNotWhite(image), PixelsOf(0, 0, 4, 2));
}

TEST(GdiPixelRatio, StretchBltPixelsDrawsOnePicturePixelPerSurfacePixel)
{
    Surface s(10, 10, 2.0);
    Picture picture;
    // At an odd pixel, which no unit coordinate reaches.
    ASSERT_TRUE(StretchBltPixels(s.dc, 3, 5, 3, 2, picture.dc(), 0, 0, 3, 2, SRCCOPY));
    EXPECT_EQ(PixelsNotWhite(s.image), PixelsOf(3, 5, 6, 7));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(s.image.pixel(3 + x, 5 + y), Rgb(Picture::Color(x, y))) << x << "," << y;

    // The ordinary blit of 3 × 2 units covers each unit's 2 × 2 pixels.
    s.image.fill(kWhite);
    ASSERT_TRUE(BitBlt(s.dc, 1, 1, 3, 2, picture.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(PixelsNotWhite(s.image), PixelsOf(2, 2, 8, 6));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(s.image.pixel(2 + x, 2 + y), Rgb(Picture::Color(x / 2, y / 2))) << x << "," << y;

    // The clip of the destination holds for the pixel blit.
    s.image.fill(kWhite);
    IntersectClipRect(s.dc, 0, 0, 2, 10);
    StretchBltPixels(s.dc, 3, 5, 3, 2, picture.dc(), 0, 0, 3, 2, SRCCOPY);
    EXPECT_EQ(PixelsNotWhite(s.image), PixelsOf(3, 5, 4, 7));
}

TEST(GdiPixelRatio, TextIsDrawnAtTheSurfacesResolutionAndMeasuredInUnits)
{
    OwnedFont font(CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              PROOF_QUALITY, VARIABLE_PITCH, "Arial"));
    SIZE extent[2]{};
    int inkHeight[2]{};
    const double ratios[] = {1.0, 2.0};
    for (int i = 0; i < 2; ++i) {
        Surface s(100, 30, ratios[i]);
        SelectObject(s.dc, font);
        GetTextExtentPoint(s.dc, "Hillside", 8, &extent[i]);
        TextOut(s.dc, 2, 2, "Hillside", 8);
        const Pixels ink = PixelsNotWhite(s.image);
        ASSERT_FALSE(ink.empty());
        int top = 1 << 20, bottom = -1;
        for (const auto& [x, y] : ink) {
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
        inkHeight[i] = bottom - top + 1;
    }
    // The glyphs of the larger size are hinted apart: the width agrees within a tenth.
    const LONG tenth = extent[0].cx / 10;
    EXPECT_NEAR(extent[1].cx, extent[0].cx, tenth);
    EXPECT_EQ(extent[1].cy, extent[0].cy);
    EXPECT_NEAR(inkHeight[1], 2 * inkHeight[0], 2);
}
