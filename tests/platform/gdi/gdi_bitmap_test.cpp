/*
 * Checks, by pixel and by byte, that bitmaps built from DIB data decode, read back and blit as
 * expected. The bitmap tests mostly pack a header with DibInfo, create a bitmap on a screen
 * information context and read it through BitmapImage, GetDIBits or GetBitmapBits. The blit tests
 * draw into a TestCanvas and compare it with a formula, a table or a second drawing made another
 * way. Two orders matter throughout: DIB rows start at the bottom unless the height is negative,
 * and DIB colours are stored blue first, while COLORREF keeps red in its low byte.
 */
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/kernel/endian.h"
#include "tests/support/gdi_test_canvas.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// A DIB header (40 bytes) with its colour table, built field by field.
std::vector<BYTE> DibInfo(int width, int height, int bitCount, std::vector<COLORREF> colors = {})
{
    // The vector starts zeroed, and the fields not stored below rely on that: compression at
    // offset 16 stays BI_RGB, the image size at 20 stays 0, and so does the fourth byte of each
    // table entry.
    std::vector<BYTE> info(40 + 4 * colors.size());
    StoreU32LE(info.data(), 40);
    StoreU32LE(info.data() + 4, static_cast<std::uint32_t>(width));
    // A negative height survives the cast as two's complement, so -9 is stored as 0xFFFFFFF7 and
    // marks a DIB whose rows run from the top.
    StoreU32LE(info.data() + 8, static_cast<std::uint32_t>(height));
    StoreU16LE(info.data() + 12, 1);
    StoreU16LE(info.data() + 14, static_cast<std::uint16_t>(bitCount));
    // Offset 32 holds the number of table entries in use. It has to agree with the bytes that
    // follow the header; one test below overwrites it to break that agreement.
    StoreU32LE(info.data() + 32, static_cast<std::uint32_t>(colors.size()));
    for (std::size_t i = 0; i < colors.size(); ++i) {
        // Table entries are laid out blue, green, red, reserved, the reverse of the byte order in
        // a COLORREF.
        info[40 + 4 * i] = GetBValue(colors[i]);
        info[41 + 4 * i] = GetGValue(colors[i]);
        info[42 + 4 * i] = GetRValue(colors[i]);
    }
    return info;
}

// QRgb and COLORREF hold red and blue at opposite ends, so the channels are taken apart and packed
// again; comparing the raw integers would swap them.
COLORREF ImagePixel(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
}

// An information context is enough here, because the tests use it to create, measure and read
// bitmaps and do their drawing in memory contexts.
OwnedDc Screen() { return OwnedDc(CreateIC("DISPLAY", nullptr, nullptr, nullptr)); }

constexpr COLORREF kA = RGB(200, 10, 10);
constexpr COLORREF kB = RGB(10, 200, 10);
constexpr COLORREF kC = RGB(10, 10, 200);
constexpr COLORREF kD = RGB(90, 90, 90);

// A 24-bit bitmap whose pixel (x, y) is RGB(10 x, 10 y, 77), in a memory context.
struct Numbered {
    // Member initialisation creates the canvas before the body runs, so SetPixel already has a
    // context to draw in.
    explicit Numbered(int w, int h) : canvas(w, h)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                SetPixel(canvas.dc(), x, y, Color(x, y));
    }
    // The casts wrap once 10 * x or 10 * y passes 255, so colours repeat from coordinate 26 on.
    // The largest source here is 6 pixels wide, where the values stop at 50.
    static COLORREF Color(int x, int y) { return RGB(static_cast<BYTE>(10 * x), static_cast<BYTE>(10 * y), 77); }
    TestCanvas canvas;
};

} // namespace

TEST(GdiBitmaps, CreateDIBitmapDecodesEveryDepthBottomRowFirst)
{
    // Three pixels wide and two rows high; the bottom row comes first in the bits.
    struct Case {
        int bitCount;
        std::vector<COLORREF> table;
        std::vector<BYTE> bits;
    };
    // Rows are padded to four bytes. In the 1-bit case the first row, 0b10100000, gives the
    // indices 1, 0, 1 and so kB, kA, kB, which is the bottom row of the picture. In the 4-bit case
    // 0x01, 0x20 gives 0, 1, 2 with the high nibble first. The 24-bit rows have no table and take
    // 9 bytes plus 3 of padding.
    const Case kCases[] = {
        {1, {kA, kB}, {0b10100000, 0, 0, 0, 0b01000000, 0, 0, 0}},
        {4, {kA, kB, kC, kD}, {0x01, 0x20, 0, 0, 0x32, 0x10, 0, 0}},
        {8, {kA, kB, kC, kD}, {1, 0, 1, 0, 3, 2, 1, 0}},
        {24, {}, {10, 10, 200, 10, 200, 10, 10, 10, 200, 0, 0, 0, 90, 90, 90, 200, 10, 10, 10, 200, 10, 0, 0, 0}},
    };
    // Indexed by case, then row from the top, then column, so each entry lists its rows in the
    // opposite order to the bits above. A case added there needs its entry at the same position
    // here.
    const COLORREF expected[4][2][3] = {
        {{kA, kB, kA}, {kB, kA, kB}},
        {{kD, kC, kB}, {kA, kB, kC}},
        {{kD, kC, kB}, {kB, kA, kB}},
        {{kD, kC, kB}, {kA, kB, kA}},
    };
    OwnedDc screen = Screen();
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        const auto& c = kCases[i];
        const auto info = DibInfo(3, 2, c.bitCount, c.table);
        OwnedBitmap bitmap(CreateDIBitmap(screen, info, CBM_INIT, c.bits, DIB_RGB_COLORS));
        // Stops the test at a failed creation, before a null bitmap reaches BitmapImage.
        ASSERT_TRUE(bitmap) << c.bitCount;
        const QImage image = BitmapImage(bitmap);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                EXPECT_EQ(ImagePixel(image, x, y), expected[i][y][x]) << c.bitCount << " bits at " << x << "," << y;
    }
}

TEST(GdiBitmaps, CreateDIBitmapRefusesDamagedInput)
{
    OwnedDc screen = Screen();
    // Exactly enough for a 3 x 2 picture at 8 bits: 3 bytes padded to 4, times two rows. Cutting
    // one byte off therefore makes the bits too short, and the other 3 x 2 cases at 8 bits cannot
    // fail for lack of data.
    const std::vector<BYTE> bits(8, 0);
    auto info = DibInfo(3, 2, 8, {kA});
    EXPECT_EQ(CreateDIBitmap(screen, info, CBM_INIT, std::span(bits).first(7), DIB_RGB_COLORS), nullptr);
    auto shortTable = DibInfo(3, 2, 8, {kA, kB});
    StoreU32LE(shortTable.data() + 32, 3); // says three entries, holds two
    EXPECT_EQ(CreateDIBitmap(screen, shortTable, CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
    auto compressed = DibInfo(3, 2, 8, {kA});
    // Offset 16 is the compression field, which DibInfo leaves at zero.
    StoreU32LE(compressed.data() + 16, BI_RLE8);
    EXPECT_EQ(CreateDIBitmap(screen, compressed, CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
    auto odd = DibInfo(3, 2, 7, {kA});
    EXPECT_EQ(CreateDIBitmap(screen, odd, CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
    // A row takes 3 * 2^20 bytes and the picture 3 * 2^40. Computed in 32 bits that product wraps
    // to 0, and the 8 bytes given would then seem to be enough, so the case needs a size check in
    // wider arithmetic.
    auto huge = DibInfo(1 << 20, 1 << 20, 24);
    EXPECT_EQ(CreateDIBitmap(screen, huge, CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
    // Twenty bytes is half of the 40-byte header, so the fields from offset 20 on cannot be read.
    EXPECT_EQ(CreateDIBitmap(screen, std::span(info).first(20), CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
    EXPECT_EQ(CreateDIBitmap(nullptr, info, CBM_INIT, bits, DIB_RGB_COLORS), nullptr);
}

TEST(GdiBitmaps, GetDIBitsGivesBackThe24BitRows)
{
    // Five pixels: 15 bytes padded to 16 per row.
    constexpr int kWidth = 5;
    constexpr int kHeight = 3;
    std::vector<BYTE> bits(16 * kHeight, 0);
    // The values run from 1 to 34 + 70 + 1 = 105 and no two are equal, since 17 and 34 are not
    // multiples of 5. A swapped row, pixel or channel therefore shows up in the comparison.
    for (int y = 0; y < kHeight; ++y)
        for (int i = 0; i < 3 * kWidth; ++i)
            bits[16 * y + i] = static_cast<BYTE>(17 * y + 5 * i + 1);
    const auto info = DibInfo(kWidth, kHeight, 24);
    OwnedDc screen = Screen();
    OwnedBitmap bitmap(CreateDIBitmap(screen, info, CBM_INIT, bits, DIB_RGB_COLORS));
    ASSERT_TRUE(bitmap);

    auto back = DibInfo(kWidth, kHeight, 24);
    // 0xEE is 238, above every value in bits, so a colour byte that GetDIBits fails to write makes
    // the comparison fail.
    std::vector<BYTE> out(bits.size(), 0xEE);
    // With 15 colour bytes in a 16-byte row, byte 15 is the whole padding. It is 0 in bits as
    // well, which lets the two vectors be compared in one go.
    for (int y = 0; y < kHeight; ++y)
        out[16 * y + 15] = 0; // the padding byte stays as it was
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, kHeight, out, back, DIB_RGB_COLORS), kHeight);
    EXPECT_EQ(out, bits);
    // DibInfo left the image size at offset 20 as 0, so the 48 found here was written into the
    // header by GetDIBits.
    EXPECT_EQ(LoadU32LE(back.data() + 20), 16u * kHeight);

    // Part of the scan lines: lines 1 and 2 counted from the bottom.
    std::vector<BYTE> part(32, 0);
    EXPECT_EQ(GetDIBits(screen, bitmap, 1, 2, part, back, DIB_RGB_COLORS), 2);
    EXPECT_TRUE(std::equal(part.begin(), part.end(), bits.begin() + 16));
}

TEST(GdiBitmaps, GetDIBitsAt8BitsPicksTheNearestEntryOfTheTable)
{
    OwnedDc screen = Screen();
    const auto info24 = DibInfo(4, 1, 24);
    // Blue, green, red and a grey of 100, each stored blue first; four pixels make 12 bytes, so
    // the row needs no padding.
    const std::vector<BYTE> bits = {250, 5, 5, 5, 250, 5, 5, 5, 250, 100, 100, 100};
    OwnedBitmap bitmap(CreateDIBitmap(screen, info24, CBM_INIT, bits, DIB_RGB_COLORS));
    ASSERT_TRUE(bitmap);

    // A table given in the header is used as it stands.
    auto given = DibInfo(4, 1, 8, {RGB(0, 0, 0), RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(128, 128, 128)});
    std::vector<BYTE> out(4);
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, out, given, DIB_RGB_COLORS), 1);
    // Blue, green and red fall to the entries of their own hue. The grey of 100 is 28 away from
    // entry 4 in each channel but 100 away from black, so it takes index 4.
    EXPECT_EQ(out, (std::vector<BYTE>{1, 2, 3, 4}));

    // A selected palette is written into the table.
    LOGPALETTE logPalette;
    logPalette.palNumEntries = 2;
    // Palette entries are red, green, blue, flags: entry 0 is a grey of 90 and entry 1 a blue of
    // 240.
    logPalette.palPalEntry = {{90, 90, 90, 0}, {0, 0, 240, 0}};
    OwnedPalette palette(CreatePalette(logPalette));
    auto table = DibInfo(4, 1, 8, {0, 0});
    {
        // The inner scope ends this selection before the last part of the test, which expects
        // standard colours and not this palette.
        SelectedPalette selected(screen, palette);
        EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, out, table, DIB_RGB_COLORS), 1);
    }
    // Blue matches entry 1. Green is nearer to the grey: its squared distance is 85² + 160² + 85²
    // = 40050, against 117750 to the blue entry.
    EXPECT_EQ(out, (std::vector<BYTE>{1, 0, 0, 0}));
    // Entry 1 starts at 40 + 4 = 44. The palette gave its blue third, but the table stores it
    // first, so both checks also cover the change of order.
    EXPECT_EQ(table[44 + 0], 240); // entry 1, blue
    EXPECT_EQ(table[40 + 2], 90);  // entry 0, red

    // An all-black table is filled with the standard one.
    auto blank = DibInfo(4, 1, 8, std::vector<COLORREF>(256, 0));
    EXPECT_EQ(GetDIBits(screen, bitmap, 0, 1, out, blank, DIB_RGB_COLORS), 1);
    // Follows each index back to its table entry instead of fixing the index, so the layout of the
    // standard table may change as long as a close colour is in it. Entry and pixel are both
    // stored blue first, so c names the same channel in each.
    for (int x = 0; x < 4; ++x) {
        const BYTE* entry = blank.data() + 40 + 4 * out[x];
        const BYTE* pixel = bits.data() + 3 * x;
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(entry[c], pixel[c], 30) << "pixel " << x;
    }
}

TEST(GdiBitmaps, GetObjectAndGetBitmapBitsDescribeTheDeviceLayout)
{
    OwnedDc screen = Screen();
    const auto info = DibInfo(3, 2, 24);
    const std::vector<BYTE> bits = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 0, 0};
    OwnedBitmap bitmap(CreateDIBitmap(screen, info, CBM_INIT, bits, DIB_RGB_COLORS));
    BITMAP bm;
    ASSERT_EQ(GetObject(bitmap.get(), sizeof(BITMAP), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidth, 3);
    EXPECT_EQ(bm.bmHeight, 2);
    // DIB rows are padded to 4 bytes, giving 12 here, while device rows are padded to 2. Code that
    // mixes up the two strides reads skewed rows.
    EXPECT_EQ(bm.bmWidthBytes, 10); // 9 bytes padded to 16 bits
    EXPECT_EQ(bm.bmPlanes, 1);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    std::vector<BYTE> raw(20, 0xEE);
    EXPECT_EQ(GetBitmapBits(bitmap, 20, raw.data()), 20);
    // Top row first: the second DIB row.
    EXPECT_EQ(raw, (std::vector<BYTE>{11, 12, 13, 14, 15, 16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // A request shorter than the bitmap is met with just that many bytes, and the return value
    // says how many.
    EXPECT_EQ(GetBitmapBits(bitmap, 4, raw.data()), 4);

    // Ten pixels take two bytes a row. 0xFF, 0xC0 sets all ten of the top row; 0x00, 0x40 sets
    // just the last one, x = 9. The six unused low bits stay 0, so the bytes can be compared
    // directly.
    OwnedBitmap mono(CreateBitmap(10, 2, 1, 1, std::vector<BYTE>{0xFF, 0xC0, 0x00, 0x40}));
    ASSERT_EQ(GetObject(mono.get(), sizeof(BITMAP), &bm), static_cast<int>(sizeof(BITMAP)));
    EXPECT_EQ(bm.bmWidthBytes, 2);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    std::vector<BYTE> monoBits(4);
    EXPECT_EQ(GetBitmapBits(mono, 4, monoBits.data()), 4);
    EXPECT_EQ(monoBits, (std::vector<BYTE>{0xFF, 0xC0, 0x00, 0x40}));
    // One plane of 8 bits is refused here, though 8-bit DIBs are accepted above: those are
    // converted to the device format.
    EXPECT_EQ(CreateBitmap(2, 2, 1, 8), nullptr);
}

TEST(GdiBitmaps, CompatibleBitmapOfANewMemoryContextIsMonochrome)
{
    OwnedDc screen = Screen();
    OwnedDc memory(CreateCompatibleDC(screen));
    BITMAP bm;
    OwnedBitmap colour(CreateCompatibleBitmap(screen, 4, 4));
    GetObject(colour.get(), sizeof(BITMAP), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 24);
    // A fresh memory context holds a 1 x 1 monochrome bitmap, and compatibility follows the bitmap
    // selected in it. For a colour bitmap, pass the screen context as above.
    OwnedBitmap mono(CreateCompatibleBitmap(memory, 4, 4));
    GetObject(mono.get(), sizeof(BITMAP), &bm);
    EXPECT_EQ(bm.bmBitsPixel, 1);
}

TEST(GdiBlits, StretchBltPicksTheNearestSourcePixels)
{
    // Source row: columns 0..5; the destination pixel takes the column whose centre is nearest.
    struct Case {
        int srcX, srcWidth, destWidth;
        std::vector<int> columns;
    };
    // The column is srcX + floor((x + 0.5) * srcWidth / destWidth). Shrinking 3 to 2 gives 0.75
    // and 2.25, hence columns 0 and 2. Enlarging 2 to 5 from column 1 gives 0.2, 0.6, 1.0, 1.4 and
    // 1.8, hence 1, 1, 2, 2, 2.
    const Case kCases[] = {
        {0, 4, 2, {1, 3}},          {0, 3, 2, {0, 2}},       {0, 2, 4, {0, 0, 1, 1}},
        {1, 2, 5, {1, 1, 2, 2, 2}}, {2, 4, 4, {2, 3, 4, 5}}, {0, 6, 3, {1, 3, 5}},
    };
    Numbered source(6, 4);
    for (const auto& c : kCases) {
        TestCanvas dest(8, 8);
        // This mode copies single source pixels. An averaging mode would give mixed colours that
        // no Numbered pixel has.
        SetStretchBltMode(dest.dc(), COLORONCOLOR);
        ASSERT_TRUE(StretchBlt(dest.dc(), 1, 1, c.destWidth, 2, source.canvas.dc(), c.srcX, 0, c.srcWidth, 4, SRCCOPY));
        for (int x = 0; x < c.destWidth; ++x) {
            // The same rule applies to rows: 4 reduced to 2 picks source rows 1 and 3.
            EXPECT_EQ(dest.At(1 + x, 1), Numbered::Color(c.columns[x], 1)) << c.srcWidth << "->" << c.destWidth;
            EXPECT_EQ(dest.At(1 + x, 2), Numbered::Color(c.columns[x], 3)) << c.srcWidth << "->" << c.destWidth;
        }
        EXPECT_EQ(dest.BoundsNot(RGB(255, 255, 255)), (RECT{1, 1, 1 + c.destWidth, 3}));
    }
    // A negative destination width mirrors.
    TestCanvas mirrored(4, 1);
    // Starting at 3 with a width of -3 covers columns 0 to 2, and column 0 receives source column
    // 2.
    StretchBlt(mirrored.dc(), 3, 0, -3, 1, source.canvas.dc(), 0, 0, 3, 1, SRCCOPY);
    for (int x = 0; x < 3; ++x)
        EXPECT_EQ(mirrored.At(x, 0), Numbered::Color(2 - x, 0));
}

TEST(GdiBlits, BitBltCopiesFromASourceOffsetAndCombinesWithTheRasterOperations)
{
    Numbered source(5, 5);
    TestCanvas dest(6, 6);
    ASSERT_TRUE(BitBlt(dest.dc(), 1, 2, 3, 2, source.canvas.dc(), 2, 1, SRCCOPY));
    EXPECT_EQ(dest.PixelsNot(RGB(255, 255, 255)), PixelsOf({1, 2, 4, 4}));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dest.At(1 + x, 2 + y), Numbered::Color(2 + x, 1 + y));

    struct Case {
        DWORD rop;
        COLORREF expected;
    };
    // The bit patterns overlap partly, so the operations give different results. For red, 0x0F and
    // 0x55 give 0x05 with AND, 0x5F with OR and 0x5A with XOR.
    constexpr COLORREF kSource = RGB(0x0F, 0xF0, 0x33);
    constexpr COLORREF kDest = RGB(0x55, 0x55, 0xFF);
    constexpr COLORREF kBrush = RGB(0x80, 0x01, 0x02);
    const Case kCases[] = {
        {SRCCOPY, kSource},
        {SRCAND, RGB(0x05, 0x50, 0x33)},
        {SRCPAINT, RGB(0x5F, 0xF5, 0xFF)},
        {SRCINVERT, RGB(0x5A, 0xA5, 0xCC)},
        {DSTINVERT, RGB(0xAA, 0xAA, 0x00)},
        {PATCOPY, kBrush},
        {NOTSRCCOPY, RGB(0xF0, 0x0F, 0xCC)},
        {BLACKNESS, RGB(0, 0, 0)},
    };
    TestCanvas src(1, 1, kSource);
    for (const auto& c : kCases) {
        TestCanvas target(1, 1, kDest);
        // Declared before the selection so that, as destruction runs in reverse, the selection
        // ends before the brush is deleted.
        OwnedBrush brush(CreateSolidBrush(kBrush));
        SelectedObject selected(target.dc(), brush);
        BitBlt(target.dc(), 0, 0, 1, 1, src.dc(), 0, 0, c.rop);
        EXPECT_EQ(target.At(0, 0), c.expected) << std::hex << c.rop;
    }
    EXPECT_FALSE(BitBlt(dest.dc(), 0, 0, 1, 1, nullptr, 0, 0, SRCCOPY));
}

TEST(GdiBlits, MonochromeSourcesTakeTheTextAndBackgroundColours)
{
    OwnedDc screen = Screen();
    OwnedDc memory(CreateCompatibleDC(screen));
    // 0x80 sets the first pixel to white and leaves the second black.
    OwnedBitmap mask(CreateBitmap(2, 1, 1, 1, std::vector<BYTE>{0x80, 0x00}));
    SelectedObject selected(memory, mask);
    TestCanvas dest(2, 1);
    SetTextColor(dest.dc(), RGB(1, 2, 3));
    SetBkColor(dest.dc(), RGB(4, 5, 6));
    BitBlt(dest.dc(), 0, 0, 2, 1, memory, 0, 0, SRCCOPY);
    EXPECT_EQ(dest.At(0, 0), RGB(4, 5, 6)); // white pixel: background colour
    EXPECT_EQ(dest.At(1, 0), RGB(1, 2, 3)); // black pixel: text colour

    // Into a monochrome bitmap, the source's background colour becomes white.
    TestCanvas colour(2, 1, RGB(9, 9, 9));
    SetPixel(colour.dc(), 1, 0, RGB(200, 0, 0));
    // Here the background colour is set on the source context, while the expansion above used the
    // colours of the destination.
    SetBkColor(colour.dc(), RGB(9, 9, 9));
    BitBlt(memory, 0, 0, 2, 1, colour.dc(), 0, 0, SRCCOPY);
    std::vector<BYTE> bits(2);
    GetBitmapBits(mask, 2, bits.data());
    EXPECT_EQ(bits[0], 0x80);
}

TEST(GdiBlits, StretchDIBitsCountsSourceRowsFromTheBottom)
{
    const auto info = DibInfo(2, 3, 8, {kA, kB, kC});
    const std::vector<BYTE> bits = {0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0}; // bottom row kA, top row kC
    TestCanvas dest(2, 2);
    // Source row 0 is the bottom one, so a height of 2 takes the kA and kB rows and leaves kC out.
    // kB is the higher of the two and lands at the top.
    EXPECT_EQ(StretchDIBits(dest.dc(), 0, 0, 2, 2, 0, 0, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY), 2);
    EXPECT_EQ(dest.At(0, 0), kB);
    EXPECT_EQ(dest.At(1, 1), kA);
}

// Drawn from the DIB, a part of a picture (only that part is converted) gives what the device
// bitmap of the whole DIB gives: inside, past the edges, stretched sharp and averaged, for
// bottom-up and top-down rows.
TEST(GdiBlits, StretchDIBitsOfAPartDrawsWhatTheWholeDevicePictureDraws)
{
    constexpr int kWidth = 13;
    constexpr int kHeight = 9;
    struct Case {
        const char* what;
        int x, y, cx, cy;               // destination
        int srcX, srcTop, srcCx, srcCy; // source, counted from the top row
        int mode;
    };
    // Source rows are counted from the top for both drawings. The cases past the edges ask for
    // pixels the picture lacks, such as columns -3 to -1, and there too the two ways must agree.
    const Case kCases[] = {
        {"one to one, inside", 2, 3, 5, 4, 4, 2, 5, 4, COLORONCOLOR},
        {"the whole", 0, 0, kWidth, kHeight, 0, 0, kWidth, kHeight, COLORONCOLOR},
        {"past the right and bottom edges", 1, 1, 8, 8, 9, 5, 8, 8, COLORONCOLOR},
        {"past the left and top edges", 1, 1, 6, 6, -3, -2, 6, 6, COLORONCOLOR},
        {"enlarged", 0, 0, 17, 19, 3, 1, 6, 7, COLORONCOLOR},
        {"shrunk, averaged", 0, 0, 3, 2, 1, 2, 11, 6, HALFTONE},
        {"mirrored", 10, 0, -7, 5, 2, 3, 7, 5, COLORONCOLOR},
    };
    OwnedDc screen = Screen();
    for (const bool bottomUp : {true, false}) {
        auto info = DibInfo(kWidth, bottomUp ? kHeight : -kHeight, 24);
        // 39 bytes round up to 40: (39 + 3) / 4 * 4.
        const std::size_t stride = (3 * kWidth + 3) / 4 * 4;
        std::vector<BYTE> bits(stride * kHeight);
        for (int row = 0; row < kHeight; ++row) {
            const int y = bottomUp ? kHeight - 1 - row : row; // the picture's row, from the top
            for (int x = 0; x < kWidth; ++x) {
                BYTE* p = bits.data() + stride * static_cast<std::size_t>(row) + 3 * static_cast<std::size_t>(x);
                p[0] = static_cast<BYTE>(19 * x + 7 * y);
                p[1] = static_cast<BYTE>(29 * y);
                p[2] = static_cast<BYTE>(11 * x * y);
            }
        }
        OwnedBitmap whole(CreateDIBitmap(screen, info, CBM_INIT, bits, DIB_RGB_COLORS));
        ASSERT_TRUE(whole);
        OwnedDc memory(CreateCompatibleDC(screen));
        SelectedObject selected(memory, whole);
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.what) + (bottomUp ? ", bottom-up" : ", top-down"));
            TestCanvas fromPart(20, 20, kD);
            TestCanvas fromDevice(20, 20, kD);
            SetStretchBltMode(fromPart.dc(), c.mode);
            SetStretchBltMode(fromDevice.dc(), c.mode);
            // StretchDIBits counts bottom-up source rows from the bottom. For srcTop 2 and height
            // 4 of 9 rows, the part starts at 9 - 2 - 4 = 3; past the bottom edge the result turns
            // negative, as 9 - 5 - 8 = -4.
            const int dibY = bottomUp ? kHeight - c.srcTop - c.srcCy : c.srcTop;
            StretchDIBits(fromPart.dc(), c.x, c.y, c.cx, c.cy, c.srcX, dibY, c.srcCx, c.srcCy, bits, info,
                          DIB_RGB_COLORS, SRCCOPY);
            StretchBlt(fromDevice.dc(), c.x, c.y, c.cx, c.cy, memory, c.srcX, c.srcTop, c.srcCx, c.srcCy, SRCCOPY);
            // Two untouched canvases would also be equal, so something must have been drawn for
            // the comparison below to count.
            EXPECT_NE(fromPart.PixelsNot(kD).size(), 0u);
            EXPECT_EQ(BitmapImage(fromPart.bitmap()), BitmapImage(fromDevice.bitmap()));
        }
    }
}

TEST(GdiBitmaps, DrawingIntoAMonochromeBitmapGivesBlackOrWhite)
{
    OwnedDc memory(CreateCompatibleDC(nullptr));
    OwnedBitmap mono(CreateCompatibleBitmap(memory, 16, 1));
    SelectedObject selected(memory, mono);
    struct Case {
        COLORREF color;
        bool white;
    };
    constexpr Case kCases[] = {
        {RGB(200, 200, 200), true}, {RGB(100, 100, 100), false}, {RGB(255, 255, 0), true}, {RGB(0, 0, 255), false}};
    for (std::size_t i = 0; i < std::size(kCases); ++i) {
        OwnedBrush brush(CreateSolidBrush(kCases[i].color));
        // Cell i covers pixels 4i to 4i + 3, one half of a byte, so each colour shows up as a
        // nibble of F or 0.
        RECT cell{static_cast<LONG>(4 * i), 0, static_cast<LONG>(4 * i + 4), 1};
        FillRect(memory, &cell, brush);
    }
    std::vector<BYTE> bits(2);
    ASSERT_EQ(GetBitmapBits(mono, 2, bits.data()), 2);
    // Cells 0 and 2 are white and sit in the high nibbles. Yellow becomes white and pure blue
    // black, so the choice follows brightness and not whether a channel is full.
    EXPECT_EQ(bits, (std::vector<BYTE>{0xF0, 0xF0}));
}
