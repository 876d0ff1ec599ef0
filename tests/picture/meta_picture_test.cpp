/*
 * Builds small Windows metafiles in memory and checks the bitmap and message boxes that CMeta2Bmp
 * makes of them. A WmfBuilder holds the records of a red rectangle, Render() writes the finished
 * file to disk, renders it over grey and collects the boxes, and RedExtent() measures where the
 * red landed. Expected edges follow from the scale that fits the bounding box into the bitmap,
 * give or take a pixel. The units-per-inch test bypasses Render() and reads the fields of a
 * MetaFile.
 */
#include "picture/meta_picture.h"

#include <gtest/gtest.h>

#include "platform/gdi/gdi_types.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/gdi/metafile.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/wmf_builder.h"

namespace {

using testing_picture::GetPixel;
using testing_wmf::WmfBuilder;

constexpr std::uint32_t kRed = 0xFF0000;  // as GetPixel gives it
constexpr std::uint32_t kGrey = 0xC0C0C0; // the background

// Records of a red rectangle over the given logical box, without an outline.
WmfBuilder& AddRedBox(WmfBuilder& wmf, int left, int top, int right, int bottom)
{
    // Objects take table slots in order of creation, so 0 selects the brush and 1 the pen; an
    // object created ahead of them would shift both numbers. The brush colour is a COLORREF with
    // red in its low byte, so 0x00FF here is 0xFF0000 in kRed. Pen style 5 is PS_NULL.
    // META_RECTANGLE takes its corners in the reverse order of the Rectangle() call.
    return wmf.Record(META_CREATEBRUSHINDIRECT, {0, 0x00FF, 0x0000, 0})
        .Record(META_SELECTOBJECT, {0})
        .Record(META_CREATEPENINDIRECT, {5, 0, 0, 0, 0})
        .Record(META_SELECTOBJECT, {1})
        .Record(META_RECTANGLE, {bottom, right, top, left});
}

WmfBuilder RedBox(int left, int top, int right, int bottom)
{
    WmfBuilder wmf;
    AddRedBox(wmf, left, top, right, bottom);
    return wmf;
}

struct Rendered {
    std::unique_ptr<CMeta2Bmp> picture;
    int result = 0;
    std::vector<MessageBoxRequest> boxes;
};

Rendered Render(const std::vector<std::uint8_t>& file, int width = 160, int height = 120, int bits = 24)
{
    // Calls share this file name, so a later one overwrites the earlier drawing; the box test
    // builds the same path for its expected text.
    const std::string path = testing_jpeg::TempPath("drawing.wmf");
    WriteWholeFile(path, file);
    Rendered out;
    out.picture = std::make_unique<CMeta2Bmp>();
    out.picture->fileName.Assign(path);
    out.picture->SetRenderParams(width, height, bits, RGB(0xC0, 0xC0, 0xC0));
    // Has to be in place before Render(), which is where a bad file is reported.
    ScopedMessageBoxHandler record([&](const MessageBoxRequest& r) {
        out.boxes.push_back(r);
        return IDOK;
    });
    out.result = out.picture->Render();
    return out;
}

// The extent of the red pixels: columns and rows that hold any.
struct Extent {
    // Starts inside out so that the first red pixel sets all four edges; without any red these
    // values remain and the edge checks fail.
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Extent RedExtent(const BitmapFile& p, int width, int height)
{
    Extent e;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (GetPixel(p, x, y) == kRed) {
                e.left = std::min(e.left, x);
                e.right = std::max(e.right, x);
                e.top = std::min(e.top, y);
                e.bottom = std::max(e.bottom, y);
            }
    return e;
}

TEST(MetaPicture, UnitsPerInchGiveTheWindowExtents)
{
    for (int inch : {576, 1000, 1440}) {
        const std::string path = testing_jpeg::TempPath("units.wmf");
        WriteWholeFile(path, RedBox(0, 0, 100, 100).File(0, 0, 100, 100, inch));
        MetaFile metafile(nullptr, nullptr, path.c_str(), 255, 255, 255);
        ASSERT_EQ(metafile.valid, 1);
        // The extents have a 4:3 shape and are not rounded: 576 units per inch give 7833.6 by
        // 5875.2.
        EXPECT_DOUBLE_EQ(metafile.windowExtX, inch * 13.6);
        EXPECT_DOUBLE_EQ(metafile.windowExtY, inch * 10.2);
        EXPECT_EQ(metafile.width, 100);
        EXPECT_STREQ(metafile.GetClassName(), "MetaFile");
    }
}

TEST(MetaPicture, DrawingsKeepTheirAspectRatio)
{
    struct Case {
        const char* what;
        int right, bottom;
        Extent expected; // within a pixel
    };
    // The smaller of the two scales applies: 600 x 800 gets min(160/600, 120/800) = 0.15 and so 90
    // x 120, 1600 x 600 gets 0.1 and so 160 x 60. Edges are inclusive, hence 89 and 59.
    const Case kCases[] = {
        {"4:3 fills the bitmap", 800, 600, {0, 0, 159, 119}},
        {"3:4 is 90 wide and 120 high", 600, 800, {0, 0, 89, 119}},
        {"wide is as wide as the bitmap", 1600, 600, {0, 0, 159, 59}},
    };
    for (const auto& c : kCases) {
        const auto rendered = Render(RedBox(0, 0, c.right, c.bottom).File(0, 0, c.right, c.bottom, 1440));
        ASSERT_EQ(rendered.result, 1) << c.what;
        const Extent e = RedExtent(*rendered.picture, 160, 120);
        EXPECT_NEAR(e.left, c.expected.left, 1) << c.what;
        EXPECT_NEAR(e.top, c.expected.top, 1) << c.what;
        EXPECT_NEAR(e.right, c.expected.right, 1) << c.what;
        EXPECT_NEAR(e.bottom, c.expected.bottom, 1) << c.what;
        // Outside the drawing the background shows.
        if (c.expected.right < 150) {
            // Reached by the 3:4 case alone, whose drawing ends at column 89.
            EXPECT_EQ(GetPixel(*rendered.picture, 150, 60), kGrey) << c.what;
        }
    }
}

TEST(MetaPicture, UpperPartOfTheDrawingIsTheUpperPartOfTheBitmap)
{
    // The usual metafile counts y downwards from the top of its bounding box.
    const auto rendered = Render(RedBox(0, 0, 800, 300).File(0, 0, 800, 600, 1440));
    // The box covers 300 of 600 units, which at a scale of 0.2 are rows 0 to 59; upside down it
    // would take rows 60 to 119.
    const Extent e = RedExtent(*rendered.picture, 160, 120);
    EXPECT_NEAR(e.top, 0, 1);
    EXPECT_NEAR(e.bottom, 59, 1);
    // Bounding boxes away from the origin are moved to the corner.
    const auto moved = Render(RedBox(1000, 2000, 1800, 2600).File(1000, 2000, 1800, 2600, 1440));
    const Extent m = RedExtent(*moved.picture, 160, 120);
    EXPECT_NEAR(m.left, 0, 1);
    EXPECT_NEAR(m.right, 159, 1);
}

TEST(MetaPicture, MappingRecordsOfTheFileAreIgnored)
{
    WmfBuilder wmf;
    // Mapping records act on what is drawn after them, so they go in ahead of the box.
    wmf.Record(META_SETMAPMODE, {MM_TEXT})
        .Record(META_SETWINDOWORG, {300, 300})
        .Record(META_SETWINDOWEXT, {10, 10})
        .Record(META_SETVIEWPORTEXT, {3, 3})
        .Record(META_SCALEVIEWPORTEXT, {1, 9, 1, 9})
        .Record(META_OFFSETWINDOWORG, {50, 50});
    AddRedBox(wmf, 0, 0, 800, 600);
    const auto file = wmf.File(0, 0, 800, 600, 1440);
    const auto rendered = Render(file);
    const Extent e = RedExtent(*rendered.picture, 160, 120);
    EXPECT_NEAR(e.right, 159, 1);
    EXPECT_NEAR(e.bottom, 119, 1);
}

TEST(MetaPicture, NotAMetafileGivesTheBoxAndTheBackground)
{
    const auto rendered = Render(RedBox(0, 0, 800, 600).File(0, 0, 800, 600, 1440, 0x12345678));
    EXPECT_EQ(rendered.result, 1);
    ASSERT_EQ(rendered.boxes.size(), 1u);
    EXPECT_EQ(rendered.boxes[0].text,
              "File <" + testing_jpeg::TempPath("drawing.wmf") + "> is not a Windows Metafile(WMF)");
    EXPECT_EQ(rendered.boxes[0].caption, "KALVER.DLL");
    EXPECT_EQ(rendered.boxes[0].flags, MB_OK);
    // Steps of 17 and 13 sample the whole area, from row 0 to row 119 and from column 0 to column
    // 156.
    for (int y = 0; y < 120; y += 17)
        for (int x = 0; x < 160; x += 13)
            ASSERT_EQ(GetPixel(*rendered.picture, x, y), kGrey);
}

TEST(MetaPicture, RenderFailuresAndDamagedFiles)
{
    EXPECT_EQ(Render(RedBox(0, 0, 800, 600).File(0, 0, 800, 600, 1440), 7, 60).result, 0);
    // Empty bounding box, zero units, a record running past the end: no crash, the background
    // and whatever came before the damage.
    auto damaged = RedBox(0, 0, 800, 600).File(0, 0, 800, 600, 1440);
    // A 22-byte placeable header and an 18-byte metafile header come first, so this is the size
    // field of the brush record; nothing has been drawn when the damage is met.
    StoreU32LE(&damaged[22 + 18], 0x7FFFFFFF); // the first record claims to be huge
    for (const auto& file : {RedBox(0, 0, 8, 6).File(0, 0, 0, 0, 1440), RedBox(0, 0, 8, 6).File(0, 0, 8, 6, 0), damaged,
                             std::vector<std::uint8_t>(10, 0)}) {
        const auto rendered = Render(file);
        EXPECT_EQ(rendered.result, 1);
        EXPECT_EQ(GetPixel(*rendered.picture, 80, 60), kGrey);
    }
    // At 8 bits the picture keeps its 8-bit form.
    const auto eight = Render(RedBox(0, 0, 800, 600).File(0, 0, 800, 600, 1440), 80, 60, 8);
    ASSERT_EQ(eight.result, 1);
    EXPECT_EQ(eight.picture->bitCount, 8);
}

} // namespace
