/*
 * Checks which pixels lines, shapes, fills and clipping touch, and which colours they leave
 * behind. Most tests draw on a small white TestCanvas and compare the set of changed pixels with
 * one built by hand or by PixelsOf, whose rectangles leave out their right column and bottom row.
 * Comparing whole sets catches stray pixels as well as missing ones. Several tests draw repeatedly
 * on one canvas, so their later expectations include what earlier steps left there.
 */
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_region.h"

#include <gtest/gtest.h>

#include "tests/support/gdi_test_canvas.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);

using Pixels = std::set<std::pair<int, int>>;

} // namespace

TEST(GdiLines, LineToLeavesOutItsLastPoint)
{
    struct Case {
        POINT from;
        POINT to;
        Pixels expected;
    };
    // The start is drawn and the end is not, in either direction, so reversing a line shifts the
    // drawn pixels by one. A line that ends where it starts draws nothing.
    const Case kCases[] = {
        {{2, 3}, {6, 3}, {{2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {{6, 3}, {2, 3}, {{6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {{4, 1}, {4, 4}, {{4, 1}, {4, 2}, {4, 3}}},
        {{1, 1}, {4, 4}, {{1, 1}, {2, 2}, {3, 3}}},
        {{5, 5}, {5, 5}, {}},
    };
    for (const auto& c : kCases) {
        TestCanvas canvas(10, 10);
        OwnedPen pen(CreatePen(PS_SOLID, 1, kRed));
        SelectedObject selected(canvas.dc(), pen);
        MoveTo(canvas.dc(), c.from.x, c.from.y);
        LineTo(canvas.dc(), c.to.x, c.to.y);
        EXPECT_EQ(canvas.PixelsNot(kWhite), c.expected)
            << c.from.x << "," << c.from.y << " to " << c.to.x << "," << c.to.y;
        POINT now{};
        GetCurrentPositionEx(canvas.dc(), &now);
        // The position moves to the end point although that pixel was not drawn. A following
        // LineTo starts there, so joined lines paint each corner once, which matters for XOR
        // drawing.
        EXPECT_EQ(now, c.to);
    }
}

TEST(GdiLines, MoveToReportsThePreviousPositionAndNullPensDrawNothing)
{
    TestCanvas canvas(10, 10);
    MoveTo(canvas.dc(), 3, 7);
    // The previous point comes back packed with x in the low word and y in the high word: 3 + 7 *
    // 65536 = 458755.
    EXPECT_EQ(MoveTo(canvas.dc(), 1, 1), static_cast<DWORD>(MAKELPARAM(3, 7)));
    SelectedObject none(canvas.dc(), GetStockObject(NULL_PEN));
    LineTo(canvas.dc(), 8, 8);
    EXPECT_TRUE(canvas.PixelsNot(kWhite).empty());
    // A line far outside the bitmap is cut to it and costs nothing.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    MoveTo(canvas.dc(), -2000000000, 5);
    // Each end fits a 32-bit LONG, but their distance of 4,000,000,000 does not, so the line
    // cannot be clipped correctly with 32-bit signed differences.
    LineTo(canvas.dc(), 2000000000, 5);
    EXPECT_EQ(canvas.PixelsNot(kWhite), PixelsOf({0, 5, 10, 6}));
}

TEST(GdiShapes, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    TestCanvas canvas(12, 12);
    OwnedPen pen(CreatePen(PS_SOLID, 1, kRed));
    OwnedBrush brush(CreateSolidBrush(RGB(0, 0, 255)));
    SelectedObject p(canvas.dc(), pen);
    SelectedObject b(canvas.dc(), brush);
    Rectangle(canvas.dc(), 7, 6, 2, 1); // corners in any order
    // The corners sort to 2, 1, 7, 6, a block of 5 x 5 pixels. Taking out the inner 3 x 3 leaves
    // the 16 outline pixels that the pen must own.
    Pixels outline = PixelsOf({2, 1, 7, 6});
    for (auto inside : PixelsOf({3, 2, 6, 5}))
        outline.erase(inside);
    EXPECT_EQ(canvas.PixelsNot(kWhite), PixelsOf({2, 1, 7, 6}));
    for (auto [x, y] : outline)
        EXPECT_EQ(canvas.At(x, y), kRed) << x << "," << y;
    for (auto [x, y] : PixelsOf({3, 2, 6, 5}))
        EXPECT_EQ(canvas.At(x, y), RGB(0, 0, 255)) << x << "," << y;

    // Without a pen the filled part is one pixel smaller on the right and at the bottom.
    TestCanvas hollow(12, 12);
    SelectedObject nullPen(hollow.dc(), GetStockObject(NULL_PEN));
    SelectedObject black(hollow.dc(), GetStockObject(BLACK_BRUSH));
    Rectangle(hollow.dc(), 2, 1, 7, 6);
    EXPECT_EQ(hollow.PixelsNot(kWhite), PixelsOf({2, 1, 6, 5}));
}

TEST(GdiShapes, FillRectAndPatBltCoverExactlyTheirRectangles)
{
    TestCanvas canvas(10, 10);
    OwnedBrush red(CreateSolidBrush(kRed));
    RECT r{2, 3, 6, 5};
    FillRect(canvas.dc(), &r, red);
    EXPECT_EQ(canvas.PixelsNot(kWhite), PixelsOf({2, 3, 6, 5}));
    // Left equals right, so the rectangle has no width despite its height; the pixels expected are
    // still those of the red fill.
    RECT empty{4, 4, 4, 8};
    FillRect(canvas.dc(), &empty, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.PixelsNot(kWhite), PixelsOf({2, 3, 6, 5}));

    struct Case {
        int x, y, w, h;
        RECT covered;
    };
    // In the second case x runs from 5 - 3 = 2 up to 5, and y from 5 - 2 = 3 up to 5; the point
    // itself lies outside the area.
    constexpr Case kPatBlts[] = {
        {1, 1, 3, 2, {1, 1, 4, 3}},
        {5, 5, -3, -2, {2, 3, 5, 5}}, // negative extents reach left and up from the point
        {8, 8, 5, 5, {8, 8, 10, 10}}, // cut at the bitmap's edge
    };
    for (const auto& c : kPatBlts) {
        TestCanvas patterned(10, 10);
        SelectedObject brush(patterned.dc(), red);
        PatBlt(patterned.dc(), c.x, c.y, c.w, c.h, PATCOPY);
        EXPECT_EQ(patterned.PixelsNot(kWhite), PixelsOf(c.covered)) << c.x << "," << c.y;
    }

    // DSTINVERT needs no brush; a hollow brush makes PATCOPY paint nothing.
    TestCanvas inverted(4, 4);
    PatBlt(inverted.dc(), 0, 0, 2, 1, DSTINVERT);
    EXPECT_EQ(inverted.At(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(inverted.At(2, 0), kWhite);
    SelectObject(inverted.dc(), GetStockObject(NULL_BRUSH));
    PatBlt(inverted.dc(), 0, 0, 4, 4, PATCOPY);
    // The two pixels inverted earlier are all that differs from white, so the PATCOPY added
    // nothing.
    EXPECT_EQ(inverted.PixelsNot(kWhite), PixelsOf({0, 0, 2, 1}));
}

TEST(GdiShapes, SetPixelAndGetPixelStayInsideTheBitmap)
{
    TestCanvas canvas(4, 4);
    EXPECT_EQ(SetPixel(canvas.dc(), 1, 2, RGB(10, 20, 30)), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc(), 1, 2), RGB(10, 20, 30));
    EXPECT_EQ(GetPixel(canvas.dc(), 0, 0), kWhite);
    // Column 4 is the first one outside a bitmap 4 wide. The failure value is CLR_INVALID, which
    // is no RGB colour, so it cannot be mistaken for a pixel.
    EXPECT_EQ(SetPixel(canvas.dc(), 4, 0, kRed), CLR_INVALID);
    EXPECT_EQ(GetPixel(canvas.dc(), -1, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(nullptr, 0, 0), CLR_INVALID);
}

TEST(GdiClipping, ClipRectanglesAndRegionsLimitDrawingAndSaveDcRestoresThem)
{
    TestCanvas canvas(10, 10);
    OwnedBrush red(CreateSolidBrush(kRed));
    RECT all{0, 0, 10, 10};

    const int level = SaveDC(canvas.dc());
    // Clip calls narrow what is already there and return the kind of region that results: one
    // rectangle at first, then a ring that needs several.
    EXPECT_EQ(IntersectClipRect(canvas.dc(), 2, 2, 8, 8), SIMPLEREGION);
    EXPECT_EQ(ExcludeClipRect(canvas.dc(), 4, 4, 6, 6), COMPLEXREGION);
    RECT box{};
    EXPECT_EQ(GetClipBox(canvas.dc(), &box), COMPLEXREGION);
    // The box is the smallest rectangle around the ring, so the hole does not appear in it; the
    // region kind returned above is the sign that the box is not the exact area.
    EXPECT_EQ(box, (RECT{2, 2, 8, 8}));
    FillRect(canvas.dc(), &all, red);
    Pixels expected = PixelsOf({2, 2, 8, 8});
    for (auto hole : PixelsOf({4, 4, 6, 6}))
        expected.erase(hole);
    EXPECT_EQ(canvas.PixelsNot(kWhite), expected);
    EXPECT_TRUE(RestoreDC(canvas.dc(), level));

    // After the restore the whole bitmap may be drawn again; then a selected region clips.
    OwnedBrush white(CreateSolidBrush(kWhite));
    FillRect(canvas.dc(), &all, white);
    EXPECT_TRUE(canvas.PixelsNot(kWhite).empty());
    OwnedRegion region(CreateRectRgn(0, 0, 3, 1));
    EXPECT_EQ(SelectClipRgn(canvas.dc(), region), SIMPLEREGION);
    SetRectRgn(region, 0, 0, 10, 10); // the context keeps its own copy
    FillRect(canvas.dc(), &all, red);
    EXPECT_EQ(canvas.PixelsNot(kWhite), PixelsOf({0, 0, 3, 1}));
    SelectClipRgn(canvas.dc(), nullptr);
    // The save made at the start was used up by the first restore, so there is no level left for
    // -1 to return to.
    EXPECT_FALSE(RestoreDC(canvas.dc(), -1)); // nothing saved any more
}

TEST(GdiShapes, DrawingModesCombinePenAndBrushWithTheScreen)
{
    TestCanvas canvas(12, 12, RGB(10, 20, 30));
    OwnedPen pen(CreatePen(PS_SOLID, 1, RGB(0xF0, 0x0F, 0x55)));
    SelectedObject p(canvas.dc(), pen);
    OwnedBrush brush(CreateSolidBrush(RGB(1, 2, 4)));
    SelectedObject b(canvas.dc(), brush);

    // SetROP2 returns the mode it replaces, which shows that a new context starts in copy mode.
    EXPECT_EQ(SetROP2(canvas.dc(), R2_XORPEN), R2_COPYPEN);
    MoveTo(canvas.dc(), 1, 1);
    LineTo(canvas.dc(), 9, 1);
    EXPECT_EQ(canvas.At(3, 1), RGB(10 ^ 0xF0, 20 ^ 0x0F, 30 ^ 0x55));
    Rectangle(canvas.dc(), 2, 3, 8, 9);
    // The interior takes the brush colour, not the pen's, in the xor: 10 ^ 1, 20 ^ 2, 30 ^ 4.
    EXPECT_EQ(canvas.At(4, 5), RGB(10 ^ 1, 20 ^ 2, 30 ^ 4));
    Ellipse(canvas.dc(), 0, 0, 12, 12);
    EXPECT_EQ(canvas.At(4, 5), RGB(10, 20, 30)); // inside both: the brush twice
    // Drawn a second time, XOR takes everything back.
    MoveTo(canvas.dc(), 1, 1);
    LineTo(canvas.dc(), 9, 1);
    Rectangle(canvas.dc(), 2, 3, 8, 9);
    Ellipse(canvas.dc(), 0, 0, 12, 12);
    // XOR does not depend on order, so each pixel met the same colours twice and they cancel. That
    // holds only if repeated shapes touch exactly the same pixels.
    EXPECT_TRUE(canvas.PixelsNot(RGB(10, 20, 30)).empty());

    SetROP2(canvas.dc(), R2_NOT);
    Rectangle(canvas.dc(), 0, 0, 2, 2);
    // R2_NOT ignores the pen colour and inverts each channel: 255 - 10 = 245. A 2 x 2 rectangle is
    // all outline.
    EXPECT_EQ(canvas.At(1, 1), RGB(245, 235, 225));
    SetROP2(canvas.dc(), R2_NOP);
    Rectangle(canvas.dc(), 4, 4, 10, 10);
    Ellipse(canvas.dc(), 4, 4, 10, 10);
    EXPECT_EQ(canvas.PixelsNot(RGB(10, 20, 30)), PixelsOf({0, 0, 2, 2}));
    // Drawing modes are numbered from 1, so 0 is refused, and the return value 0 reports the
    // failure.
    EXPECT_EQ(SetROP2(canvas.dc(), 0), 0);
}

TEST(GdiLines, DottedPensLeaveGaps)
{
    TestCanvas canvas(40, 3);
    OwnedPen dotted(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    SelectedObject p(canvas.dc(), dotted);
    MoveTo(canvas.dc(), 0, 1);
    LineTo(canvas.dc(), 40, 1);
    const auto drawn = canvas.PixelsNot(kWhite).size();
    // The bounds are loose because the dot pattern is not fixed here: some of the 40 pixels must
    // be drawn and some left out.
    EXPECT_GT(drawn, 5u);
    EXPECT_LT(drawn, 35u);
}

TEST(GdiClipping, ASurfaceContextDrawsOnlyInsideItsVisibleRegion)
{
    QImage surface(10, 10, QImage::Format_RGB32);
    surface.fill(0xFFFFFFFFu);
    // QRegion takes a width and a height, so the second part covers columns 8 and 9 of rows 0 and
    // 1; the RECTs below give right and bottom edges instead.
    const QRegion paint = QRegion(0, 0, 4, 10) + QRegion(8, 0, 2, 2);
    OwnedDc dc(CreateSurfaceDC(&surface, &paint));
    ASSERT_TRUE(dc);
    RECT box{};
    EXPECT_EQ(GetClipBox(dc, &box), COMPLEXREGION);
    EXPECT_EQ(box, (RECT{0, 0, 10, 10}));
    // Removing the clip region does not lift the paint region; a clip rectangle narrows it.
    SelectClipRgn(dc, nullptr);
    IntersectClipRect(dc, 0, 0, 10, 5);
    RECT all{0, 0, 10, 10};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    Pixels black;
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            if (surface.pixel(x, y) == 0xFF000000u)
                black.insert({x, y});
    // The clip to rows 0 to 4 cuts the left part from ten rows to five. The right part ends at row
    // 1 and stays whole.
    Pixels expected = PixelsOf({0, 0, 4, 5});
    for (auto p : PixelsOf({8, 0, 10, 2}))
        expected.insert(p);
    EXPECT_EQ(black, expected);
    EXPECT_EQ(GetPixel(dc, 5, 0), CLR_INVALID); // outside the paint region
}
