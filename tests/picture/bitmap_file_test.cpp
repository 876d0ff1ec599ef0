/*
 * Checks how BitmapFile creates, loads, resamples, draws, saves and clones BMP pictures, and which
 * files it refuses. Tests that need a file build its bytes in memory, write them with WriteBmp,
 * load the result and then look at the header fields, the image buffer and single pixels. Tests of
 * geometry and palette handling start from CreateBlank and need no file. No picture is shared
 * between tests, and each test uses its own file names, so the tests can run in any order.
 */
#include "picture/bitmap_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "tests/picture/bmp_builder.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/qt_glue.h"

namespace {

using testing_jpeg::TempPath;
using testing_picture::GetPixel;
using testing_picture::LoadFrom;
using testing_picture::SetPixel;

// Returns the path so that a call can stand directly inside LoadFrom. A second call with the same
// name replaces the file, which the table of refused files relies on.
std::string WriteBmp(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    std::string path = TempPath(name);
    WriteWholeFile(path, bytes);
    return path;
}

TEST(BitmapFile, BlankPicturesAndStrides)
{
    BitmapFile narrow;
    // 8 is the smallest width accepted; 7 makes CreateBlank return 0.
    EXPECT_EQ(narrow.CreateBlank(7, 5, 8, false), 0);
    struct Case {
        int bits;
        int width;
        DWORD stride;
    };
    // Each row is padded to a multiple of 4 bytes. 36 pixels at 1 bit need 4.5 bytes and take 8; 5
    // pixels at 24 bits need 15 and take 16; 9 pixels at 4 bits need 4.5 and take 8.
    constexpr Case kCases[] = {{1, 8, 4}, {4, 8, 4}, {8, 8, 8}, {24, 8, 24}, {1, 36, 8}, {24, 5, 16}, {4, 9, 8}};
    for (const auto& c : kCases) {
        BitmapFile blank;
        // Widths below 8 cannot be made, so the narrow 24-bit case measures on an 8-wide picture.
        ASSERT_EQ(blank.CreateBlank(std::max(8, c.width), 3, c.bits, false), 1) << c.bits;
        DWORD stride = 0;
        // The size is computed for the width and height passed in, at the depth of the picture, so
        // the picture itself may be wider than the case being measured.
        EXPECT_EQ(blank.ImageSizeFor(c.width, 3, &stride), 3 * c.stride) << c.bits << " bits, width " << c.width;
        EXPECT_EQ(stride, c.stride) << c.bits << " bits, width " << c.width;
    }
    BitmapFile eight;
    ASSERT_EQ(eight.CreateBlank(8, 2, 8, true), 1);
    EXPECT_EQ(eight.width, 8);
    EXPECT_EQ(eight.height, 2);
    // 54 is the 14-byte file header plus the 40-byte info header; 1024 is 256 palette entries of 4
    // bytes. The two rows of 8 bytes then add 16.
    EXPECT_EQ(eight.OffBits(), 54u + 1024u);
    EXPECT_EQ(eight.image.size(), 54u + 1024u + 16u);
    // Offset 2 of a BMP file holds its total size, which has to match the buffer because the
    // buffer starts with the file header.
    EXPECT_EQ(LoadU32LE(eight.image.data() + 2), eight.image.size());
    EXPECT_EQ(LoadU32LE(eight.info + 20), 16u); // biSizeImage
    EXPECT_NE(eight.ddb, nullptr);
    EXPECT_EQ(eight.hasPalette, 1);
}

TEST(BitmapFile, SourceSelection)
{
    struct Case {
        int from;
        int to;
        std::vector<int> expected;
    };
    // Index i is expected at i * from / to, rounded half up and held below from. For 10 to 4 the
    // steps are 0, 2.5, 5 and 7.5, giving 0, 3, 5 and 8. For 2 to 5 the last step, 1.6, would
    // round to 2 and is held at 1.
    const Case kCases[] = {
        {10, 4, {0, 3, 5, 8}},
        {4, 4, {0, 1, 2, 3}},
        {400, 1, {0}},
        {3, 2, {0, 2}},
        // Enlarging repeats source columns and never leaves the source.
        {2, 5, {0, 0, 1, 1, 1}},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(SelectSourceIndices(c.from, c.to), c.expected) << c.from << " -> " << c.to;
}

TEST(BitmapFile, ResizeFitsTheBoxAndScaleReduces)
{
    struct Case {
        int w, h, cx, cy, ew, eh;
    };
    // The proportions are kept and the tighter side of the box decides: 400 x 200 in a box of 100
    // x 100 becomes 100 x 50. A larger box enlarges the picture, as the last case shows.
    constexpr Case kResize[] = {
        {400, 200, 100, 100, 100, 50}, {200, 400, 100, 100, 50, 100}, {400, 200, 800, 800, 800, 400}};
    for (const auto& c : kResize) {
        BitmapFile p;
        ASSERT_EQ(p.CreateBlank(c.w, c.h, 8, true), 1);
        p.Resize(c.cx, c.cy, 0);
        EXPECT_EQ(p.width, c.ew) << c.w << "x" << c.h;
        EXPECT_EQ(p.height, c.eh) << c.w << "x" << c.h;
        EXPECT_EQ(testing_picture::DibWidth(p), c.ew);
        EXPECT_EQ(testing_picture::DibHeight(p), c.eh);
        // After a resize the fields, the DIB header, the buffer length and the size stored in the
        // file header must all describe the new picture; changing one without the others fails
        // here.
        EXPECT_EQ(p.image.size(), p.OffBits() + p.ImageSizeFor(c.ew, c.eh, nullptr));
        EXPECT_EQ(LoadU32LE(p.image.data() + 2), p.image.size());
    }
    struct ScaleCase {
        float factor;
        int ew, eh;
    };
    // Scale never enlarges here: a factor of 2 leaves 101 x 51 alone. Half of that is 50.5 x 25.5,
    // and the fractions are dropped.
    constexpr ScaleCase kScale[] = {{1.0f, 101, 51}, {2.0f, 101, 51}, {0.5f, 50, 25}};
    for (const auto& c : kScale) {
        BitmapFile p;
        ASSERT_EQ(p.CreateBlank(101, 51, 24, true), 1);
        p.Scale(c.factor);
        EXPECT_EQ(p.width, c.ew) << c.factor;
        EXPECT_EQ(p.height, c.eh) << c.factor;
    }
}

TEST(BitmapFile, ResamplingMovesEachPixelsOwnBits)
{
    for (int bits : {1, 4, 8, 24}) {
        BitmapFile p;
        ASSERT_EQ(p.CreateBlank(23, 9, bits, true), 1);
        // Keeps test values within one pixel, for example 15 at 4 bits, so that what SetPixel
        // stores can be compared directly with what GetPixel returns.
        const std::uint32_t mask = bits == 24 ? 0xFFFFFF : (1u << bits) - 1;
        // The x * y term makes the step between columns differ from row to row, so a wrong row or
        // column is likely to show. At 24 bits the value is also multiplied by 0x010203 to make
        // the three bytes differ: pixel (1, 1) gives 21, stored as 0x152A3F, which exposes swapped
        // channels.
        auto value = [&](int x, int y) { return static_cast<std::uint32_t>(x * 7 + y * 13 + x * y) & mask; };
        for (int y = 0; y < 9; ++y)
            for (int x = 0; x < 23; ++x)
                SetPixel(p, x, y, value(x, y) * (bits == 24 ? 0x010203u : 1u) & mask);
        // 23 → 10 columns: neighbours from one source byte are picked at 1 and 4 bits, and the
        // last pixels of each row are kept.
        const auto columns = SelectSourceIndices(23, 10);
        // The expected positions come from the same selection function that has its own table
        // test, so this test checks only the moving of pixels.
        const auto rows = SelectSourceIndices(9, 4);
        p.ResampleTo(10, 4);
        ASSERT_EQ(testing_picture::DibWidth(p), 10);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 10; ++c) {
                // Rows are selected from the bottom up, so row r from the bottom is source row rows[r].
                const int sourceY = 8 - rows[static_cast<std::size_t>(r)];
                // Worked example: if rows[1] is 2, then the second row from the bottom, y = 2 in
                // the new picture, must come from y = 8 - 2 = 6 in the old one.
                const int sourceX = columns[static_cast<std::size_t>(c)];
                EXPECT_EQ(GetPixel(p, c, 3 - r), value(sourceX, sourceY) * (bits == 24 ? 0x010203u : 1u) & mask)
                    << bits << " bits at " << c << "," << r;
            }
    }
}

TEST(BitmapFile, FitModes)
{
    BitmapFile p;
    ASSERT_EQ(p.CreateBlank(400, 200, 24, true), 1);
    struct Case {
        int mode, cx, cy, ex, ey;
    };
    // For this 400 x 200 picture, mode 5 fits it inside the box with its proportions kept, mode 3
    // follows the width alone, mode 4 follows the height alone, and mode 0 stretches to exactly
    // the given size. The 999 values mark the side that must be ignored.
    constexpr Case kCases[] = {{5, 100, 100, 100, 50},
                               {5, 300, 100, 200, 100},
                               {3, 100, 999, 100, 50},
                               {4, 999, 100, 200, 100},
                               {0, 30, 70, 30, 70}};
    HDC dc = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    for (const auto& c : kCases) {
        p.DrawStretched(dc, 3, 4, c.cx, c.cy, COLORONCOLOR, c.mode, 0, 0, 0, 0);
        EXPECT_EQ(p.drawnRect.x, 3);
        // cx and cy of drawnRect are sizes, not the right and bottom edges: with the left edge at
        // 3, a width of 100 is still reported as 100.
        EXPECT_EQ(p.drawnRect.cx, c.ex) << "mode " << c.mode;
        EXPECT_EQ(p.drawnRect.cy, c.ey) << "mode " << c.mode;
    }
    DeleteDC(dc);
}

TEST(BitmapFile, RoundTripsAtEveryDepth)
{
    for (int bits : {1, 4, 8, 24}) {
        // A 24-bit BMP carries its colours in the pixels and gets no table; the other depths get a
        // full one of 2, 16 or 256 entries.
        const auto palette = bits == 24 ? std::vector<std::uint32_t>{} : testing_bmp::GreyPalette(1 << bits);
        const auto bytes = testing_bmp::MakeBmp(
            {.width = 13, .height = 5, .bitCount = bits, .palette = palette, .pixel = [&](int x, int y) {
                 return static_cast<std::uint32_t>(x * 31 + y * 17) * (bits == 24 ? 0x030507u : 1u);
             }});
        const std::string path = WriteBmp("round" + std::to_string(bits) + ".bmp", bytes);
        BitmapFile loaded;
        LoadFrom(loaded, path);
        ASSERT_EQ(loaded.valid, 1) << bits;
        EXPECT_EQ(loaded.bitCount, bits);
        const std::string copy = TempPath("copy" + std::to_string(bits) + ".bmp");
        EXPECT_EQ(loaded.Save(copy.c_str()), 1);
        // A successful save makes the new path the picture's own file name.
        EXPECT_EQ(loaded.fileName.View(), copy);
        BitmapFile again;
        LoadFrom(again, copy);
        ASSERT_EQ(again.valid, 1) << bits;
        // The file's own header values are written back, biSizeImage corrected.
        auto expected = bytes;
        // File offset 34 is offset 20 of the info header after the 14-byte file header. This is
        // the one field loading may alter, so it is patched before the files are compared byte for
        // byte.
        StoreU32LE(&expected[34], LoadU32LE(loaded.info + 20));
        EXPECT_EQ(ReadWholeFile(copy), expected) << bits;
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 13; ++x)
                EXPECT_EQ(GetPixel(again, x, y), GetPixel(loaded, x, y));
        for (int i = 0; i < (bits == 24 ? 0 : 1 << bits); ++i)
            EXPECT_EQ(testing_picture::TableColour(again, i), palette[static_cast<std::size_t>(i)]);
    }
}

TEST(BitmapFile, SizeImageZeroIsCorrectedAndSaved)
{
    const auto bytes = testing_bmp::MakeBmp({.width = 10, .height = 3, .bitCount = 24});
    // Guards the premise of the test: the builder must leave biSizeImage at 0, or there would be
    // nothing to correct.
    ASSERT_EQ(LoadU32LE(bytes.data() + 34), 0u);
    BitmapFile p;
    LoadFrom(p, WriteBmp("zero-size.bmp", bytes));
    ASSERT_EQ(p.valid, 1);
    // 10 pixels of 3 bytes make 30, padded to 32 per row, so three rows take 96 bytes.
    EXPECT_EQ(LoadU32LE(p.info + 20), 32u * 3u);
    const std::string saved = TempPath("zero-size-saved.bmp");
    ASSERT_EQ(p.Save(saved.c_str()), 1);
    EXPECT_EQ(LoadU32LE(ReadWholeFile(saved)->data() + 34), 96u);
    BITMAPINFOHEADER header;
    EXPECT_EQ(ReadBmpInfoHeader(saved, &header), 1);
    EXPECT_EQ(header.biSizeImage, 96u);
    EXPECT_EQ(header.biWidth, 10);
}

TEST(BitmapFile, RefusedAndMendedFiles)
{
    const auto good =
        testing_bmp::MakeBmp({.width = 16, .height = 8, .bitCount = 8, .palette = testing_bmp::GreyPalette(256)});
    // Applies one change to a fresh copy of the good file, so a refusal can be traced to that
    // change alone.
    auto edit = [&](auto change) {
        auto b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int expected;
    };
    // The offsets edited below are those of the BMP headers: 10 is the start of the pixels, 14 the
    // header size, 18 the width, 22 the height, 28 the bits per pixel and 30 the compression.
    // Compression 1 is RLE for 8-bit pixels and is taken; 2 is RLE for 4-bit pixels and so
    // contradicts the depth of 8. A negative height means that the rows run from the top down.
    const Case kCases[] = {
        {"good", good, 1},
        {"no BM", edit([](auto& b) { b[0] = 'X'; }), 0},
        {"OS/2 core header",
         [] {
             // 14 + 12-byte core header + 2-entry colour table + one row of 8 pixels at 1 bit.
             std::vector<std::uint8_t> b(14 + 12 + 6 + 4);
             b[0] = 'B';
             b[1] = 'M';
             // The size is stored before the padding is added, so the header says 36 while the
             // file has 60 bytes; the picture must load all the same.
             StoreU32LE(&b[2], static_cast<std::uint32_t>(b.size()));
             // The pixels start at 14 + 12 + 6 = 32, because a core header is followed by palette
             // entries of 3 bytes, not 4.
             StoreU32LE(&b[10], 32);
             StoreU32LE(&b[14], 12);
             // A core header keeps width, height, planes and bit count as 16-bit values, at other
             // offsets than the 40-byte header.
             StoreU16LE(&b[18], 8);
             StoreU16LE(&b[20], 1);
             StoreU16LE(&b[22], 1);
             StoreU16LE(&b[24], 1);
             // Padding up to 54 bytes, the least a BMP file holds.
             b.resize(60);
             return b;
         }(),
         1},
        // Every file the BMP reader takes is shown: longer headers, deeper pixels, RLE rows
        // (expanded), top-down rows.
        {"longer header", edit([](auto& b) { StoreU32LE(&b[14], 108); }), 1},
        {"16 bits", edit([](auto& b) { StoreU16LE(&b[28], 16); }), 1},
        {"RLE", edit([](auto& b) { StoreU32LE(&b[30], 1); }), 1},
        {"RLE4 at 8 bits", edit([](auto& b) { StoreU32LE(&b[30], 2); }), 0},
        {"top-down", edit([](auto& b) { StoreI32LE(&b[22], -8); }), 1},
        {"header of 100 bytes", edit([](auto& b) { StoreU32LE(&b[14], 100); }), 0},
        {"embedded JPEG", edit([](auto& b) { StoreU32LE(&b[30], 4); }), 0},
        {"wider than 32767", edit([](auto& b) {
             // 0x8000 is 32768, one more than the limit. The height of 1 keeps the pixel data
             // small, so only the width can cause the refusal.
             StoreI32LE(&b[18], 0x8000);
             StoreI32LE(&b[22], 1);
         }),
         0},
        {"pixels beyond the file", edit([](auto& b) { StoreU32LE(&b[10], static_cast<std::uint32_t>(b.size() + 1)); }),
         0},
        {"width 0", edit([](auto& b) { StoreU32LE(&b[18], 0); }), 0},
        {"huge height", edit([](auto& b) { StoreI32LE(&b[22], 0x7FFFFFF); }), 0},
        {"shorter than the headers", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), 0},
        {"empty", {}, 0},
    };
    for (const auto& c : kCases) {
        BitmapFile p;
        LoadFrom(p, WriteBmp("refused.bmp", c.bytes));
        EXPECT_EQ(p.valid, c.expected) << c.what;
    }
}

TEST(BitmapFile, TruncatedRowsAreZero)
{
    auto bytes = testing_bmp::MakeBmp(
        {.width = 8, .height = 4, .bitCount = 8, .palette = testing_bmp::GreyPalette(256), .pixel = [](int, int) {
             return 7u;
         }});
    bytes.resize(bytes.size() - 12); // the top row and half of the next are missing
    BitmapFile p;
    LoadFrom(p, WriteBmp("truncated.bmp", bytes));
    ASSERT_EQ(p.valid, 1);
    // Rows are stored from the bottom up, so the missing end of the file is the top of the
    // picture. Of 32 pixel bytes 20 remain: rows 3 and 2 in full and the first four pixels of row
    // 1.
    EXPECT_EQ(GetPixel(p, 7, 2), 7u);
    EXPECT_EQ(GetPixel(p, 3, 1), 7u);
    EXPECT_EQ(GetPixel(p, 4, 1), 0u);
    EXPECT_EQ(GetPixel(p, 0, 0), 0u);
    // The buffer keeps its full 4 rows of 8 bytes, so later reads of the missing rows stay inside
    // it.
    EXPECT_EQ(p.image.size(), p.OffBits() + 32u);
}

TEST(BitmapFile, CloneReadsTheFileAgain)
{
    const std::string path = WriteBmp("clone.bmp", testing_bmp::MakeBmp({.width = 40, .height = 20, .bitCount = 24}));
    BitmapFile p;
    LoadFrom(p, path);
    ASSERT_EQ(p.valid, 1);
    p.Resize(10, 10, 0);
    ASSERT_EQ(p.width, 10);
    // The clone is loaded from the file name, not copied from memory, so it has the 40 x 20 of the
    // file and not the resized picture.
    const auto clone = p.Clone();
    auto* copy = dynamic_cast<BitmapFile*>(clone.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->valid, 1);
    EXPECT_EQ(copy->width, 40);
    EXPECT_EQ(copy->height, 20);
    EXPECT_STREQ(copy->GetClassName(), "BitmapFile");

    BitmapFile blank;
    ASSERT_EQ(blank.CreateBlank(8, 8, 8, true), 1);
    BitmapFile blankCopy(blank); // a blank picture has no file
    EXPECT_EQ(blankCopy.valid, 0);
}

TEST(BitmapFile, SaveReportsTheFileStatus)
{
    BitmapFile p;
    ASSERT_EQ(p.CreateBlank(8, 8, 4, true), 1);
    // The directory does not exist, so the file cannot be created, which Save reports as 3. A
    // successful save gives 1.
    EXPECT_EQ(p.Save(TempPath("no-such-dir/blank.bmp").c_str()), 3);
    BitmapFile invalid;
    invalid.valid = 0;
    // An invalid picture gives 0 and must not leave even an empty file behind.
    EXPECT_EQ(invalid.Save(TempPath("never.bmp").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(TempPath("never.bmp")));
}

} // namespace

namespace {

TEST(BitmapFile, DrawShowsThePixelsThroughThePalette)
{
    // Colour i of the table is (10 i, 255 - 10 i, 7); pixel (x, y) has index x + 2 y.
    std::vector<std::uint32_t> palette;
    // The masks wrap the components to one byte for high entries. The drawn pixels use only
    // entries 0 to 14, where nothing wraps; entry 14, used by pixel (8, 3), is (140, 115, 7).
    for (int i = 0; i < 256; ++i)
        palette.push_back(static_cast<std::uint32_t>((10 * i & 255) << 16 | ((255 - 10 * i) & 255) << 8 | 7));
    const std::string path = WriteBmp(
        "draw.bmp",
        testing_bmp::MakeBmp({.width = 9, .height = 4, .bitCount = 8, .palette = palette, .pixel = [](int x, int y) {
                                  return std::uint32_t(x + 2 * y);
                              }}));
    BitmapFile picture;
    // A plain copy replaces the target pixels, so the result can be compared with the palette
    // directly.
    picture.rasterOp = SRCCOPY;
    LoadFrom(picture, path);
    ASSERT_EQ(picture.valid, 1);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP target = CreateBitmap(20, 10, 1, 24);
    HGDIOBJ previous = SelectObject(memory, target);
    picture.Draw(memory, 3, 2);
    EXPECT_EQ(picture.drawnRect.x, 3);
    EXPECT_EQ(picture.drawnRect.cx, 9);
    // The bitmap is taken out of the DC before it is read and deleted, since GDI does not delete a
    // bitmap that is still selected.
    SelectObject(memory, previous);
    const QImage drawn = BitmapImage(target);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 9; ++x)
            EXPECT_EQ(drawn.pixel(3 + x, 2 + y) & 0xFFFFFF, palette[static_cast<std::size_t>(x + 2 * y)])
                << x << "," << y;
    // x = 12 is the first column right of the picture, 3 + 9, and must keep the black of the new
    // bitmap.
    EXPECT_EQ(drawn.pixel(12, 2) & 0xFFFFFF, 0u);
    DeleteObject(target);
    DeleteDC(memory);
}

TEST(BitmapFile, PaletteMessages)
{
    BitmapFile withPalette;
    ASSERT_EQ(withPalette.CreateBlank(8, 8, 8, true), 1);
    BitmapFile without;
    ASSERT_EQ(without.CreateBlank(8, 8, 24, true), 1);
    EXPECT_EQ(withPalette.hasPalette, 1);
    EXPECT_EQ(without.hasPalette, 0);
    // The true-colour display maps no palette entry: nothing to repaint.
    EXPECT_EQ(withPalette.QueryNewPalette(nullptr), 0);
    EXPECT_EQ(without.QueryNewPalette(nullptr), 0);
    // Made-up handle values with no window behind them; the test needs just two that differ from
    // each other and from null.
    auto* own = reinterpret_cast<HWND>(std::uintptr_t{0x1000});
    auto* other = reinterpret_cast<HWND>(std::uintptr_t{0x2000});
    EXPECT_EQ(without.PaletteChanged(nullptr, other), 1);
    EXPECT_EQ(withPalette.PaletteChanged(own, own), 1);
    // Equal handles gave 1 above, but two null handles must not count as a match when the picture
    // has a palette.
    EXPECT_EQ(withPalette.PaletteChanged(nullptr, nullptr), 0);
}

} // namespace
