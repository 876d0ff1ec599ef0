/*
 * Checks that hatch and pattern brushes paint an 8 x 8 cell tied to the device origin, whichever
 * drawing call uses them. Expected pixels come from functions of the device position: Line reads
 * the hatch pictures and DistinctAt gives the colours of the test tile. Because they take the
 * device point and not an offset into the filled area, fills that start in mid-cell reveal a brush
 * aligned to the shape. The tests also cover transparent gaps, monochrome patterns, patterns from
 * packed DIBs, and raster operations that combine the brush with a source or with the existing
 * pixels.
 */
#include <QImage>
#include <gtest/gtest.h>

#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/kernel/endian.h"
#include "tests/support/gdi_test_canvas.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// Line, gap and untouched canvas each have their own colour, so a failed comparison tells which of
// the three was painted.
constexpr COLORREF kInk = RGB(200, 0, 0);
constexpr COLORREF kGap = RGB(0, 0, 180);
constexpr COLORREF kOld = RGB(0, 150, 0);

// The 8 x 8 cell of each hatch style, '#' for the line.
struct HatchCase {
    int style;
    const char* rows[8];
};

// The order matters to one test below, which takes the cross style by its index, 4.
constexpr HatchCase kHatches[] = {
    {HS_HORIZONTAL, {"########", "........", "........", "........", "........", "........", "........", "........"}},
    {HS_VERTICAL, {"#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HS_FDIAGONAL, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
    {HS_BDIAGONAL, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
    {HS_CROSS, {"########", "#.......", "#.......", "#.......", "#.......", "#.......", "#.......", "#......."}},
    {HS_DIAGCROSS, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
};

// The pattern cell of device point (x, y) in a row picture.
bool Line(const HatchCase& c, int x, int y) { return c.rows[y % 8][x % 8] == '#'; }

TEST(HatchBrush, EachStyleFillsItsCellRepeatedFromTheDeviceOrigin)
{
    for (const HatchCase& c : kHatches) {
        // Sixteen pixels hold two cells each way, so the repetition is tested as well as the cell.
        // A pixel left at kOld was not painted.
        TestCanvas canvas(16, 16, kOld);
        SetBkColor(canvas.dc(), kGap);
        OwnedBrush brush(CreateHatchBrush(c.style, kInk));
        ASSERT_TRUE(brush.get() != nullptr) << c.style;
        const RECT r{0, 0, 16, 16};
        ASSERT_TRUE(FillRect(canvas.dc(), &r, brush));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(canvas.At(x, y), Line(c, x, y) ? kInk : kGap)
                    << "style " << c.style << " at " << x << "," << y;
    }
}

TEST(HatchBrush, TransparentModeLeavesTheGapsAndAFillStartsMidCell)
{
    for (const HatchCase& c : kHatches) {
        TestCanvas canvas(20, 20, kOld);
        SetBkColor(canvas.dc(), kGap);
        SetBkMode(canvas.dc(), TRANSPARENT);
        OwnedBrush brush(CreateHatchBrush(c.style, kInk));
        // The fill starts at column 3 and row 5 of the cell, and its 14 x 13 size is no multiple
        // of 8, so the cells at its edges are cut.
        const RECT r{3, 5, 17, 18};
        FillRect(canvas.dc(), &r, brush);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool inside = x >= 3 && x < 17 && y >= 5 && y < 18;
                // The conditional binds last: ink needs both a point inside the fill and a line of
                // the cell. Gaps inside keep kOld although kGap was set, because the mode is
                // transparent.
                ASSERT_EQ(canvas.At(x, y), inside && Line(c, x, y) ? kInk : kOld)
                    << "style " << c.style << " at " << x << "," << y;
            }
    }
}

TEST(HatchBrush, UnknownStylesAndTheLogicalDescription)
{
    // The six styles are numbered 0 to 5, so 6 and -1 are the nearest values outside the range.
    EXPECT_EQ(CreateHatchBrush(6, kInk), nullptr);
    EXPECT_EQ(CreateHatchBrush(-1, kInk), nullptr);
    OwnedBrush brush(CreateHatchBrush(HS_CROSS, kInk));
    LOGBRUSH lb;
    ASSERT_NE(GetObject(brush, sizeof lb, &lb), 0);
    EXPECT_EQ(lb.lbStyle, BS_HATCHED);
    EXPECT_EQ(lb.lbColor, kInk);
    EXPECT_EQ(lb.lbHatch, HS_CROSS);
    // A hatch of an unknown style through CreateBrushIndirect paints solid.
    const LOGBRUSH odd{BS_HATCHED, kInk, 9};
    // The two creation calls treat an unknown style differently: CreateHatchBrush returns null,
    // while this one yields a brush that paints all of the rectangle in kInk.
    OwnedBrush solid(CreateBrushIndirect(&odd));
    TestCanvas canvas(8, 8);
    const RECT r{0, 0, 8, 8};
    FillRect(canvas.dc(), &r, solid);
    EXPECT_TRUE(canvas.PixelsNot(kInk).empty());
}

// An 8 x 8 image whose every pixel is different, so a misplaced tile shows.
QImage Distinct()
{
    // Coordinates run to 7, so 7 * 30 = 210 still fits a channel and the 64 colours stay
    // different.
    QImage image(8, 8, QImage::Format_RGB32);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            image.setPixel(x, y, qRgb(x * 30, y * 30, 77));
    return image;
}

// Repeats the formula of Distinct with a period of 8, so device point (11, 12) gives RGB(90, 120,
// 77). Distinct, DistinctDib and this function must change together.
COLORREF DistinctAt(int x, int y) { return RGB((x % 8) * 30, (y % 8) * 30, 77); }

TEST(PatternBrush, TileFromABitmapAlignsToTheDeviceOrigin)
{
    OwnedBitmap bitmap(CreateBitmapFromImage(Distinct()));
    OwnedBrush brush(CreatePatternBrush(bitmap));
    ASSERT_TRUE(brush.get() != nullptr);
    TestCanvas canvas(24, 24, kOld);
    const RECT r{3, 5, 19, 21};
    FillRect(canvas.dc(), &r, brush);
    EXPECT_EQ(canvas.At(3, 5), DistinctAt(3, 5)); // the fill starts with pattern column 3, row 5
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool inside = x >= 3 && x < 19 && y >= 5 && y < 21;
            ASSERT_EQ(canvas.At(x, y), inside ? DistinctAt(x, y) : kOld) << x << "," << y;
        }
    // The brush holds its own copy of the pixels.
    bitmap.reset();
    // The source bitmap is gone by now, so the right colour at (7, 6), RGB(210, 180, 77), has to
    // come from the brush itself.
    TestCanvas again(8, 8);
    const RECT all{0, 0, 8, 8};
    FillRect(again.dc(), &all, brush);
    EXPECT_EQ(again.At(7, 6), DistinctAt(7, 6));
    EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
}

TEST(PatternBrush, SmallAndMonochromeBitmaps)
{
    // A 2 x 1 bitmap repeats across the cell.
    QImage tiny(2, 1, QImage::Format_RGB32);
    tiny.setPixel(0, 0, qRgb(10, 20, 30));
    tiny.setPixel(1, 0, qRgb(40, 50, 60));
    OwnedBitmap small(CreateBitmapFromImage(tiny));
    OwnedBrush smallBrush(CreatePatternBrush(small));
    TestCanvas canvas(8, 8);
    const RECT all{0, 0, 8, 8};
    FillRect(canvas.dc(), &all, smallBrush);
    // Column 4 is even and shows the first pixel, column 7 is odd and shows the second. The single
    // row repeats downwards, so y makes no difference.
    EXPECT_EQ(canvas.At(4, 3), RGB(10, 20, 30));
    EXPECT_EQ(canvas.At(7, 6), RGB(40, 50, 60));

    // A monochrome pattern takes the text colour for black and the background colour for white.
    std::vector<BYTE> rows(16, 0x00);
    // A row of eight 1-bit pixels takes one byte padded to two, so the step of 2 sets the pixel
    // byte and leaves the padding at 0.
    for (std::size_t i = 0; i < rows.size(); i += 2)
        rows[i] = 0x0F; // left half black, right half white
    OwnedBitmap mono(CreateBitmap(8, 8, 1, 1, rows));
    OwnedBrush monoBrush(CreatePatternBrush(mono));
    // The brush was made without a context, so it takes these colours from the context it paints
    // into. They have to be set before the fill.
    SetTextColor(canvas.dc(), kInk);
    SetBkColor(canvas.dc(), kGap);
    FillRect(canvas.dc(), &all, monoBrush);
    EXPECT_EQ(canvas.At(1, 2), kInk);
    EXPECT_EQ(canvas.At(6, 2), kGap);
}

// A packed 24-bit 8 x 8 bottom-up DIB of Distinct().
std::vector<BYTE> DistinctDib()
{
    // Eight pixels take 24 bytes, already a multiple of 4, so rows have no padding. A 24-bit DIB
    // without a table has its pixels right after the 40-byte header.
    std::vector<BYTE> dib(40 + 8 * 24, 0);
    StoreU32LE(&dib[0], 40);
    StoreI32LE(&dib[4], 8);
    StoreI32LE(&dib[8], 8);
    StoreU16LE(&dib[12], 1);
    StoreU16LE(&dib[14], 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // Picture row y is stored as row 7 - y, since the bottom row comes first; the top row
            // starts at 40 + 7 * 24 = 208.
            BYTE* p = &dib[40 + static_cast<std::size_t>((7 - y) * 24 + x * 3)];
            p[0] = 77;
            p[1] = static_cast<BYTE>(y * 30);
            p[2] = static_cast<BYTE>(x * 30);
        }
    return dib;
}

TEST(PatternBrush, FromAPackedDib)
{
    const std::vector<BYTE> dib = DistinctDib();
    OwnedBrush brush(CreateDIBPatternBrushPt(dib, DIB_RGB_COLORS));
    ASSERT_TRUE(brush.get() != nullptr);
    TestCanvas canvas(16, 16);
    const RECT all{0, 0, 16, 16};
    FillRect(canvas.dc(), &all, brush);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            ASSERT_EQ(canvas.At(x, y), DistinctAt(x, y)) << x << "," << y;
    // Damaged DIBs make no brush: rows cut short, an unknown depth.
    EXPECT_EQ(CreateDIBPatternBrushPt(std::span(dib).first(dib.size() - 1), DIB_RGB_COLORS), nullptr);
    std::vector<BYTE> odd = dib;
    StoreU16LE(&odd[14], 7);
    EXPECT_EQ(CreateDIBPatternBrushPt(odd, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(CreateDIBPatternBrushPt(std::span(dib).first(20), DIB_RGB_COLORS), nullptr);
}

// Every fill that uses the selected brush draws the tile at the same device positions.
TEST(PatternBrush, ShapesAndPatBltUseTheTile)
{
    OwnedBitmap bitmap(CreateBitmapFromImage(Distinct()));
    OwnedBrush brush(CreatePatternBrush(bitmap));
    OwnedPen noPen(CreatePen(PS_NULL, 0, 0));
    struct Case {
        const char* what;
        // A plain function pointer suffices because the lambdas capture nothing; whatever a case
        // needs must come through the context.
        void (*draw)(HDC);
        int x, y; // a point well inside the shape
    };
    const Case kCases[] = {
        {"rectangle", [](HDC dc) { Rectangle(dc, 2, 3, 20, 21); }, 11, 12},
        {"ellipse", [](HDC dc) { Ellipse(dc, 2, 3, 22, 21); }, 12, 11},
        {"polygon",
         [](HDC dc) {
             const POINT points[] = {{1, 1}, {22, 1}, {22, 22}, {1, 22}};
             Polygon(dc, points, 4);
         },
         13, 9},
        {"patblt", [](HDC dc) { PatBlt(dc, 5, 6, 10, 9, PATCOPY); }, 9, 10},
        {"xor drawing mode",
         [](HDC dc) {
             SetROP2(dc, R2_XORPEN);
             Ellipse(dc, 2, 3, 22, 21);
         },
         12, 11},
    };
    for (const Case& c : kCases) {
        // A black canvas makes the xor case comparable with the others, since 0 xor a colour is
        // that colour.
        TestCanvas canvas(24, 24, RGB(0, 0, 0));
        SelectObject(canvas.dc(), brush);
        SelectObject(canvas.dc(), noPen);
        c.draw(canvas.dc());
        // 5 x 5 pixels around the point, each the tile's pixel for its device position.
        for (int y = c.y - 2; y <= c.y + 2; ++y)
            for (int x = c.x - 2; x <= c.x + 2; ++x)
                ASSERT_EQ(canvas.At(x, y), DistinctAt(x, y)) << c.what << " at " << x << "," << y;
        // The brush and pen outlive each canvas and serve the next case, so stock objects take
        // their place before the canvas is destroyed.
        SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
        SelectObject(canvas.dc(), GetStockObject(BLACK_PEN));
    }
}

TEST(HatchBrush, ShapesKeepTheGapsInTransparentModeAndPatInvertCombines)
{
    OwnedBrush brush(CreateHatchBrush(HS_CROSS, kInk));
    const HatchCase& cross = kHatches[4];
    {
        TestCanvas canvas(24, 24, kOld);
        SelectObject(canvas.dc(), brush);
        SetBkMode(canvas.dc(), TRANSPARENT);
        Ellipse(canvas.dc(), 0, 0, 24, 24);
        // The cross has its lines at multiples of 8. Points 9 to 14 lie between those at 8 and 16
        // and well inside the ellipse, so the loop reads gaps that must still show kOld.
        for (int y = 9; y <= 14; ++y)
            for (int x = 9; x <= 14; ++x)
                ASSERT_EQ(canvas.At(x, y), Line(cross, x, y) ? kInk : kOld) << x << "," << y;
        SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    }
    {
        // PATINVERT with an opaque hatch: pixel = pattern xor what was there.
        TestCanvas canvas(16, 16, RGB(255, 255, 255));
        SelectObject(canvas.dc(), brush);
        // With a black background the gaps xor with 0 and stay white. The lines turn 255 into 255
        // xor 200 = 55 in red.
        SetBkColor(canvas.dc(), RGB(0, 0, 0));
        PatBlt(canvas.dc(), 0, 0, 16, 16, PATINVERT);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(canvas.At(x, y), Line(cross, x, y) ? RGB(55, 255, 255) : RGB(255, 255, 255)) << x << "," << y;
        SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    }
}

TEST(PatternBrush, BlitsThatCombineTheSourceWithTheBrushUseTheTile)
{
    // MERGECOPY = source AND pattern: a white source shows the tile, a black one stays black.
    OwnedBitmap bitmap(CreateBitmapFromImage(Distinct()));
    OwnedBrush brush(CreatePatternBrush(bitmap));
    TestCanvas source(16, 16, RGB(255, 255, 255));
    const RECT left{0, 0, 5, 16};
    OwnedBrush black(CreateSolidBrush(RGB(0, 0, 0)));
    FillRect(source.dc(), &left, black);
    TestCanvas canvas(24, 24, kOld);
    SelectObject(canvas.dc(), brush);
    // Source column 0 lands at x = 3, so the five black columns end at x = 7. From x = 8 on the
    // tile shows by device position, not by its distance from the corner of the blit.
    ASSERT_TRUE(BitBlt(canvas.dc(), 3, 2, 16, 16, source.dc(), 0, 0, MERGECOPY));
    for (int y = 2; y < 18; ++y)
        for (int x = 3; x < 19; ++x)
            ASSERT_EQ(canvas.At(x, y), x < 8 ? RGB(0, 0, 0) : DistinctAt(x, y)) << x << "," << y;
    EXPECT_EQ(canvas.At(20, 20), kOld);
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
}

} // namespace
