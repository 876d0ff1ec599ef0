// The text view as it paints: what a text file holds is what shows, tabs at their stops.
#include <gtest/gtest.h>

#include "app/main_window.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/user/window_paint.h"
#include "tests/app/main_window_support.h"

namespace {

// True when some pixel of the character cell [left, left + width) of the line is dark.
bool CellHasInk(HWND window, int left, int width, int top, int height)
{
    WindowDc dc(window);
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const COLORREF c = GetPixel(dc, x, y);
            if (GetRValue(c) < 128 && GetGValue(c) < 128 && GetBValue(c) < 128)
                return true;
        }
    }
    return false;
}

TEST_F(MainWindowTest, TheTextViewShowsAmpersandsAndStopsTabsAtTwoCharacters)
{
    // Line 0: a tab, then X, which starts at the second tab stop column (after the margin).
    // Line 1: "a&b" shows all three letters; nothing is taken as a mnemonic prefix.
    dir.Write("pics/notes.txt", "\tX\na&b\n");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    PumpMessages();
    const HWND view = App().textWindow;
    ASSERT_TRUE(IsWindowVisible(view));
    const TextView& text = App().text;
    const int w = text.margin;
    const int h = text.lineHeight;
    ASSERT_GT(w, 0);

    // Line 0: the tab leaves the first two columns empty; X is in the third.
    EXPECT_FALSE(CellHasInk(view, w, 2 * w, 0, h));
    EXPECT_TRUE(CellHasInk(view, 3 * w, w, 0, h));
    // Line 1: a, & and b in columns 0, 1 and 2.
    EXPECT_TRUE(CellHasInk(view, w, w, h, h));
    EXPECT_TRUE(CellHasInk(view, 2 * w, w, h, h));
    EXPECT_TRUE(CellHasInk(view, 3 * w, w, h, h));
    EXPECT_FALSE(CellHasInk(view, 4 * w, 2 * w, h, h));
}

// The dots and accents of capitals lie inside their line: the next line's accents do not
// reach into a line, and the second line's cell shows what the first one's does (the first
// one's accents are not cut by the window's top).
TEST_F(MainWindowTest, TheTextViewsLinesHoldTheAccentsOfCapitals)
{
    // Three lines of accented capitals (UTF-8), the last one without.
    dir.Write("pics/umlaut.txt", "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\n\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\nAOUE\n");
    WriteIni();
    ASSERT_NE(Start(pics), nullptr);
    ASSERT_EQ(ShowFullSize(main, 0), 1);
    PumpMessages();
    const HWND view = App().textWindow;
    const TextView& text = App().text;
    const int w = text.margin;
    const int h = text.lineHeight;
    ASSERT_GT(w, 0);
    // The ink rows of a line's cell, from the top.
    const auto inkRows = [&](int line) {
        std::vector<bool> rows;
        for (int y = line * h; y < (line + 1) * h; ++y)
            rows.push_back(CellHasInk(view, w, 4 * w, y, 1));
        return rows;
    };
    const std::vector<bool> accented = inkRows(0);
    const std::vector<bool> plain = inkRows(2);
    // The capitals without accents leave rows free above them; the accents fill some of
    // those, and the first row of the window (where a cut accent would start) stays empty.
    int plainTop = 0;
    while (plainTop < h && !plain[static_cast<std::size_t>(plainTop)])
        ++plainTop;
    int accentTop = 0;
    while (accentTop < h && !accented[static_cast<std::size_t>(accentTop)])
        ++accentTop;
    EXPECT_LT(accentTop + 1, plainTop) << "no accents above the capitals";
    EXPECT_FALSE(accented.back()) << "the accents of the next line reach into the first one";
    // The second line looks like the first: its accents are within its own cell.
    EXPECT_EQ(inkRows(1), accented);
}

} // namespace
