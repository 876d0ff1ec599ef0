/*
 * Builds Photo CD image pacs in memory, reads them through a temporary file and checks the
 * pictures that come out. Each pac holds three sizes, with luma and two chroma channels given by
 * functions a test can replace, so that expected pixels can be worked out by hand. The tests cover
 * size and turning, the colour formula, chroma interpolation, refused files, the refusal to write,
 * and the size dialog, whose answer is passed on to the reader.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "codecs/photo_cd.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "resources/codec_dialogs.h"
#include "tests/codecs/codec_test_support.h"

using namespace codec_test;

namespace {

struct Resolution {
    std::size_t width, height, offset;
};
// The index is the resolution number given to the reader. A picture takes width x height x 3 / 2
// bytes: the first ends at 0xB000, before the second at 0xB800, which ends at 194560, before the
// third at 0x30000 = 196608.
constexpr Resolution kResolutions[] = {{192, 128, 0x2000}, {384, 256, 0xB800}, {768, 512, 0x30000}};

// An image pac holding the three resolutions: luma from y(row, column), chroma from
// c1(pair, sample) and c2(pair, sample).
struct Pac {
    std::function<std::uint8_t(std::size_t, std::size_t)> y = [](std::size_t, std::size_t) { return 0; };
    // 156 and 137 are the chroma values that leave a pixel grey, so a test that sets only y gets
    // no colour cast.
    std::function<std::uint8_t(std::size_t, std::size_t)> c1 = [](std::size_t, std::size_t) { return 156; };
    std::function<std::uint8_t(std::size_t, std::size_t)> c2 = [](std::size_t, std::size_t) { return 137; };
    std::uint8_t attribute = 0;
    bool signature = true;

    Bytes Build() const
    {
        Bytes b(0x30000 + 768 * 512 * 3 / 2, 0);
        if (signature)
            std::memcpy(&b[2048], "PCD_IPI", 7);
        for (const auto& r : kResolutions) {
            // Two rows share one block of 3 x width bytes: both luma rows, then half a row of C1
            // and half a row of C2. At width 192 the block is 576 bytes, with C1 at 384 and C2 at
            // 480.
            for (std::size_t k = 0; k < r.height / 2; ++k) {
                std::uint8_t* pair = &b[r.offset + k * 3 * r.width];
                for (std::size_t j = 0; j < r.width; ++j) {
                    pair[j] = y(2 * k, j);
                    pair[r.width + j] = y(2 * k + 1, j);
                }
                for (std::size_t m = 0; m < r.width / 2; ++m) {
                    pair[2 * r.width + m] = c1(k, m);
                    pair[2 * r.width + r.width / 2 + m] = c2(k, m);
                }
            }
        }
        b[194635] = attribute; // after the Base/4 data, before the Base data
        return b;
    }
};

GlobalBlock ReadPac(const Bytes& bytes, int resolution, std::vector<std::string>* messages = nullptr)
{
    TempDir dir;
    MessageLog log;
    GlobalBlock dib = ReadPhotoCdFile(dir.Write("img0001.pcd", bytes), resolution);
    if (messages)
        *messages = log.texts();
    return dib;
}

} // namespace

TEST(PhotoCd, ResolutionsAndTurnedPictures)
{
    struct Case {
        int resolution;
        std::uint8_t attribute;
        LONG width, height;
    };
    const Case cases[] = {{0, 0, 192, 128}, {1, 0, 384, 256}, {2, 0, 768, 512}, {0, 1, 128, 192},
                          {1, 2, 256, 384}, {2, 3, 512, 768}, {2, 4, 768, 512}};
    for (const auto& c : cases) {
        Pac pac;
        pac.attribute = c.attribute;
        std::vector<std::string> messages;
        const GlobalBlock dib = ReadPac(pac.Build(), c.resolution, &messages);
        ASSERT_TRUE(dib) << c.resolution;
        const auto info = Inspect(dib);
        EXPECT_EQ(info.header.biWidth, c.width);
        EXPECT_EQ(info.header.biHeight, c.height);
        EXPECT_EQ(info.header.biBitCount, 24);
        EXPECT_EQ(info.header.biClrUsed, 0u);
        // No row needs padding, as every width here is a multiple of 4; 192 x 128 gives 73728
        // bytes, after a 40-byte header with no colour table.
        EXPECT_EQ(info.header.biSizeImage, static_cast<DWORD>(c.width * 3 * c.height));
        EXPECT_EQ(dib.size(), 40u + c.width * 3 * c.height);
        EXPECT_EQ(info.header.biXPelsPerMeter, 2953);
        EXPECT_TRUE(messages.empty());
    }
}

TEST(PhotoCd, ColourFormulaGivesBlackAndWhite)
{
    // Luma is scaled by 1.3584: 188 gives 255.4 and just reaches white, and 255 gives 346.4, which
    // has to be clamped and must not wrap.
    for (auto [luma, want] : {std::pair<std::uint8_t, std::uint32_t>{0, 0x000000}, {188, 0xFFFFFF}, {255, 0xFFFFFF}}) {
        Pac pac;
        const std::uint8_t y = luma; // clang 14 cannot capture a structured binding
        pac.y = [y](std::size_t, std::size_t) { return y; };
        const GlobalBlock dib = ReadPac(pac.Build(), 0);
        ASSERT_TRUE(dib);
        EXPECT_EQ(PixelValue(dib, 0, 0), want) << int(luma);
        EXPECT_EQ(PixelValue(dib, 191, 127), want) << int(luma);
    }
    // Y 100, C1 196, C2 137: 135.84 red and green lowered by C1, blue raised.
    Pac pac;
    pac.y = [](std::size_t, std::size_t) { return 100; };
    pac.c1 = [](std::size_t, std::size_t) { return 196; };
    const GlobalBlock dib = ReadPac(pac.Build(), 0);
    ASSERT_TRUE(dib);
    EXPECT_EQ(PixelValue(dib, 10, 10), (135u << 16) | (118u << 8) | 224u); // 135.84 − 17.21, 135.84 + 88.72
}

TEST(PhotoCd, ChromaIsInterpolatedWithTheLastPairAndColumnRepeated)
{
    // Y 100 and C2 neutral everywhere; C1 156 except 196 in the last pair and 176 in the last
    // sample of each row. Blue = 135.84 + 2.2179 × (C1 − 156), truncated.
    Pac pac;
    pac.y = [](std::size_t, std::size_t) { return 100; };
    // 63 is the last of 64 row pairs and 95 the last of 96 samples; where both hold, the pair wins
    // and C1 is 196. For 166, halfway between 156 and 176, blue is 135.84 + 22.18 = 158.
    pac.c1 = [](std::size_t k, std::size_t m) -> std::uint8_t { return k == 63 ? 196 : m == 95 ? 176 : 156; };
    const GlobalBlock dib = ReadPac(pac.Build(), 0);
    ASSERT_TRUE(dib);
    auto blue = [&](int x, int y) { return PixelValue(dib, x, y) & 0xFF; };
    struct Case {
        int x, y;
        std::uint32_t blue;
        const char* why;
    };
    const Case cases[] = {
        {0, 0, 135, "neutral"},
        {0, 125, 180, "lower row of pair 62: (156 + 196) / 2"},
        {0, 126, 224, "upper row of the last pair"},
        {0, 127, 224, "lower row of the last pair: its own chroma again"},
        {190, 0, 180, "even column of the last sample"},
        {191, 0, 180, "last column: the last sample repeated"},
        {189, 0, 158, "odd column: (156 + 176) / 2"},
        {191, 1, 180, "lower row, last column: (176 + 176 + 176 + 176) / 4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(blue(c.x, c.y), c.blue) << c.why;
}

TEST(PhotoCd, TurnedPictureHasTheSourceTopRowAsItsLeftColumnFromTheBottomUp)
{
    Pac pac;
    pac.attribute = 1;
    // Source (row, column) lands at x = row, y = 191 - column, so (5, 7) is found at (5, 184). The
    // second spot, away from the corner, shows that both axes run the right way.
    pac.y = [](std::size_t row, std::size_t column) -> std::uint8_t {
        return (row == 0 && column == 0) || (row == 5 && column == 7) ? 188 : 0;
    };
    const GlobalBlock dib = ReadPac(pac.Build(), 0);
    ASSERT_TRUE(dib);
    ASSERT_EQ(Inspect(dib).header.biWidth, 128);
    EXPECT_EQ(PixelValue(dib, 0, 191), 0xFFFFFFu); // source (0, 0)
    EXPECT_EQ(PixelValue(dib, 5, 184), 0xFFFFFFu); // source row 5, column 7
    EXPECT_EQ(PixelValue(dib, 0, 0), 0u);
    EXPECT_EQ(PixelValue(dib, 127, 191), 0u);
}

TEST(PhotoCd, FilesThatAreNotPacsOrTooShortGiveNoPicture)
{
    Pac noMark;
    noMark.signature = false;
    std::vector<std::string> messages;
    EXPECT_FALSE(ReadPac(noMark.Build(), 2, &messages));
    EXPECT_TRUE(messages.empty());

    Bytes pac = Pac().Build();
    Bytes cut(pac.begin(), pac.begin() + 0x30000 + 768 * 3 * 100); // only 100 row pairs of Base
    EXPECT_FALSE(ReadPac(cut, 2, &messages));
    EXPECT_TRUE(messages.empty());
    // The smaller resolutions lie wholly inside, but a pac cut short of its Base image is
    // damaged: no resolution is read from it.
    EXPECT_FALSE(ReadPac(cut, 1));
    EXPECT_FALSE(ReadPac(cut, 0));
    // The cut falls just before the attribute byte at 194635, after the last byte of the two
    // smaller pictures.
    Bytes noAttribute(pac.begin(), pac.begin() + 194635);
    EXPECT_FALSE(ReadPac(noAttribute, 0));
    EXPECT_FALSE(ReadPac(pac, 3));
    EXPECT_FALSE(ReadPac(pac, -1));
    EXPECT_FALSE(ReadPac(Bytes(100, 0), 0));
    EXPECT_FALSE(ReadPhotoCdFile("/nonexistent.pcd", kPhotoCdSmallest));
}

TEST(PhotoCd, SizeDialogSetsTheResolutionAsItIsClicked)
{
    const Bytes pac = Pac().Build();
    TempDir dir;
    const std::string path = dir.Write("holiday.pcd", pac);
    struct Case {
        int click; // 0: none
        int end;
        LONG width;
    };
    // A click counts at once, so Cancel after choosing Base/4 still gives 384 pixels; with no
    // click, OK and Cancel both give the preselected Base size.
    const Case cases[] = {
        {kPhotoCdBase4Radio, IDCANCEL, 384}, {kPhotoCdBase16Radio, IDOK, 192}, {0, IDOK, 768}, {0, IDCANCEL, 768}};
    for (const auto& c : cases) {
        std::string caption;
        bool baseChecked = false;
        // The script must be set before the dialog opens, as it does the clicking while
        // PhotoCdSizeDialog runs. Capturing by reference brings the caption and the first button
        // state out to the checks below.
        ScopedDialogScript script([&](HWND dialog) {
            caption = GetWindowText(dialog);
            baseChecked = IsDlgButtonChecked(dialog, kPhotoCdBaseRadio) == BST_CHECKED;
            if (c.click)
                ClickDlgItem(dialog, c.click);
            ClickDlgItem(dialog, c.end);
        });
        const GlobalBlock dib = ReadPhotoCdFile(path, PhotoCdSizeDialog(path));
        ASSERT_TRUE(dib);
        EXPECT_EQ(caption, "Photo-CD Size of <holiday.pcd>");
        EXPECT_TRUE(baseChecked);
        EXPECT_EQ(Inspect(dib).header.biWidth, c.width) << c.click << " " << c.end;
    }
}

TEST(PhotoCd, PicturesCannotBeWrittenAsPhotoCd)
{
    TempDir dir;
    EXPECT_EQ(WritePhotoCdFile(dir.Path("x.pcd"), MakeDib(2, 2, 24, {}, [](int, int) { return 0u; })), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.Path("x.pcd")));
}
