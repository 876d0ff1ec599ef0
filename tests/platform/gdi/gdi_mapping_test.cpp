/*
 * Checks how a context maps logical coordinates to device pixels and back through its mode, window
 * and viewport. Results are read from LPtoDP and DPtoLP and from the pixels a fill leaves on a
 * TestCanvas. The mode is set before the extents, because MM_TEXT ignores them. Extreme values
 * must end outside the bitmap instead of wrapping onto it, and the capabilities of a display
 * context follow the depth set for the display.
 */
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_text.h"

#include <gtest/gtest.h>

#include "tests/support/gdi_test_canvas.h"

TEST(GdiMapping, AnisotropicWithNegativeViewportHeightTurnsTheYAxis)
{
    TestCanvas canvas(40, 60);
    HDC dc = canvas.dc();
    EXPECT_EQ(SetMapMode(dc, MM_ANISOTROPIC), MM_TEXT);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 50, -50);
    SetViewportOrg(dc, 0, 50);
    // The getter packs both extents into one DWORD, width in the low word and height in the high
    // one, so -50 is compared as its 16-bit pattern 0xFFCE.
    EXPECT_EQ(GetViewportExt(dc), static_cast<DWORD>(MAKELPARAM(50, static_cast<WORD>(-50))));

    // Logical y grows upwards from device row 50, at half scale.
    RECT r{10, 10, 30, 50};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Logical y 10 maps to 50 - 5 = 45 and y 50 to 50 - 25 = 25, so top and bottom change places
    // and the fill has to put them in order.
    EXPECT_EQ(canvas.BoundsNot(RGB(255, 255, 255)), (RECT{5, 25, 15, 45}));
    EXPECT_EQ(canvas.PixelsNot(RGB(255, 255, 255)), PixelsOf({5, 25, 15, 45}));

    POINT p[] = {{10, 10}, {30, 50}, {0, 0}};
    LPtoDP(dc, p, 3);
    EXPECT_EQ(p[0], (POINT{5, 45}));
    EXPECT_EQ(p[1], (POINT{15, 25}));
    EXPECT_EQ(p[2], (POINT{0, 50}));
}

TEST(GdiMapping, DPtoLPInvertsLPtoDP)
{
    struct Case {
        int mode;
        POINT windowOrg, windowExt, viewportOrg, viewportExt;
    };
    // Each viewport extent is a whole multiple of its window extent, so no logical unit is lost in
    // pixels. In the second case x 13 becomes (13 - 100) * 3 + 5 = -256, and back (-256 - 5) / 3 +
    // 100 = 13.
    constexpr Case kCases[] = {
        {MM_TEXT, {3, -4}, {1, 1}, {7, 2}, {1, 1}},
        {MM_ANISOTROPIC, {100, 200}, {10, 10}, {5, 5}, {30, -20}},
        {MM_ANISOTROPIC, {0, 0}, {1, 1}, {0, 0}, {-4, 3}},
        {MM_ANISOTROPIC, {-7, 9}, {800, 600}, {0, 0}, {800, -600}},
    };
    for (const auto& c : kCases) {
        TestCanvas canvas(4, 4);
        HDC dc = canvas.dc();
        SetMapMode(dc, c.mode);
        SetWindowOrg(dc, c.windowOrg.x, c.windowOrg.y);
        SetWindowExt(dc, c.windowExt.x, c.windowExt.y);
        SetViewportOrg(dc, c.viewportOrg.x, c.viewportOrg.y);
        SetViewportExt(dc, c.viewportExt.x, c.viewportExt.y);
        for (POINT logical : {POINT{0, 0}, POINT{13, -27}, POINT{-250, 400}, POINT{99, 1}}) {
            POINT p = logical;
            LPtoDP(dc, &p, 1);
            DPtoLP(dc, &p, 1);
            EXPECT_EQ(p, logical) << "mode " << c.mode << " point " << logical.x << "," << logical.y;
        }
    }
    // Where a device pixel spans several logical units, device → logical → device holds.
    TestCanvas canvas(4, 4);
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    // Device x 5 lies at logical 17.5. Both 17 and 18 map to within 1/7 of 5, so rounding to the
    // nearest pixel returns it.
    SetWindowExt(canvas.dc(), 7, 5);
    SetViewportExt(canvas.dc(), 2, -1);
    for (POINT device : {POINT{0, 0}, POINT{5, 9}, POINT{-31, 12}}) {
        POINT p = device;
        DPtoLP(canvas.dc(), &p, 1);
        LPtoDP(canvas.dc(), &p, 1);
        EXPECT_EQ(p, device) << device.x << "," << device.y;
    }
}

TEST(GdiMapping, ExtentsApplyOnlyWhereTheModeUsesThemAndIsotropicKeepsUnitsSquare)
{
    TestCanvas canvas(4, 4);
    HDC dc = canvas.dc();
    SetWindowExt(dc, 10, 10); // ignored in MM_TEXT
    EXPECT_EQ(GetWindowExt(dc), static_cast<DWORD>(MAKELPARAM(1, 1)));
    SetMapMode(dc, MM_ISOTROPIC);
    SetWindowExt(dc, 100, 100);
    SetViewportExt(dc, 200, -50);
    SIZE ext{};
    GetViewportExtEx(dc, &ext);
    // The scales asked for are 2 across and 0.5 down. The smaller one wins, so the width shrinks
    // to 50 while the height keeps its sign.
    EXPECT_EQ(ext, (SIZE{50, -50}));
    EXPECT_EQ(SetWindowExt(dc, 0, 5), 0u); // a zero extent is refused
    SetMapMode(dc, MM_TEXT);
    GetViewportExtEx(dc, &ext);
    EXPECT_EQ(ext, (SIZE{1, 1}));
    // The English mode: 100 units per inch at 96 pixels per inch, y upwards.
    SetMapMode(dc, MM_LOENGLISH);
    POINT p{100, 100};
    LPtoDP(dc, &p, 1);
    EXPECT_EQ(p, (POINT{96, -96}));
}

TEST(GdiDeviceCaps, TrueColourDisplayAndTheEightBitSeam)
{
    OwnedDc ic(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    ASSERT_TRUE(ic);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSX), 96);
    EXPECT_EQ(GetDeviceCaps(ic, LOGPIXELSY), 96);
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
    EXPECT_EQ(GetDeviceCaps(ic, PLANES), 1);
    EXPECT_EQ(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE, 0);
    EXPECT_GT(GetDeviceCaps(ic, HORZRES), 0);
    {
        // The context was made before the override, so its capabilities are looked up at each call
        // and not stored at creation.
        ScopedDisplayBitsPerPixel eightBits(8);
        EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 8);
        EXPECT_EQ(GetDeviceCaps(ic, SIZEPALETTE), 256);
        EXPECT_NE(GetDeviceCaps(ic, RASTERCAPS) & RC_PALETTE, 0);
    }
    EXPECT_EQ(GetDeviceCaps(ic, BITSPIXEL), 24);
    EXPECT_EQ(CreateDC("PRINTER", nullptr, nullptr, nullptr), nullptr);
}

TEST(GdiMapping, ExtremeCoordinatesAreCutToTheDeviceInsteadOfOverflowing)
{
    constexpr int kMax = 2147483647;
    // Written as a difference because 2147483648 does not fit an int.
    constexpr int kMin = -kMax - 1;
    TestCanvas canvas(8, 8);
    HDC dc = canvas.dc();
    RECT everything{kMin, kMin, kMax, kMax};
    FillRect(dc, &everything, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(canvas.PixelsNot(RGB(0, 0, 0)).size(), 0u);

    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    // The right edge would be 4294967293, which wraps to -3 in 32 bits. The white brush makes a
    // stray pixel show on the black canvas.
    PatBlt(dc, kMax - 1, 0, kMax, 4, PATCOPY); // starts far right of the bitmap
    PatBlt(dc, kMin, kMin, kMax, kMax, PATCOPY);
    EXPECT_EQ(canvas.PixelsNot(RGB(0, 0, 0)).size(), 0u);

    // A huge scale: every corner lands far outside, nothing wraps around onto the bitmap.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExt(dc, 1, 1);
    SetViewportExt(dc, kMax, kMin);
    SetViewportOrg(dc, kMax, kMin);
    // Logical x 1 maps to kMax + kMax = 4294967294, which would wrap to -2, right beside the
    // bitmap.
    RECT small{1, 1, 2, 2};
    FillRect(dc, &small, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    BitBlt(dc, kMin, kMin, kMax, kMax, dc, kMax, kMax, SRCCOPY);
    StretchBlt(dc, kMax, kMin, kMin, kMax, dc, kMin, kMax, kMax, kMin, SRCINVERT);
    MoveTo(dc, kMin, kMax);
    LineTo(dc, kMax, kMin);
    RECT text{kMin, kMin, kMax, kMax};
    DrawText(dc, "overflow", -1, &text, DT_CALCRECT);
    POINT p{kMax, kMin};
    LPtoDP(dc, &p, 1);
    DPtoLP(dc, &p, 1);
    EXPECT_EQ(canvas.PixelsNot(RGB(0, 0, 0)).size(), 0u);
}
