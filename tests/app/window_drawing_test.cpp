/*
 * Checks three drawing helpers by reading back the pixels they leave. DrawFrame3D draws on a test
 * canvas, while DrawProgress and PaintPanel draw in windows created for the test. The fixture
 * builds a dialog with one child control and hands the same ProgressTarget to each DrawProgress
 * call, so the tests can also see which dialog was remembered.
 */
#include "app/window_drawing.h"

#include <gtest/gtest.h>
#include <set>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/user/window_paint.h"
#include "tests/support/gdi_test_canvas.h"
#include "tests/support/window_test_support.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
// The bar's colour, but also the class background of the test windows, so a blue pixel alone does
// not prove that a bar was drawn.
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kProgressId = 1045;

using Pixels = std::set<std::pair<int, int>>;

COLORREF WindowPixel(HWND hwnd, int x, int y)
{
    WindowDc dc(hwnd);
    return GetPixel(dc, x, y);
}

class ProgressTest : public WindowTest {
protected:
    // A failed assertion here ends SetUp, and GoogleTest then skips the test body, so the tests
    // can rely on control_.
    void SetUp() override
    {
        WindowTest::SetUp();
        dialog_ = CreateTopLevel(200, 100);
        control_ = Create("TestWindow", WS_CHILD | WS_VISIBLE, 10, 10, kWidth, kHeight, dialog_, kProgressId);
        ASSERT_NE(control_, nullptr);
        PumpMessages();
    }

    // The colour every pixel of the control should have with a bar of the given width
    // (negative: no bar).
    void ExpectProgress(int bar, const char* what)
    {
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                COLORREF expected = kWhite;
                // Both lines stop short of the far corners: at 50 x 12 pixels the left one ends at
                // y = 10 and the top one at x = 47. The right and bottom edges are expected white,
                // like the empty ground, and need no case.
                if ((x == 0 && y <= kHeight - 2) || (y == 0 && x <= kWidth - 3))
                    expected = kBlack; // the sunken frame's dark lines
                else if (bar >= 0 && x >= 2 && x < bar + 2 && y >= 2 && y < kHeight - 2)
                    expected = kBlue;
                // A failure leaves only this helper, so the first wrong pixel ends the comparison
                // while the caller goes on with its next percentage.
                ASSERT_EQ(WindowPixel(control_, x, y), expected) << what << " at " << x << "," << y;
            }
        }
    }

    static constexpr int kWidth = 50;
    static constexpr int kHeight = 12;
    HWND dialog_ = nullptr;
    ProgressTarget target_; // the dialog a bar was last drawn in
    HWND control_ = nullptr;
};

} // namespace

TEST(WindowDrawing, DrawFrame3DDrawsExactlyItsTwoPairsOfLines)
{
    TestCanvas canvas(40, 20);
    OwnedPen light(CreatePen(PS_SOLID, 1, RGB(192, 192, 192)));
    OwnedPen dark(CreatePen(PS_SOLID, 1, kBlack));
    DrawFrame3D(canvas.dc(), light, dark, 10, 10, 20, 5);
    Pixels lightPixels, darkPixels;
    // Whatever is neither white nor the light grey lands in darkPixels, so a stray colour is
    // caught by the check for black further down.
    for (auto [x, y] : canvas.PixelsNot(kWhite))
        (canvas.At(x, y) == RGB(192, 192, 192) ? lightPixels : darkPixels).insert({x, y});
    // Light: (10, 13) up to (10, 10), then right to (28, 10), the end points left out.
    Pixels expectedLight = PixelsOf({10, 11, 11, 14});
    for (auto p : PixelsOf({10, 10, 28, 11}))
        expectedLight.insert(p);
    // Dark: (29, 11) down to (29, 14), then left to (10, 14).
    Pixels expectedDark = PixelsOf({29, 11, 30, 14});
    for (auto p : PixelsOf({11, 14, 30, 15}))
        expectedDark.insert(p);
    EXPECT_EQ(lightPixels, expectedLight);
    EXPECT_EQ(darkPixels, expectedDark);
    for (auto [x, y] : darkPixels)
        EXPECT_EQ(canvas.At(x, y), kBlack);
    EXPECT_EQ(GetCurrentObject(canvas.dc(), OBJ_PEN), dark.get()); // the pens stay selected
    // The pens are destroyed before the canvas, and GDI does not allow deleting a pen that is
    // still selected, so a stock pen takes its place.
    SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
}

TEST_F(ProgressTest, FillsTheStatedRectanglesAtEachPercentage)
{
    struct Case {
        int percent;
        int bar;
    };
    // The full bar covers x = 2 to 46. Half of 45 is cut down to 22. Percentages outside 0 to 100
    // leave the frame without a bar, and 101 follows 100 so that the full bar has to be erased.
    constexpr Case kCases[] = {{-1, -1}, {0, 0}, {50, 22}, {100, 45}, {101, -1}};
    for (auto [percent, bar] : kCases) {
        DrawProgress(dialog_, kProgressId, percent, target_);
        ExpectProgress(bar, std::to_string(percent).c_str());
    }
    EXPECT_EQ(target_.dialog, dialog_);
}

TEST_F(ProgressTest, DoesNothingForAHiddenOrClosedDialog)
{
    // Fills target_ first, so that the later checks can tell an unchanged target from an empty
    // one.
    DrawProgress(dialog_, kProgressId, 100, target_);
    EXPECT_EQ(target_.dialog, dialog_);

    // A hidden dialog is neither painted nor remembered.
    HWND hidden = CreateTopLevel(100, 50);
    HWND hiddenControl = Create("TestWindow", WS_CHILD | WS_VISIBLE, 0, 0, kWidth, kHeight, hidden, kProgressId);
    PumpMessages();
    ShowWindow(hidden, SW_HIDE);
    // At 0 percent a painted control would be white at (30, 5); at 100 the bar would be blue
    // there, just like the untouched background.
    DrawProgress(hidden, kProgressId, 0, target_);
    EXPECT_EQ(WindowPixel(hiddenControl, 30, 5), kBlue); // the class background, untouched
    EXPECT_EQ(target_.dialog, dialog_);

    // A closed dialog: nothing, and no crash.
    DestroyWindow(dialog_);
    PumpMessages();
    DrawProgress(dialog_, kProgressId, 50, target_);
    DrawProgress(nullptr, kProgressId, 50, target_);
    // Only the handle values are compared, as the window itself is gone: neither call may replace
    // or clear the remembered dialog.
    EXPECT_EQ(target_.dialog, dialog_);
}

TEST_F(ProgressTest, PaintPanelPaintsARaisedFrameAndTextOnTheGivenContext)
{
    HWND window = CreateTopLevel(120, 40);
    PumpMessages();
    OwnedBrush grey(CreateSolidBrush(RGB(128, 128, 128)));
    const int tabs[2] = {40, 80};
    {
        WindowDc dc(window);
        PaintPanel(window, dc, 0, grey, kFrameRaised, "Arial", 8, FW_NORMAL, RGB(255, 0, 0), "A\tB", tabs);
        EXPECT_EQ(GetBkMode(dc), OPAQUE); // restored
    }
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(WindowPixel(window, 0, 5), kWhite);                // raised: light left edge
    EXPECT_EQ(WindowPixel(window, client.right - 1, 5), kBlack); // dark right edge
    EXPECT_EQ(WindowPixel(window, client.right / 2, client.bottom - 1), kBlack);
    EXPECT_EQ(WindowPixel(window, 60, 30), RGB(128, 128, 128));
    // Text ink near the left and at the first tab stop, nothing between.
    bool inkLeft = false, inkAtTab = false, inkBetween = false;
    // Starts at 1 to keep the frame's top and left lines out of the search for ink. The
    // conditional picks the flag to set: x = 8 sets inkLeft, x = 20 inkBetween and x = 45
    // inkAtTab.
    for (int y = 1; y < 15; ++y)
        for (int x = 1; x < 60; ++x) {
            const COLORREF c = WindowPixel(window, x, y);
            if (c == RGB(128, 128, 128))
                continue;
            (x < 15 ? inkLeft : x >= 40 ? inkAtTab : inkBetween) = true;
        }
    EXPECT_TRUE(inkLeft);
    EXPECT_TRUE(inkAtTab);
    EXPECT_FALSE(inkBetween);
}
