#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <tuple>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_paint.h"
#include "platform/user/qt/user_qt.h"
#include "platform/user/qt/window_qt.h"
#include "tests/support/window_test_support.h"

namespace {

// Reads through a window DC held only for this call. It neither paints nor validates, so a pending
// update region survives the reading.
COLORREF PixelAt(HWND hwnd, int x, int y)
{
    WindowDc dc(hwnd);
    return GetPixel(dc, x, y);
}

// A WM_PAINT handler that fills the whole client area with one colour through BeginPaint.
TestHandler PaintWith(COLORREF color)
{
    // The colour is captured by value because the handler runs long after this function has
    // returned.
    return [color](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        // Must exist before the fill: it limits drawing to the update region and marks that region
        // as painted. The fill below can therefore name the whole client area and still change
        // only the invalid part.
        PaintDc dc(hwnd);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(color);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        return 0;
    };
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255); // the background brush of "TestWindow"

} // namespace

using WindowPaint = WindowTest;

TEST_F(WindowPaint, EraseComesBeforePaintAndPaintingStaysInsideTheUpdateRegion)
{
    HWND hwnd = CreateTopLevel(40, 30);
    testHandler = PaintWith(kRed);
    UpdateWindow(hwnd);
    // A new window starts out wholly invalid with erasing due, so no InvalidateRect is needed
    // before this first paint.
    EXPECT_EQ(Sequence(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(PixelAt(hwnd, 0, 0), kRed);
    EXPECT_EQ(PixelAt(hwnd, 39, 29), kRed);

    messageLog.clear();
    // Right and bottom are exclusive, so the square covers 10 to 19 both ways. The points checked
    // below lie just left, right and beneath it, and in the far corner.
    const RECT square{10, 10, 20, 20};
    InvalidateRect(hwnd, &square, TRUE);
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    EXPECT_EQ(Sequence(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(PixelAt(hwnd, 10, 10), kGreen);
    EXPECT_EQ(PixelAt(hwnd, 19, 19), kGreen);
    for (auto [x, y] : {std::pair{9, 10}, {20, 15}, {15, 20}, {0, 0}})
        EXPECT_EQ(PixelAt(hwnd, x, y), kRed) << x << "," << y;

    // A paint that draws nothing shows what the default erasing left: the class brush,
    // only inside the update region.
    messageLog.clear();
    const RECT corner{0, 0, 5, 5};
    InvalidateRect(hwnd, &corner, TRUE);
    testHandler = nullptr;
    UpdateWindow(hwnd);
    EXPECT_EQ(PixelAt(hwnd, 4, 4), kBlue);
    EXPECT_EQ(PixelAt(hwnd, 5, 5), kRed);

    // Without the erase flag there is no WM_ERASEBKGND.
    messageLog.clear();
    InvalidateRect(hwnd, &corner, FALSE);
    UpdateWindow(hwnd);
    EXPECT_EQ(Sequence(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT}));
}

TEST_F(WindowPaint, UpdateWindowPaintsAtOnceAndOnlyAnInvalidWindow)
{
    HWND hwnd = CreateTopLevel(40, 30);
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    ASSERT_EQ(Received(hwnd, WM_PAINT).size(), 1u); // without any event loop
    RECT pending;
    // BeginPaint has emptied the update region, which is why the second UpdateWindow sends
    // nothing.
    EXPECT_FALSE(GetUpdateRect(hwnd, &pending, FALSE));
    UpdateWindow(hwnd);
    EXPECT_EQ(Received(hwnd, WM_PAINT).size(), 1u);
}

TEST_F(WindowPaint, QtsPaintCyclePaintsAnInvalidatedWindowAndShowsTheSurface)
{
    HWND hwnd = CreateTopLevel(40, 30);
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    messageLog.clear();
    const RECT square{0, 0, 10, 10};
    InvalidateRect(hwnd, &square, TRUE);
    testHandler = PaintWith(kRed);
    // UpdateWindow is not called here; the paint has to come from the event loop.
    ASSERT_TRUE(PumpMessagesUntil([&] { return !Received(hwnd, WM_PAINT).empty(); }));
    EXPECT_EQ(Sequence(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    // The client widget shows the surface.
    const QImage shown = ClientWidget(hwnd)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(20, 20), QColor(0, 255, 0));
}

TEST_F(WindowPaint, AWindowThatDoesNotEraseGetsTheEraseFlagInItsPaint)
{
    HWND hwnd = CreateTopLevel(40, 30, "TestDblClk"); // no background brush
    // Stays empty if the handler never ran, which keeps that case apart from a paint whose erase
    // flag was FALSE.
    std::optional<BOOL> erase;
    testHandler = [&erase](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PaintDc dc(h);
        erase = dc.paint().fErase;
        return 0;
    };
    UpdateWindow(hwnd);
    ASSERT_TRUE(erase.has_value());
    EXPECT_TRUE(*erase);
    // The erase message is still sent once. With no brush to erase with, it goes unanswered and
    // the duty passes to the paint through fErase.
    EXPECT_EQ(Received(hwnd, WM_ERASEBKGND).size(), 1u);
}

TEST_F(WindowPaint, ScrollWindowMovesThePixelsAndInvalidatesTheUncoveredStrip)
{
    HWND hwnd = CreateTopLevel(40, 30);
    // Row y has the red value 8 * y.
    testHandler = [](HWND h, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (message != WM_PAINT)
            return std::nullopt;
        PaintDc dc(h);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                SetPixel(dc, x, y, RGB(static_cast<BYTE>(8 * y), 0, 0));
        return 0;
    };
    UpdateWindow(hwnd);
    // Without the handler no later paint can redraw the gradient, so the pixels below can only
    // come from scrolling.
    testHandler = nullptr;

    // A negative offset moves the content up: row y now shows the former row y + 10, so row 0 has
    // red 80 and row 19 has 232. The bottom ten rows are uncovered.
    ScrollWindow(hwnd, 0, -10, nullptr, nullptr);
    for (int y : {0, 7, 19})
        EXPECT_EQ(PixelAt(hwnd, 3, y), RGB(static_cast<BYTE>(8 * (y + 10)), 0, 0)) << "row " << y;
    RECT invalid;
    ASSERT_TRUE(GetUpdateRect(hwnd, &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{0, 20, 40, 30}));
    // Clears the strip of the first scroll so that the next update rectangle shows the second one
    // alone.
    ValidateRect(hwnd, nullptr);

    // Only the given rectangle moves; the strip it leaves is invalid.
    const RECT band{0, 0, 40, 10};
    // Rows 4 to 9 receive the former rows 0 to 5, and what would leave the band is cut off. Row 9
    // thus holds the original row 15, with red 8 * 15 = 120.
    ScrollWindow(hwnd, 0, 4, &band, nullptr);
    EXPECT_EQ(PixelAt(hwnd, 3, 4), RGB(80, 0, 0)); // row 0 (formerly row 10) moved down by 4
    EXPECT_EQ(PixelAt(hwnd, 3, 9), RGB(120, 0, 0));
    EXPECT_EQ(PixelAt(hwnd, 3, 10), RGB(160, 0, 0)); // outside the band: unchanged
    ASSERT_TRUE(GetUpdateRect(hwnd, &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{0, 0, 40, 4}));
}

TEST_F(WindowPaint, AWindowDcDrawsAtOnceAndResizingKeepsTheSurface)
{
    HWND hwnd = CreateTopLevel(40, 30);
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    testHandler = nullptr;
    {
        WindowDc dc(hwnd);
        SetPixel(dc, 30, 20, kRed); // no update region limits a window DC
    }
    EXPECT_EQ(PixelAt(hwnd, 30, 20), kRed);
    EXPECT_EQ(ClientWidget(hwnd)->grab().toImage().pixelColor(30, 20), QColor(255, 0, 0));

    // Without CS_HREDRAW/CS_VREDRAW only the new part needs painting.
    MoveWindow(hwnd, 10, 10, 60, 30, TRUE);
    RECT invalid;
    ASSERT_TRUE(GetUpdateRect(hwnd, &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{40, 0, 60, 30}));
    EXPECT_EQ(PixelAt(hwnd, 30, 20), kRed);

    // With CS_HREDRAW a change of width makes the whole window invalid.
    ValidateRect(hwnd, nullptr);
    const LONG_PTR style = GetClassLongPtr(hwnd, GCW_STYLE);
    SetClassLongPtr(hwnd, GCW_STYLE, style | CS_HREDRAW);
    // Shrinking from 60 to 50 uncovers nothing new, so the full update rectangle can only come
    // from the class style.
    MoveWindow(hwnd, 10, 10, 50, 30, TRUE);
    // The style is shared by the class, so it is restored before an assertion can end the test
    // early.
    SetClassLongPtr(hwnd, GCW_STYLE, style);
    ASSERT_TRUE(GetUpdateRect(hwnd, &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{0, 0, 50, 30}));
}

TEST_F(WindowPaint, OnAHiDpiScreenTheSurfaceHoldsTheScreensPixelsAndEverythingElseStaysInUnits)
{
    const ScopedPixelRatio ratio(2.0);
    HWND hwnd = CreateTopLevel(40, 30);
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 40, 30}));
    const QImage* surface = DialogSurface(hwnd);
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->size(), QSize(80, 60));
    EXPECT_EQ(WindowPixelRatio(hwnd), 2.0);

    // A paint of a square of units covers its pixels, and only those of the update region.
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    const RECT square{10, 10, 20, 20};
    InvalidateRect(hwnd, &square, FALSE);
    testHandler = PaintWith(kRed);
    UpdateWindow(hwnd);
    testHandler = nullptr;
    for (auto [x, y, color] : {std::tuple{20, 20, kRed}, {39, 39, kRed}, {19, 20, kGreen}, {40, 40, kGreen}})
        EXPECT_EQ(surface->pixel(x, y), qRgb(GetRValue(color), GetGValue(color), GetBValue(color))) << x << "," << y;
    {
        WindowDc dc(hwnd);
        EXPECT_EQ(GetPixelRatio(dc), 2.0);
    }

    // Scrolling moves by units: the red square's top edge goes from pixel row 20 to row 10.
    ScrollWindow(hwnd, 0, -5, nullptr, nullptr);
    EXPECT_EQ(DialogSurface(hwnd)->pixel(20, 10), qRgb(255, 0, 0));
    EXPECT_EQ(DialogSurface(hwnd)->pixel(20, 9), qRgb(0, 255, 0));
    RECT invalid{};
    ASSERT_TRUE(GetUpdateRect(hwnd, &invalid, FALSE));
    EXPECT_EQ(invalid, (RECT{0, 25, 40, 30}));

    // Resizing keeps the ratio and the pixels.
    MoveWindow(hwnd, 10, 10, 60, 30, TRUE);
    EXPECT_EQ(DialogSurface(hwnd)->size(), QSize(120, 60));
    EXPECT_EQ(DialogSurface(hwnd)->pixel(20, 10), qRgb(255, 0, 0));
}

TEST_F(WindowPaint, AWindowShownOnAScreenOfAnotherRatioIsPaintedAnewAtIt)
{
    HWND hwnd = CreateTopLevel(40, 30);
    testHandler = PaintWith(kGreen);
    UpdateWindow(hwnd);
    ASSERT_EQ(DialogSurface(hwnd)->size(), QSize(40, 30));
    messageLog.clear();

    // The next time Qt shows the window, its screen has ratio 2.
    const ScopedPixelRatio ratio(2.0);
    ClientWidget(hwnd)->grab();
    EXPECT_EQ(DialogSurface(hwnd)->size(), QSize(80, 60));
    EXPECT_EQ(Sequence(hwnd, {WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(DialogSurface(hwnd)->pixel(79, 59), qRgb(0, 255, 0));
    RECT client{};
    GetClientRect(hwnd, &client);
    EXPECT_EQ(client, (RECT{0, 0, 40, 30}));
}
