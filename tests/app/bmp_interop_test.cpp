// BMP files as other programs write them (ImageMagick), and one RLE4 file built here, shown,
// exported and thumbnailed with the pixels ImageMagick decodes.
#include <gtest/gtest.h>

#include "codecs/tiff_writer.h"
#include "mosaic/thumbnail_picture.h"
#include "picture/bitmap_file.h"
#include "picture/export_options.h"
#include "picture/format_picture.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/app/interop_support.h"
#include "tests/support/scratch_dir.h"

using external_picture::ImageMagickPicture;
using external_picture::Quoted;
using external_picture::RgbPicture;
using external_picture::Shell;
using interop::Near;
using interop::PixelsOf;
using interop::Shrunk;

namespace {

// A 4-bit RLE file of 40 × 30: runs, absolute runs of odd and even length and a delta.
std::vector<std::uint8_t> Rle4File()
{
    // The pixel data is built before the headers because its length has to be entered in them.
    std::vector<std::uint8_t> data;
    for (int row = 0; row < 30; ++row) {
        // After nine ordinary rows and row 9, the delta jumps from the start of row 10 to column 3
        // of row 11, since rows are stored bottom-up. The six pixels and the end of line then
        // belong to row 11, so the extra increment skips it and the loop goes on at row 12.
        if (row == 10) {
            data.insert(data.end(), {0, 2, 3, 1}); // delta: 3 right, 1 up
            data.insert(data.end(), {6, 0x5A});
            data.insert(data.end(), {0, 0});
            ++row;
            continue;
        }
        // Each ordinary row adds up to 40 pixels: a run of 7 + row % 5, then 5 and 4 absolute
        // pixels, then a run of 24 - row % 5. Row 3 gives 10 + 5 + 4 + 21. The two halves of a
        // run's colour byte alternate from pixel to pixel.
        data.insert(data.end(), {static_cast<std::uint8_t>(7 + row % 5), static_cast<std::uint8_t>(0x12 + row)});
        // The pixels are 3, 4, 5, 6 and 7; the low half of 0x70 is unused. Absolute data must end
        // on a 16-bit boundary, so the three bytes need a zero after them, while the four pixels
        // of the next line fill two bytes exactly.
        data.insert(data.end(), {0, 5, 0x34, 0x56, 0x70, 0}); // five pixels, padded to an even count
        data.insert(data.end(), {0, 4, 0xAB, 0xCD});
        data.insert(data.end(), {static_cast<std::uint8_t>(40 - 16 - row % 5), 0xEF});
        data.insert(data.end(), {0, 0});
    }
    // The pair 0, 1 ends the bitmap; 0, 0 above ends a row.
    data.insert(data.end(), {0, 1});
    // A 14-byte file header, a 40-byte info header and 16 palette entries of 4 bytes make 118
    // bytes. The vector starts as zeros, so fields not set below stay zero.
    std::vector<std::uint8_t> file(14 + 40 + 64);
    file[0] = 'B';
    file[1] = 'M';
    StoreU32LE(&file[10], 14 + 40 + 64);
    StoreU32LE(&file[14], 40);
    StoreI32LE(&file[18], 40);
    // A positive height means that the bottom row comes first.
    StoreI32LE(&file[22], 30);
    StoreU16LE(&file[26], 1);
    StoreU16LE(&file[28], 4);
    StoreU32LE(&file[30], BI_RLE4);
    StoreU32LE(&file[34], static_cast<std::uint32_t>(data.size()));
    StoreU32LE(&file[46], 16);
    // Entries are stored as blue, green, red and a zero byte. The formulas stay within a byte:
    // entry 15 is 240, 120, 78.
    for (int i = 0; i < 16; ++i) {
        file[54 + 4 * i] = static_cast<std::uint8_t>(i * 16);
        file[55 + 4 * i] = static_cast<std::uint8_t>(255 - i * 9);
        file[56 + 4 * i] = static_cast<std::uint8_t>(i * 5 + 3);
    }
    file.insert(file.end(), data.begin(), data.end());
    // The file size can only be entered once the pixel data has been appended.
    StoreU32LE(&file[2], static_cast<std::uint32_t>(file.size()));
    return file;
}

// Holds what each test needs: a scratch directory, a handler that fails the test on a message box,
// and the default export options. A test makes a file and hands it to ExpectEveryPathAgrees, which
// takes ImageMagick's decoding as the reference.
class BmpInterop : public ::testing::Test {
protected:
    ScratchDir dir;
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest& r) {
        ADD_FAILURE() << "unexpected box: " << r.caption << ": " << r.text;
        return IDOK;
    }};

    ExportOptions options; // as the export dialogs open

    // A BMP file made by ImageMagick from a 40 × 30 picture with the given options.
    std::string MadeByImageMagick(const std::string& name, const std::string& options)
    {
        std::string path = dir / name;
        // The options end with a format prefix such as BMP3:, and the quoted path follows
        // directly, so the shell joins both into one word like BMP3:/tmp/s/rle8.bmp. The parameter
        // hides the member of the same name here.
        const auto run = Shell("convert -size 40x30 gradient:red-blue -fill yellow -draw 'circle 20,15 26,15' "
                               "-fill black -draw 'rectangle 2,2 9,6' " +
                               options + Quoted(path));
        EXPECT_EQ(run.status, 0) << name;
        return path;
    }

    // Shown at full size, exported to BMP and TIFF, and thumbnailed at 20 × 15: all with the
    // pixels ImageMagick decodes from the file.
    void ExpectEveryPathAgrees(const std::string& path, const std::string& what, int tolerance = 0)
    {
        const auto expected = ImageMagickPicture(path);
        ASSERT_TRUE(expected) << what;

        ThumbnailPicture full(nullptr, path.c_str(), nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0);
        ASSERT_EQ(full.valid, 1) << what;
        EXPECT_TRUE(Near(PixelsOf(full), *expected, tolerance)) << what << ": full size";

        // The exported files are decoded by ImageMagick too, so an error in writing cannot be
        // cancelled out by the same error in the project's own reader.
        for (const char* target : {"out.bmp", "out.tif"}) {
            CTambFmt2Bmp exporter(nullptr, nullptr, path.c_str(), SRCCOPY, 0, 0);
            ASSERT_EQ(exporter.Save((dir / target).c_str(), options), 1) << what << " to " << target;
            const auto exported = ImageMagickPicture(dir / target);
            ASSERT_TRUE(exported) << what << " to " << target;
            EXPECT_TRUE(Near(*exported, *expected, tolerance)) << what << ": exported to " << target;
        }

        const std::string root = dir / "TEMP";
        // The box is exactly half of 40 × 30 on both sides, so the thumbnail keeps the proportions
        // and can be compared with the reference shrunk to the same size.
        ThumbnailPicture thumb(nullptr, path.c_str(), root.c_str(), 20, 15, 20, 15, SRCCOPY, 1, 0);
        ASSERT_EQ(thumb.valid, 1) << what;
        EXPECT_TRUE(thumb.cacheWritten) << what;
        EXPECT_TRUE(Near(PixelsOf(thumb), Shrunk(*expected, 20, 15), tolerance)) << what << ": thumbnail";
    }
};

} // namespace

TEST_F(BmpInterop, RleFilesAgreeWithImageMagick)
{
    const std::string rle8 = MadeByImageMagick("rle8.bmp", "-colors 60 -type Palette -compress RLE BMP3:");
    // ImageMagick writes RLE8 only; the RLE4 file is built here and decoded by ImageMagick.
    const auto bytes = ReadWholeFile(rle8);
    ASSERT_TRUE(bytes && bytes->size() > 54);
    // The compression field is at offset 30. This makes sure ImageMagick really wrote RLE8, since
    // an uncompressed file would pass the comparison without testing the run decoder.
    ASSERT_EQ(LoadU32LE(bytes->data() + 30), BI_RLE8);
    ExpectEveryPathAgrees(rle8, "RLE8");
    const std::string rle4 = dir / "rle4.bmp";
    ASSERT_TRUE(WriteWholeFile(rle4, Rle4File()));
    ExpectEveryPathAgrees(rle4, "RLE4");
}

TEST_F(BmpInterop, Os2FileAgreesWithImageMagick)
{
    const std::string os2 = MadeByImageMagick("os2.bmp", "-colors 16 -type Palette BMP2:");
    ExpectEveryPathAgrees(os2, "OS/2");
}

TEST_F(BmpInterop, CurrentHeadersAndDeepPixelsAgreeWithImageMagick)
{
    struct Case {
        const char* name;
        const char* options;
        // The expected size of the info header: 108 bytes for version 4 and 124 for version 5.
        std::uint32_t headerSize;
        int bits;
        int tolerance = 0; // composing over white may round the other way
    };
    // The cases with -intent Undefined are the ones expected to get the version 4 header. Only the
    // translucent picture has a tolerance; the others must match exactly.
    const Case kCases[] = {
        {"v4-8.bmp", "-colors 60 -type Palette -intent Undefined BMP:", 108, 8},
        {"v5-8.bmp", "-colors 60 -type Palette BMP:", 124, 8},
        {"v4-24.bmp", "-type TrueColor -intent Undefined BMP:", 108, 24},
        {"v5-24.bmp", "-type TrueColor BMP:", 124, 24},
        {"v4-32.bmp", "-alpha set -intent Undefined BMP:", 108, 32},
        {"v5-32.bmp", "-alpha set BMP:", 124, 32},
        {"v5-565.bmp", "-alpha off -define bmp:subtype=RGB565 BMP:", 124, 16},
        {"v5-32-translucent.bmp", "-alpha set -channel A -evaluate set 60% +channel BMP:", 124, 32, 1},
    };
    for (const auto& c : kCases) {
        const std::string path = MadeByImageMagick(c.name, c.options);
        const auto bytes = ReadWholeFile(path);
        ASSERT_TRUE(bytes && bytes->size() > 30) << c.name;
        // The header size at offset 14 and the bit depth at offset 28 are checked first, so that a
        // case cannot pass on a different kind of BMP than the one it names.
        ASSERT_EQ(LoadU32LE(bytes->data() + 14), c.headerSize) << c.name;
        ASSERT_EQ(LoadU16LE(bytes->data() + 28), c.bits) << c.name;
        ExpectEveryPathAgrees(path, c.name, c.tolerance);
    }
}
