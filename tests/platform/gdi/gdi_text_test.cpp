/*
 * Checks how text is measured, laid out and drawn. Expected values come from the metrics of the
 * selected font, or from a second canvas that shows the same text placed in a simpler way, so few
 * of them depend on the shapes of the glyphs. The font has to be selected before Metrics or Width
 * is called, since both ask the context. Drawn results are compared as sets of the pixels that are
 * no longer white.
 */
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"

#include <gtest/gtest.h>

#include "tests/support/gdi_test_canvas.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);

using Pixels = std::set<std::pair<int, int>>;

// Builds a new set, because the elements of a std::set cannot be changed in place.
Pixels Shifted(const Pixels& pixels, int dx, int dy)
{
    Pixels result;
    for (auto [x, y] : pixels)
        result.insert({x + dx, y + dy});
    return result;
}

// The calls here leave the pitch at its default, so Courier is asked for with VARIABLE_PITCH too
// and must still come out fixed: the face name decides.
OwnedFont Font(int height, int weight, const char* face, BYTE pitch = VARIABLE_PITCH)
{
    return OwnedFont(CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, PROOF_QUALITY, pitch, face));
}

// Uses EXPECT because a failing ASSERT returns without a value, which only a void function allows.
TEXTMETRIC Metrics(HDC dc)
{
    TEXTMETRIC tm;
    EXPECT_TRUE(GetTextMetrics(dc, &tm));
    return tm;
}

// A length of -1 means that the text ends at its null. The extent holds the width in its low word
// and the height in its high word.
int Width(HDC dc, const char* text) { return LOWORD(GetTextExtent(dc, text, -1)); }

} // namespace

TEST(GdiText, MetricsOfTheMappedFacesAreStableAndFollowTheRequestedHeight)
{
    struct Case {
        const char* face;
        int height;
        int weight;
        bool fixed;
    };
    // Both signs of the height occur: -11 must give tmHeight - tmInternalLeading of exactly 11,
    // while 20 allows a cell of 19 to 21.
    constexpr Case kCases[] = {
        {"Arial", -11, FW_NORMAL, false},  {"MS Sans Serif", -11, FW_BOLD, false}, {"Helv", -11, FW_NORMAL, false},
        {"Courier", -13, FW_NORMAL, true}, {"Arial", 20, FW_NORMAL, false},
    };
    for (const auto& c : kCases) {
        // Two separate contexts with the same font show that the metrics do not depend on the
        // context asked.
        TestCanvas a(4, 4);
        TestCanvas b(4, 4);
        OwnedFont font = Font(c.height, c.weight, c.face);
        SelectedObject sa(a.dc(), font);
        SelectedObject sb(b.dc(), font);
        const TEXTMETRIC tm = Metrics(a.dc());
        const TEXTMETRIC again = Metrics(b.dc());
        EXPECT_EQ(tm.tmHeight, again.tmHeight) << c.face;
        EXPECT_EQ(tm.tmAveCharWidth, again.tmAveCharWidth) << c.face;
        EXPECT_EQ(GetTextExtent(a.dc(), "Vellumi 1.3", -1), GetTextExtent(b.dc(), "Vellumi 1.3", -1)) << c.face;
        EXPECT_GT(tm.tmAveCharWidth, 0) << c.face;
        EXPECT_EQ(tm.tmWeight, c.weight) << c.face;
        // A negative height is the character height, a positive one the whole cell.
        if (c.height < 0)
            EXPECT_EQ(tm.tmHeight - tm.tmInternalLeading, -c.height) << c.face;
        else
            EXPECT_NEAR(tm.tmHeight, c.height, 1) << c.face;
        EXPECT_EQ(tm.tmHeight, tm.tmAscent + tm.tmDescent) << c.face;
        // One check for both kinds of face: the two widths must be equal for a fixed face and must
        // differ for a proportional one.
        EXPECT_EQ(Width(a.dc(), "iiii") == Width(a.dc(), "WWWW"), c.fixed) << c.face;
        // The height of an extent is that of the whole cell, not of the ink, even for a single
        // character.
        EXPECT_EQ(HIWORD(GetTextExtent(a.dc(), "Q", 1)), tm.tmHeight) << c.face;
        // Extents add up: no kerning between runs.
        EXPECT_EQ(Width(a.dc(), "AVAV"), Width(a.dc(), "AV") * 2) << c.face;
    }
    // Arial and Helv are the same face here.
    TestCanvas canvas(4, 4);
    OwnedFont arial = Font(-11, FW_NORMAL, "Arial");
    OwnedFont helv = Font(-11, FW_NORMAL, "Helv");
    SelectObject(canvas.dc(), arial);
    const DWORD arialExtent = GetTextExtent(canvas.dc(), "Thumbnails", -1);
    SelectObject(canvas.dc(), helv);
    EXPECT_EQ(GetTextExtent(canvas.dc(), "Thumbnails", -1), arialExtent);
    // The two fonts are destroyed before the canvas, so its context goes back to a stock font
    // first.
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, StockFixedFontsHaveFixedPitch)
{
    for (int stock : {SYSTEM_FIXED_FONT, ANSI_FIXED_FONT}) {
        TestCanvas canvas(4, 4);
        SelectedObject selected(canvas.dc(), GetStockObject(stock));
        EXPECT_EQ(Width(canvas.dc(), "iiii"), Width(canvas.dc(), "MMMM")) << stock;
        EXPECT_EQ(Width(canvas.dc(), "i"), Metrics(canvas.dc()).tmAveCharWidth) << stock;
    }
    TestCanvas canvas(4, 4);
    SelectedObject selected(canvas.dc(), GetStockObject(SYSTEM_FONT));
    // The counterpart to the loop: with a proportional font the same two strings differ, so the
    // equality above says something about the font.
    EXPECT_NE(Width(canvas.dc(), "iiii"), Width(canvas.dc(), "MMMM"));
}

TEST(GdiText, DrawTextAtTheBottomOfASingleLineRectangle)
{
    OwnedFont font = Font(-11, FW_NORMAL, "Arial");
    TestCanvas top(80, 40);
    TestCanvas bottom(80, 40);
    // Both contexts get the same font and background mode, so that only the vertical placing can
    // make their pixels differ.
    for (TestCanvas* c : {&top, &bottom}) {
        SelectObject(c->dc(), font);
        SetBkMode(c->dc(), TRANSPARENT);
    }
    RECT r{5, 2, 75, 38};
    DrawText(top.dc(), "Xyz", -1, &r, DT_SINGLELINE | DT_TOP);
    const int offset = DrawText(bottom.dc(), "Xyz", -1, &r, DT_SINGLELINE | DT_BOTTOM);
    const TEXTMETRIC tm = Metrics(top.dc());
    // With DT_BOTTOM the result is the distance from the rectangle's top to the bottom of the
    // text, 38 - 2 = 36, not the height of the text.
    EXPECT_EQ(offset, 36);
    const Pixels drawn = top.PixelsNot(kWhite);
    ASSERT_FALSE(drawn.empty());
    // The same pixels, moved down so that the cell ends at the rectangle's bottom.
    EXPECT_EQ(bottom.PixelsNot(kWhite), Shifted(drawn, 0, 36 - tm.tmHeight));
    EXPECT_LE(bottom.BoundsNot(kWhite).bottom, 38);
    TestCanvas centred(80, 40);
    SelectObject(centred.dc(), font);
    SetBkMode(centred.dc(), TRANSPARENT);
    DrawText(centred.dc(), "Xyz", -1, &r, DT_SINGLELINE | DT_VCENTER);
    // The free space is halved in whole pixels: a cell of 15, for example, leaves 21 and moves the
    // text down by 10.
    EXPECT_EQ(centred.PixelsNot(kWhite), Shifted(drawn, 0, (36 - tm.tmHeight) / 2));
    SelectObject(centred.dc(), GetStockObject(SYSTEM_FONT));
    for (TestCanvas* c : {&top, &bottom})
        SelectObject(c->dc(), GetStockObject(SYSTEM_FONT));
}

TEST(GdiText, ExpandedTabsStopEveryTwoAverageCharacterWidths)
{
    TestCanvas tabbed(120, 20);
    TestCanvas placed(120, 20);
    SelectedObject a(tabbed.dc(), GetStockObject(SYSTEM_FIXED_FONT));
    SelectedObject b(placed.dc(), GetStockObject(SYSTEM_FIXED_FONT));
    const int ave = Metrics(tabbed.dc()).tmAveCharWidth;
    ASSERT_GT(ave, 0);
    // The text view's format: expanded tabs, a stop every 2 average widths (0x2C0).
    const UINT format = DT_EXPANDTABS | DT_TABSTOP | (2u << 8);
    RECT r{0, 0, 120, 20};
    SetBkMode(tabbed.dc(), TRANSPARENT);
    SetBkMode(placed.dc(), TRANSPARENT);
    // The text starts with a tab, so b lands on the first stop at 2 * ave. It ends at 3 * ave, and
    // the next tab goes on to 4 * ave.
    DrawText(tabbed.dc(), "\tb\tc", -1, &r, format);
    TextOut(placed.dc(), 2 * ave, 0, "b");
    TextOut(placed.dc(), 4 * ave, 0, "c");
    // Without this, two blank canvases would compare as equal.
    ASSERT_FALSE(placed.PixelsNot(kWhite).empty());
    EXPECT_EQ(tabbed.PixelsNot(kWhite), placed.PixelsNot(kWhite));

    // Three characters pass the first stop; the tab goes on to the next one (4 widths).
    TestCanvas further(120, 20);
    TestCanvas expected(120, 20);
    SelectedObject c(further.dc(), GetStockObject(SYSTEM_FIXED_FONT));
    SelectedObject d(expected.dc(), GetStockObject(SYSTEM_FIXED_FONT));
    SetBkMode(further.dc(), TRANSPARENT);
    SetBkMode(expected.dc(), TRANSPARENT);
    DrawText(further.dc(), "abc\tb", -1, &r, format);
    TextOut(expected.dc(), 0, 0, "abc");
    TextOut(expected.dc(), 4 * ave, 0, "b");
    EXPECT_EQ(further.PixelsNot(kWhite), expected.PixelsNot(kWhite));

    // DT_CALCRECT lies in the byte that DT_TABSTOP takes, so it is measured with the default
    // stops: every eight widths.
    RECT calc{0, 0, 0, 0};
    // DT_CALCRECT is 0x400; next to DT_TABSTOP that bit would be read as part of the tab width, as
    // a stop every 4 characters.
    DrawText(tabbed.dc(), "a\tb", -1, &calc, DT_EXPANDTABS | DT_CALCRECT);
    // The a takes one width, the tab goes on to 8 * ave and b adds one more, 9 * ave in all.
    EXPECT_EQ(calc.right, 8 * ave + ave); // default: every eight widths
}

TEST(GdiText, DrawTextLaysOutPrefixesAlignmentAndWordBreaks)
{
    TestCanvas canvas(200, 100);
    OwnedFont font = Font(-11, FW_NORMAL, "Arial");
    SelectedObject selected(canvas.dc(), font);
    const TEXTMETRIC tm = Metrics(canvas.dc());

    // Empty but not at the origin, to show that DT_CALCRECT keeps left and top and moves only
    // right and bottom.
    RECT calc{10, 10, 10, 10};
    EXPECT_EQ(DrawText(canvas.dc(), "&File", -1, &calc, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    // The ampersand marks the next letter as a prefix and takes no room, so the width is that of
    // File alone. With DT_NOPREFIX below it is measured as a character.
    EXPECT_EQ(calc, (RECT{10, 10, 10 + Width(canvas.dc(), "File"), 10 + tm.tmHeight}));
    DrawText(canvas.dc(), "&File", -1, &calc, DT_SINGLELINE | DT_NOPREFIX | DT_CALCRECT);
    EXPECT_EQ(calc.right, 10 + Width(canvas.dc(), "&File"));

    // Word breaks: each word on its own line in a rectangle narrower than two words.
    const int word = Width(canvas.dc(), "alpha");
    // The 2 extra pixels let alpha fit but leave no room for a second word beside it.
    RECT narrow{0, 0, word + 2, 0};
    EXPECT_EQ(DrawText(canvas.dc(), "alpha beta gamma", -1, &narrow, DT_WORDBREAK | DT_CALCRECT), 3 * tm.tmHeight);
    EXPECT_EQ(narrow.bottom, 3 * tm.tmHeight);
    RECT lines{0, 0, 200, 0};
    // A carriage return with its line feed is one break, and so is a line feed alone: three lines,
    // not four.
    EXPECT_EQ(DrawText(canvas.dc(), "one\r\ntwo\nthree", -1, &lines, DT_CALCRECT), 3 * tm.tmHeight);

    // Right and centred lines end at the rectangle's right edge and sit in its middle.
    SetBkMode(canvas.dc(), TRANSPARENT);
    RECT right{0, 0, 150, 20};
    DrawText(canvas.dc(), "I", -1, &right, DT_RIGHT | DT_SINGLELINE);
    const RECT ink = canvas.BoundsNot(kWhite);
    EXPECT_LE(ink.right, 150);
    // The cell of the letter reaches from 150 minus its width to 150. The ink may be narrower than
    // the cell, so both edges are bounds and not exact values.
    EXPECT_GE(ink.left, 150 - Width(canvas.dc(), "I"));
    // An empty single line still measures one cell high, while a null text of length 0 gives 0.
    EXPECT_EQ(DrawText(canvas.dc(), "", 0, &right, DT_SINGLELINE | DT_CALCRECT), tm.tmHeight);
    EXPECT_EQ(DrawText(canvas.dc(), nullptr, 0, &right, 0), 0);
}

TEST(GdiText, OpaqueTextFillsItsCellAndTransparentTextOnlyInks)
{
    TestCanvas canvas(100, 30);
    SelectedObject selected(canvas.dc(), GetStockObject(ANSI_VAR_FONT));
    // No background mode is set on this canvas: a new context is opaque, so the red fills the
    // whole cell behind the letters.
    SetBkColor(canvas.dc(), RGB(255, 0, 0));
    TextOut(canvas.dc(), 4, 3, "Wide");
    const DWORD extent = GetTextExtent(canvas.dc(), "Wide", 4);
    EXPECT_EQ(canvas.BoundsNot(kWhite), (RECT{4, 3, 4 + LOWORD(extent), 3 + HIWORD(extent)}));
    EXPECT_EQ(canvas.At(4, 3), RGB(255, 0, 0));

    TestCanvas clear(100, 30);
    SelectedObject font(clear.dc(), GetStockObject(ANSI_VAR_FONT));
    SetBkMode(clear.dc(), TRANSPARENT);
    // The point given to TextOut is now the right end of the baseline, so the text lies left of x
    // 60 and stands on y 20.
    SetTextAlign(clear.dc(), TA_BASELINE | TA_RIGHT);
    TextOut(clear.dc(), 60, 20, "Wide");
    const RECT ink = clear.BoundsNot(kWhite);
    EXPECT_LE(ink.right, 60);
    // No letter of this word goes below the baseline. The bottom of the bounds is exclusive, so 21
    // allows ink down to row 20.
    EXPECT_LE(ink.bottom, 21);
    EXPECT_EQ(clear.At(4, 3), kWhite);
}

TEST(GdiText, BytesAreUtf8WhenValidAndAnsiOtherwise)
{
    TestCanvas canvas(4, 4);
    SelectedObject selected(canvas.dc(), GetStockObject(ANSI_VAR_FONT));
    // The first text is valid UTF-8. In the second a lone E9 byte is not, so it is read as ANSI,
    // and both give the same three characters.
    EXPECT_EQ(GetTextExtent(canvas.dc(), "\xC3\xA9t\xC3\xA9", -1), GetTextExtent(canvas.dc(), "\xE9t\xE9", -1));
    // A lone 0x80 cannot start a UTF-8 sequence, so it falls back to ANSI, where it is the euro
    // sign.
    EXPECT_EQ(GetTextExtent(canvas.dc(), "\x80", 1), GetTextExtent(canvas.dc(), "\xE2\x82\xAC", -1)); // euro sign
    // Equal extents could also come from characters that take no room at all, so the width must
    // not be zero.
    EXPECT_NE(Width(canvas.dc(), "\xE9"), 0);
}
