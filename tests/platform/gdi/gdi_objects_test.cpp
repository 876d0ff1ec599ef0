/*
 * Checks the life of GDI objects: creation from a description, refusal after deletion, selection
 * into a context, saving and restoring of its state, and the combining of regions. Owner types
 * delete what they hold at the end of a scope. Raw handles are used where a test deletes the
 * object itself and then goes on using the dead handle.
 */
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_region.h"
#include "platform/gdi/qt/gdi_qt.h"

#include <gtest/gtest.h>

namespace {

// palVersion is left as LOGPALETTE sets it, which CreatePalette accepts; the cases for bad headers
// start from this valid palette and change one field.
LOGPALETTE Palette(std::initializer_list<PALETTEENTRY> entries)
{
    LOGPALETTE palette;
    palette.palNumEntries = static_cast<WORD>(entries.size());
    palette.palPalEntry = entries;
    return palette;
}

} // namespace

TEST(GdiObjects, PaletteKeepsItsEntriesAndRejectsBadHeaders)
{
    OwnedPalette palette(CreatePalette(Palette({{10, 20, 30, 0}, {200, 100, 50, 0}, {0, 0, 255, 0}})));
    ASSERT_TRUE(palette);
    WORD count = 0;
    // For a palette GetObject gives the number of entries as a WORD, not a LOGPALETTE, and returns
    // the bytes written.
    EXPECT_EQ(GetObject(palette.get(), sizeof(WORD), &count), static_cast<int>(sizeof(WORD)));
    EXPECT_EQ(count, 3);
    PALETTEENTRY entries[3];
    ASSERT_EQ(GetPaletteEntries(palette, 0, 3, entries), 3u);
    EXPECT_EQ(entries[1], (PALETTEENTRY{200, 100, 50, 0}));
    // The colour is 10 off entry 1 in each channel, a squared distance of 300, against 40600 for
    // entry 0.
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(190, 110, 40)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(palette, RGB(0, 10, 240)), 2u);

    LOGPALETTE wrongVersion = Palette({{1, 2, 3, 0}});
    wrongVersion.palVersion = 0x200;
    EXPECT_EQ(CreatePalette(wrongVersion), nullptr);
    LOGPALETTE tooFewEntries = Palette({{1, 2, 3, 0}});
    // The count claims one entry more than there is; taking it at its word would read past the
    // end.
    tooFewEntries.palNumEntries = 2;
    EXPECT_EQ(CreatePalette(tooFewEntries), nullptr);
    EXPECT_EQ(CreatePalette(Palette({})), nullptr);
    EXPECT_EQ(CreatePalette(static_cast<const LOGPALETTE*>(nullptr)), nullptr);
}

TEST(GdiObjects, DeletedHandlesAreRefusedAndStockObjectsSurviveDeletion)
{
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(1, 2, 3));
    LOGPEN description;
    ASSERT_EQ(GetObject(pen, sizeof(LOGPEN), &description), static_cast<int>(sizeof(LOGPEN)));
    EXPECT_EQ(description.lopnWidth.x, 2);
    EXPECT_EQ(description.lopnColor, RGB(1, 2, 3));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_EQ(GetObject(pen, sizeof(LOGPEN), &description), 0);

    HGDIOBJ white = GetStockObject(WHITE_BRUSH);
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(GetStockObject(WHITE_BRUSH), white);
    // Deleting a stock object reports success but changes nothing, so the description read below
    // is still white.
    EXPECT_TRUE(DeleteObject(white));
    LOGBRUSH brush;
    ASSERT_NE(GetObject(static_cast<HBRUSH>(white), sizeof(LOGBRUSH), &brush), 0);
    EXPECT_EQ(brush.lbColor, RGB(255, 255, 255));
    EXPECT_EQ(GetStockObject(99), nullptr);

    struct StockCase {
        int index;
        COLORREF color;
    };
    constexpr StockCase kBrushes[] = {
        {LTGRAY_BRUSH, RGB(192, 192, 192)}, {GRAY_BRUSH, RGB(128, 128, 128)}, {BLACK_BRUSH, RGB(0, 0, 0)}};
    for (auto [index, color] : kBrushes) {
        ASSERT_NE(GetObject(static_cast<HBRUSH>(GetStockObject(index)), sizeof(LOGBRUSH), &brush), 0) << index;
        EXPECT_EQ(brush.lbColor, color) << index;
    }
    // NULL_BRUSH is a real object with the style BS_NULL, not a null handle, so it can be
    // described like the others.
    ASSERT_NE(GetObject(static_cast<HBRUSH>(GetStockObject(NULL_BRUSH)), sizeof(LOGBRUSH), &brush), 0);
    EXPECT_EQ(brush.lbStyle, BS_NULL);
}

TEST(GdiObjects, SelectObjectReturnsThePreviousObjectAndKeepsADeletedOneUsable)
{
    OwnedDc dc(CreateCompatibleDC(nullptr));
    ASSERT_TRUE(dc);
    HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ original = SelectObject(dc, red);
    EXPECT_EQ(original, GetStockObject(BLACK_PEN));
    EXPECT_TRUE(DeleteObject(red)); // still selected: the context keeps it until replaced
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), red);
    // The dead handle is still returned as the previous object. This call also ends its last use,
    // which is why selecting it again on the next line fails.
    EXPECT_EQ(SelectObject(dc, original), red);
    EXPECT_EQ(SelectObject(dc, red), nullptr); // the handle is gone now
    {
        OwnedBrush brush(CreateSolidBrush(RGB(0, 0, 255)));
        // Declared after the brush, so it is destroyed first and puts the old brush back before
        // the blue one is deleted.
        SelectedObject selected(dc, brush);
        EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), brush.get());
    }
    EXPECT_EQ(GetCurrentObject(dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(nullptr, original), nullptr);
}

TEST(GdiRegions, CombineModesAndBoxes)
{
    OwnedRegion a(CreateRectRgn(0, 0, 10, 10));
    OwnedRegion b(CreateRectRgn(5, 5, 15, 15));
    OwnedRegion result(CreateRectRgn(0, 0, 0, 0));
    struct Case {
        int mode;
        int type;
        RECT box;
        int area;
    };
    // Two squares of 100 overlap in 25: OR gives 200 - 25 = 175, XOR 200 - 50 = 150, DIFF 100 - 25
    // = 75. RGN_COPY takes the first source alone. The area is needed because OR and XOR share
    // their type and box.
    constexpr Case kCases[] = {
        {RGN_AND, SIMPLEREGION, {5, 5, 10, 10}, 25},   {RGN_OR, COMPLEXREGION, {0, 0, 15, 15}, 175},
        {RGN_XOR, COMPLEXREGION, {0, 0, 15, 15}, 150}, {RGN_DIFF, COMPLEXREGION, {0, 0, 10, 10}, 75},
        {RGN_COPY, SIMPLEREGION, {0, 0, 10, 10}, 100},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(CombineRgn(result, a, b, c.mode), c.type) << c.mode;
        RECT box;
        EXPECT_EQ(GetRgnBox(result, &box), c.type) << c.mode;
        EXPECT_EQ(box, c.box) << c.mode;
        int area = 0;
        // The rectangles of a QRegion do not overlap, so their areas can simply be added.
        for (const QRect& r : RegionOf(result))
            area += r.width() * r.height();
        EXPECT_EQ(area, c.area) << c.mode;
    }
    // The destination may be a source; an empty result is NULLREGION.
    SetRectRgn(b, 20, 20, 30, 30);
    EXPECT_EQ(CombineRgn(a, a, b, RGN_AND), NULLREGION);
    // Starts with ones to show that an empty region writes a zero box instead of leaving it alone.
    RECT box{1, 1, 1, 1};
    EXPECT_EQ(GetRgnBox(a, &box), NULLREGION);
    EXPECT_EQ(box, RECT{});
    EXPECT_EQ(CombineRgn(result, a, nullptr, RGN_OR), ERROR);
}

TEST(GdiObjects, RestoreDCBringsBackObjectsColoursAndMappingOfItsLevel)
{
    OwnedDc dc(CreateCompatibleDC(nullptr));
    OwnedPen pen(CreatePen(PS_SOLID, 1, RGB(9, 9, 9)));
    // The level number is kept because the last part of the test restores by it, while -1 means
    // the most recent save.
    const int first = SaveDC(dc);
    SelectObject(dc, pen);
    SetTextColor(dc, RGB(1, 2, 3));
    SetMapMode(dc, MM_ANISOTROPIC);
    SetViewportOrg(dc, 5, 6);
    const int second = SaveDC(dc);
    EXPECT_EQ(second, first + 1);
    SelectObject(dc, GetStockObject(WHITE_PEN));
    SetMapMode(dc, MM_LOENGLISH);
    {
        // Saves a third level and drops it at the end of the block, so that RestoreDC with -1
        // below finds the second level on top.
        SavedDc scoped(dc);
        SetBkMode(dc, TRANSPARENT);
    }
    EXPECT_EQ(GetBkMode(dc), OPAQUE);
    EXPECT_TRUE(RestoreDC(dc, -1));
    // The white pen and MM_LOENGLISH were set after the second save, so they are undone; the pen
    // and mode set before it come back.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen.get());
    EXPECT_EQ(GetMapMode(dc), MM_ANISOTROPIC);
    // Restoring the first level drops the levels above it too.
    SaveDC(dc);
    EXPECT_TRUE(RestoreDC(dc, first));
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // Origin x and y are packed into one DWORD, so zero means that both are back at 0.
    EXPECT_EQ(GetViewportOrg(dc), 0u);
    // Restoring a level also uses it up, so the same number is refused the second time.
    EXPECT_FALSE(RestoreDC(dc, first));
}
