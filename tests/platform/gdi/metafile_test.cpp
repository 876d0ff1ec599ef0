/*
 * Builds small Windows metafiles in memory, hands them to the metafile functions and checks
 * handles, callbacks and the pixels left on a canvas. The usual path runs from WmfBuilder through
 * a GlobalBlock and SetMetaFileBits to a handle that is played on a TestCanvas. Coordinates mostly
 * run backwards in the records: y before x, and bottom, right, top, left for rectangles. Objects
 * are named by slot number and a create record fills the first free slot, so the order of create
 * and select records matters.
 */
#include "platform/gdi/metafile.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi_objects.h"
#include "tests/support/wmf_builder.h"
#include "tests/support/gdi_test_canvas.h"

namespace {

using testing_wmf::WmfBuilder;

constexpr COLORREF kWhite = RGB(255, 255, 255);

GlobalBlock Block(const std::vector<std::uint8_t>& bytes)
{
    GlobalBlock b = GlobalBlock::Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), b.data());
    return b;
}

// Plays the records of wmf on a white canvas.
void Play(TestCanvas& canvas, const WmfBuilder& wmf)
{
    HMETAFILE metafile = SetMetaFileBits(Block(wmf.Bits()));
    ASSERT_NE(metafile, nullptr);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), metafile));
    EXPECT_TRUE(DeleteMetaFile(metafile));
}

// Puts a solid brush in slot 0 and a null pen (style 5) in slot 1 and selects both, so shapes that
// follow are filled without an outline. Both slots must be free, so call it before other records
// that create objects. RGB(0, 0, 255) is 0x00FF0000 and is stored as the words 0 and 0xFF.
WmfBuilder& SolidBrushAndNullPen(WmfBuilder& wmf, COLORREF colour)
{
    return wmf.Record(META_CREATEBRUSHINDIRECT, {0, int(colour & 0xFFFF), int(colour >> 16), 0})
        .Record(META_SELECTOBJECT, {0})
        .Record(META_CREATEPENINDIRECT, {5, 0, 0, 0, 0})
        .Record(META_SELECTOBJECT, {1});
}

TEST(MetaFilePlayer, HandlesAndHeader)
{
    EXPECT_EQ(SetMetaFileBits(Block({1, 2, 3})), nullptr);
    auto bits = WmfBuilder().Bits();
    bits[2] = 7; // header size other than 9 words
    EXPECT_EQ(SetMetaFileBits(Block(bits)), nullptr);
    HMETAFILE metafile = SetMetaFileBits(Block(WmfBuilder().Bits()));
    ASSERT_NE(metafile, nullptr);
    EXPECT_TRUE(DeleteMetaFile(metafile));
    EXPECT_FALSE(DeleteMetaFile(metafile));
    TestCanvas canvas(4, 4);
    EXPECT_FALSE(PlayMetaFile(canvas.dc(), metafile));
}

TEST(MetaFilePlayer, EnumerationSeesEveryRecordInOrder)
{
    WmfBuilder wmf;
    wmf.Objects(3).Record(META_SETBKMODE, {1}).Record(META_MOVETO, {5, 6}).Record(META_LINETO, {7, 8});
    HMETAFILE metafile = SetMetaFileBits(Block(wmf.Bits()));
    TestCanvas canvas(10, 10);
    std::vector<std::pair<WORD, DWORD>> seen;
    int tableSize = 0;
    EXPECT_TRUE(EnumMetaFile(
        canvas.dc(), metafile,
        [&](HDC, HANDLETABLE* table, const METARECORD* r, int objects, LPARAM data) {
            EXPECT_EQ(data, 42);
            seen.emplace_back(r->rdFunction, r->rdSize);
            tableSize = static_cast<int>(table->objectHandle.size());
            EXPECT_EQ(objects, 3);
            return 1;
        },
        42));
    // A record's size counts 3 words for its size and function fields plus its parameters: one
    // parameter gives 4, two give 5. The end record is not reported to the callback.
    const std::vector<std::pair<WORD, DWORD>> expected = {{META_SETBKMODE, 4}, {META_MOVETO, 5}, {META_LINETO, 5}};
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(tableSize, 3);
    // A callback that returns 0 ends the enumeration.
    int calls = 0;
    EXPECT_FALSE(EnumMetaFile(
        canvas.dc(), metafile, [&](HDC, HANDLETABLE*, const METARECORD*, int, LPARAM) { return ++calls, 0; }, 0));
    EXPECT_EQ(calls, 1);
    DeleteMetaFile(metafile);
}

TEST(MetaFilePlayer, DamagedRecordsEndThePlayback)
{
    struct Case {
        const char* what;
        std::uint32_t size; // the second record's size in words
    };
    // A record cannot be shorter than its 3 header words, and a size of 0 would also keep a reader
    // on the same spot for ever. Twice 0xFFFFFFFF does not fit in 32 bits, so the length check has
    // to withstand that overflow.
    constexpr Case kCases[] = {{"size 0", 0}, {"size 2", 2}, {"past the end", 1000}, {"huge", 0xFFFFFFFF}};
    for (const auto& c : kCases) {
        WmfBuilder wmf;
        wmf.Record(META_SETBKMODE, {1}).Record(META_LINETO, {1, 1});
        auto bits = wmf.Bits();
        // The file header takes 18 bytes and the first record 4 words, or 8 bytes, so the second
        // record's size field starts at byte 26.
        StoreU32LE(&bits[18 + 8], c.size);
        HMETAFILE metafile = SetMetaFileBits(Block(bits));
        ASSERT_NE(metafile, nullptr);
        TestCanvas canvas(4, 4);
        int calls = 0;
        EXPECT_FALSE(EnumMetaFile(
            canvas.dc(), metafile, [&](HDC, HANDLETABLE*, const METARECORD*, int, LPARAM) { return ++calls, 1; }, 0))
            << c.what;
        EXPECT_EQ(calls, 1) << c.what;
        DeleteMetaFile(metafile);
    }
    // Missing end record: the data end before it.
    auto bits = WmfBuilder().Record(META_SETBKMODE, {1}).Bits();
    bits.erase(bits.end() - 6, bits.end());
    HMETAFILE metafile = SetMetaFileBits(Block(bits));
    TestCanvas canvas(4, 4);
    EXPECT_FALSE(PlayMetaFile(canvas.dc(), metafile));
    DeleteMetaFile(metafile);
    // Records too short for their parameters are not played.
    HANDLETABLE table;
    table.objectHandle.assign(2, nullptr);
    for (WORD function : {META_RECTANGLE, META_POLYGON, META_CREATEPENINDIRECT, META_EXTTEXTOUT, META_DIBSTRETCHBLT,
                          META_TEXTOUT, META_ARC}) {
        const std::uint8_t two[] = {1, 0};
        // The size of 4 words agrees with the data: 3 header words and one parameter word, where a
        // rectangle alone needs four parameters.
        METARECORD record{4, function, two};
        EXPECT_FALSE(PlayMetaFileRecord(canvas.dc(), &table, &record, 2)) << std::hex << function;
    }
    EXPECT_EQ(table.objectHandle[0], nullptr);
}

TEST(MetaFilePlayer, ObjectsGoIntoFreeSlots)
{
    TestCanvas canvas(20, 20);
    HANDLETABLE table;
    table.objectHandle.assign(2, nullptr);
    // Plays the builder's first record straight from its bytes, without a metafile, so that the
    // table keeps its objects between calls. The size is at byte 18, the function at 22 and the
    // parameters at 24; the 8-word pen record has 8 * 2 - 6 = 10 parameter bytes.
    auto play = [&](WmfBuilder& one) {
        auto bits = one.Bits();
        const DWORD words = LoadU32LE(&bits[18]);
        METARECORD record{words, LoadU16LE(&bits[22]), {bits.data() + 24, words * 2 - 6}};
        return PlayMetaFileRecord(canvas.dc(), &table, &record, 2);
    };
    WmfBuilder pen;
    pen.Record(META_CREATEPENINDIRECT, {0, 1, 0, 0xFF, 0});
    EXPECT_TRUE(play(pen));
    EXPECT_NE(table.objectHandle[0], nullptr);
    EXPECT_TRUE(play(pen));
    EXPECT_NE(table.objectHandle[1], nullptr);
    EXPECT_TRUE(play(pen)); // no room: the new pen is deleted at once
    WmfBuilder remove;
    remove.Record(META_DELETEOBJECT, {0});
    EXPECT_TRUE(play(remove));
    EXPECT_EQ(table.objectHandle[0], nullptr);
    EXPECT_TRUE(play(pen));
    EXPECT_NE(table.objectHandle[0], nullptr);
    // Records that name the pen as a clip region or a palette leave it alone.
    WmfBuilder misuse;
    // Slot 0 holds a pen at this point. The record still counts as played, and the clip box
    // checked below must stay the whole 20-pixel canvas.
    misuse.Record(META_SELECTCLIPREGION, {0});
    EXPECT_TRUE(play(misuse));
    WmfBuilder palette;
    palette.Record(META_SELECTPALETTE, {0});
    EXPECT_TRUE(play(palette));
    RECT clip{};
    EXPECT_EQ(GetClipBox(canvas.dc(), &clip), SIMPLEREGION);
    EXPECT_EQ(clip.right, 20);
    // The table belongs to this test and not to a metafile playback, so the objects left in it
    // have to be deleted here.
    for (HGDIOBJ object : table.objectHandle)
        DeleteObject(object);
}

TEST(MetaFilePlayer, ShapesLandWhereGdiPutsThem)
{
    struct Case {
        const char* what;
        WmfBuilder records;
        RECT bounds; // of the non-white pixels, right and bottom exclusive
    };
    auto with = [](std::initializer_list<std::pair<WORD, std::vector<int>>> records) {
        WmfBuilder wmf;
        SolidBrushAndNullPen(wmf, RGB(0, 0, 255));
        for (const auto& [function, words] : records)
            wmf.Raw(function, words);
        return wmf;
    };
    // The rectangle's {9, 8, 3, 2} is bottom, right, top, left, and without a pen GDI stops one
    // pixel short of right and bottom, hence 7 and 8. The pie runs counterclockwise from (19, 10)
    // to (10, 0), the upper right quarter. PATBLT stores its raster operation low word first, then
    // height 4, width 5, y 6 and x 7, so it ends at 12 and 10. Polygon points are stored x first.
    const Case kCases[] = {
        {"rectangle", with({{META_RECTANGLE, {9, 8, 3, 2}}}), {2, 3, 7, 8}},
        {"ellipse", with({{META_ELLIPSE, {20, 20, 4, 4}}}), {4, 4, 19, 19}},
        {"polygon", with({{META_POLYGON, {3, 2, 2, 12, 2, 2, 12}}}), {2, 2, 12, 12}},
        {"quarter pie", with({{META_PIE, {0, 10, 10, 19, 20, 20, 0, 0}}}), {10, 0, 19, 10}},
        {"patblt", with({{META_PATBLT, {0x0021, 0x00F0, 4, 5, 6, 7}}}), {7, 6, 12, 10}},
        {"pixel", with({{META_SETPIXEL, {0x00FF, 0, 11, 13}}}), {13, 11, 14, 12}},
        // R2_NOP: the shape leaves the picture alone.
        {"no-op drawing mode",
         with({{META_SETROP2, {11}},
               {META_RECTANGLE, {9, 8, 3, 2}},
               {META_SETROP2, {13}},
               {META_SETPIXEL, {0x00FF, 0, 11, 13}}}),
         {13, 11, 14, 12}},
    };
    for (const auto& c : kCases) {
        TestCanvas canvas(24, 24);
        Play(canvas, c.records);
        const RECT b = canvas.BoundsNot(kWhite);
        // One pixel of slack allows for rounding at curved and slanted edges. The no-op case still
        // holds with it: a painted rectangle would move the left edge from 13 to 2.
        EXPECT_NEAR(b.left, c.bounds.left, 1) << c.what;
        EXPECT_NEAR(b.top, c.bounds.top, 1) << c.what;
        EXPECT_NEAR(b.right, c.bounds.right, 1) << c.what;
        EXPECT_NEAR(b.bottom, c.bounds.bottom, 1) << c.what;
    }
}

TEST(MetaFilePlayer, DibRecordsAndClipping)
{
    // A 2 × 2 24-bit DIB stretched to 8 × 8 at (4, 4): red bottom row, green top row.
    std::vector<int> words = {0x0020, 0x00CC, 2, 2, 0, 0, 8, 8, 4, 4};
    std::vector<std::uint8_t> dib(40 + 16);
    StoreU32LE(&dib[0], 40);
    StoreI32LE(&dib[4], 2);
    StoreI32LE(&dib[8], 2);
    StoreU16LE(&dib[12], 1);
    StoreU16LE(&dib[14], 24);
    // Pixels are stored blue, green, red, and a positive height puts the bottom row first, so
    // bytes 2 and 5 are the red parts of its two pixels. The 6 bytes of a row are padded to 8,
    // which puts the top row at 48.
    dib[40 + 2] = 255;
    dib[40 + 5] = 255; // bottom row red
    dib[48 + 1] = 255;
    dib[48 + 4] = 255; // top row green
    for (std::size_t i = 0; i < dib.size(); i += 2)
        words.push_back(dib[i] | (dib[i + 1] << 8));
    WmfBuilder wmf;
    wmf.Raw(META_DIBSTRETCHBLT, words);
    TestCanvas canvas(16, 16);
    Play(canvas, wmf);
    // The image covers 4 to 11 in both directions, with 4 x 4 canvas pixels for each source pixel,
    // so 5 lies in the top row, 10 in the bottom row and 13 outside.
    EXPECT_EQ(canvas.At(5, 5), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(10, 10), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(13, 13), kWhite);

    // Clipping to a rectangle keeps a fill inside it.
    WmfBuilder clipped;
    clipped.Record(META_INTERSECTCLIPRECT, {6, 6, 2, 2});
    SolidBrushAndNullPen(clipped, RGB(0, 0, 0)).Record(META_RECTANGLE, {16, 16, 0, 0});
    TestCanvas small(16, 16);
    Play(small, clipped);
    const RECT b = small.BoundsNot(kWhite);
    EXPECT_EQ(b.left, 2);
    EXPECT_EQ(b.right, 6);
    // The playback leaves the context's own state as it was.
    EXPECT_EQ(small.At(10, 10), kWhite);
    RECT clip{};
    GetClipBox(small.dc(), &clip);
    EXPECT_EQ(clip.right, 16);
}

TEST(MetaFilePlayer, Text)
{
    WmfBuilder wmf;
    // A 16-pixel font, then "Hi" at (2, 2) in red on an opaque yellow background.
    std::vector<std::uint8_t> font(18 + 6);
    // A negative height asks for the height of the characters without the internal leading. The
    // face name starts at byte 18, and its sixth byte stays 0 as the terminator.
    StoreU16LE(&font[0], static_cast<WORD>(-16));
    StoreU16LE(&font[8], 400);
    std::copy_n("Arial", 5, font.begin() + 18);
    wmf.Bytes(META_CREATEFONTINDIRECT, font)
        .Record(META_SELECTOBJECT, {0})
        .Record(META_SETTEXTCOLOR, {0x00FF, 0})
        .Record(META_SETBKCOLOR, {0xFFFF, 0})
        .Record(META_SETBKMODE, {2})
        .Record(META_TEXTOUT, {2, 'H' | ('i' << 8), 2, 2})
        .Record(META_EXTTEXTOUT, {30, 2, 1, 0x0002, 0, 28, 40, 40, 'X'});
    TestCanvas canvas(48, 48);
    Play(canvas, wmf);
    bool red = false;
    // Glyph shapes depend on the font that is found, so the test looks for some pure red pixel
    // near the text instead of fixed positions.
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 20; ++x)
            red = red || canvas.At(x, y) == RGB(255, 0, 0);
    EXPECT_TRUE(red);
    EXPECT_EQ(canvas.At(1, 1), kWhite);
    // ExtTextOut with ETO_OPAQUE fills its rectangle with the background colour.
    EXPECT_EQ(canvas.At(38, 38), RGB(255, 255, 0));
}

} // namespace

namespace {

TEST(MetaFilePlayer, HatchedAndPatternBrushesPaintTheirPatterns)
{
    // A red HS_VERTICAL hatch on an opaque blue background, filling 0..15 x 0..15 without a pen.
    WmfBuilder hatched;
    hatched.Objects(2)
        .Record(META_SETBKCOLOR, {0x0000, 0x00FF})
        .Record(META_SETBKMODE, {2})
        .Record(META_CREATEBRUSHINDIRECT, {2, 0x00FF, 0, HS_VERTICAL})
        .Record(META_SELECTOBJECT, {0})
        .Record(META_CREATEPENINDIRECT, {5, 0, 0, 0, 0})
        .Record(META_SELECTOBJECT, {1})
        .Record(META_RECTANGLE, {17, 17, 1, 1});
    TestCanvas canvas(20, 20);
    Play(canvas, hatched);
    // The pattern is aligned to the canvas origin and not to the rectangle's corner at 1, so the
    // red line falls on x = 8. Without a pen the fill ends at 15, although the rectangle names 17.
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 16; ++x)
            ASSERT_EQ(canvas.At(x, y), x % 8 == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255)) << x << "," << y;
    EXPECT_EQ(canvas.At(17, 17), kWhite);

    // A DIB pattern brush: a 1-bit 8 x 8 DIB of black and white columns, alternating.
    std::vector<std::uint8_t> dib(40 + 8 + 8 * 4, 0);
    StoreU32LE(&dib[0], 40);
    StoreI32LE(&dib[4], 8);
    StoreI32LE(&dib[8], 8);
    StoreU16LE(&dib[12], 1);
    StoreU16LE(&dib[14], 1);
    dib[44] = 255;
    dib[45] = 255;
    dib[46] = 255; // colour 1 white, colour 0 black
    // The highest bit is the leftmost pixel, so 0x55 gives even columns colour 0 and odd ones
    // colour 1. Each row is padded to 4 bytes, of which the first holds all 8 pixels.
    for (int row = 0; row < 8; ++row)
        dib[48 + static_cast<std::size_t>(row) * 4] = 0x55; // 0 1 0 1 ...
    std::vector<int> words = {5, 0};
    for (std::size_t i = 0; i < dib.size(); i += 2)
        words.push_back(dib[i] | (dib[i + 1] << 8));
    WmfBuilder pattern;
    pattern.Objects(1)
        .Raw(META_DIBCREATEPATTERNBRUSH, words)
        .Record(META_SELECTOBJECT, {0})
        .Record(META_PATBLT, {0x0021, 0x00F0, 8, 8, 0, 0});
    TestCanvas patterned(12, 12, RGB(0, 255, 0));
    Play(patterned, pattern);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(patterned.At(x, y), x % 2 == 0 ? RGB(0, 0, 0) : kWhite) << x << "," << y;
    EXPECT_EQ(patterned.At(9, 9), RGB(0, 255, 0));
}

} // namespace

TEST(MetaFile, AStaleHandleIsRefusedAfterANewMetafileTookItsPlace)
{
    HMETAFILE first = SetMetaFileBits(Block(WmfBuilder().Bits()));
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(DeleteMetaFile(first));
    // Made after the first was deleted, so that its place is free to be used again. The new handle
    // must differ all the same, or the old one would reach the new metafile.
    HMETAFILE second = SetMetaFileBits(Block(WmfBuilder().Bits()));
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_FALSE(DeleteMetaFile(first));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_FALSE(PlayMetaFile(dc, first));
    EXPECT_TRUE(PlayMetaFile(dc, second));
    DeleteDC(dc);
    EXPECT_TRUE(DeleteMetaFile(second));
}
