// The orientation read from EXIF blocks built in the test, and from where JPEG, TIFF, PNG
// and WebP files keep them; damaged blocks give 1.
#include "codecs/exif_orientation.h"

#include <gtest/gtest.h>

#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/tiff_test_support.h"
#include "tests/support/byte_append.h"

namespace {

using codec_test::Bytes;
using codec_test::TiffBuilder;
using testing_bytes::AppendBytes;
using testing_bytes::AppendText;

constexpr std::uint16_t kOrientationTag = 274;

// An EXIF block's TIFF structure: the first directory with a width, the orientation and a
// height, as cameras write it.
Bytes ExifBlock(std::uint16_t orientation, bool bigEndian = false)
{
    TiffBuilder tiff(bigEndian);
    tiff.Short(256, 640).Short(257, 480).Short(kOrientationTag, orientation);
    return tiff.Build();
}

Bytes WithHeader(const Bytes& tiff)
{
    Bytes out{'E', 'x', 'i', 'f', 0, 0};
    AppendBytes(out, tiff);
    return out;
}

void AppendBE32(Bytes& out, std::uint32_t v)
{
    AppendBytes(out, {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                      static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
}
void AppendLE32(Bytes& out, std::uint32_t v)
{
    AppendBytes(out, {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                      static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)});
}

// SOI, a JFIF APP0, an APP1 with the block, and EOI: what libexif walks through.
Bytes JpegWith(const Bytes& exif, std::size_t claimedLength = 0)
{
    Bytes out{0xFF, 0xD8, 0xFF, 0xE0, 0, 16};
    AppendText(out, std::string_view("JFIF\0\1\1\0\0\1\0\1\0\0", 14));
    const Bytes app1 = WithHeader(exif);
    const std::size_t length = claimedLength ? claimedLength : app1.size() + 2;
    AppendBytes(out, {0xFF, 0xE1, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    AppendBytes(out, app1);
    AppendBytes(out, {0xFF, 0xD9});
    return out;
}

// The PNG signature, then chunks (CRCs are not looked at by the orientation reader).
Bytes PngWith(const Bytes& exif, std::uint32_t claimedLength = 0)
{
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    AppendBE32(out, 13);
    AppendText(out, "IHDR");
    AppendBytes(out, {0, 0, 0, 1, 0, 0, 0, 1, 8, 2, 0, 0, 0});
    AppendBE32(out, 0);
    AppendBE32(out, claimedLength ? claimedLength : static_cast<std::uint32_t>(exif.size()));
    AppendText(out, "eXIf");
    AppendBytes(out, exif);
    AppendBE32(out, 0);
    AppendBE32(out, 0);
    AppendText(out, "IEND");
    AppendBE32(out, 0);
    return out;
}

// RIFF, WEBP, a VP8X chunk that announces EXIF, an odd-sized chunk (padded), then EXIF.
Bytes WebpWith(const Bytes& exif)
{
    Bytes body;
    AppendText(body, "WEBP");
    AppendText(body, "VP8X");
    AppendLE32(body, 10);
    AppendBytes(body, {0x08, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    AppendText(body, "ICCP");
    AppendLE32(body, 3);
    AppendBytes(body, {1, 2, 3, 0});
    AppendText(body, "EXIF");
    AppendLE32(body, static_cast<std::uint32_t>(exif.size()));
    AppendBytes(body, exif);
    Bytes out;
    AppendText(out, "RIFF");
    AppendLE32(out, static_cast<std::uint32_t>(body.size()));
    AppendBytes(out, body);
    return out;
}

TEST(ExifOrientation, EveryValueInEitherByteOrderWithOrWithoutTheHeader)
{
    for (std::uint16_t o = 1; o <= 8; ++o) {
        EXPECT_EQ(OrientationOfExif(ExifBlock(o)), o);
        EXPECT_EQ(OrientationOfExif(ExifBlock(o, true)), o);
        EXPECT_EQ(OrientationOfExif(WithHeader(ExifBlock(o, true))), o);
    }
}

TEST(ExifOrientation, DamagedBlocksAndStrangeValuesCountAsUpright)
{
    TiffBuilder asLong;
    asLong.Long(kOrientationTag, 6);
    TiffBuilder none;
    none.Short(256, 640);
    Bytes pastTheEnd = ExifBlock(6);
    StoreU32LE(pastTheEnd.data() + 4, 0x7FFFFFF0); // the first directory far beyond the block
    Bytes manyEntries = ExifBlock(6);
    StoreU16LE(manyEntries.data() + LoadU32LE(manyEntries.data() + 4), 0xFFFF); // more entries than bytes
    const Bytes whole = ExifBlock(6);
    const Bytes cut(whole.begin(), whole.begin() + 14);
    struct Case {
        const char* what;
        Bytes block;
    };
    const Case cases[] = {
        {"orientation 0", ExifBlock(0)},
        {"orientation 9", ExifBlock(9)},
        {"orientation 65535", ExifBlock(65535)},
        {"a LONG instead of a SHORT", asLong.Build()},
        {"no orientation", none.Build()},
        {"directory past the end", pastTheEnd},
        {"cut inside the directory", cut},
        {"no TIFF header", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"nothing", Bytes{}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OrientationOfExif(c.block), 1) << c.what;
        EXPECT_EQ(OrientationOfExif(WithHeader(c.block)), 1) << c.what;
    }
    // A directory that claims more entries than the block holds: the whole ones are read.
    EXPECT_EQ(OrientationOfExif(manyEntries), 6);
}

TEST(ExifOrientation, WhereEachFormatKeepsIt)
{
    codec_test::TempDir dir;
    EXPECT_EQ(JpegOrientation(dir.Write("a.jpg", JpegWith(ExifBlock(6)))), 6);
    EXPECT_EQ(JpegOrientation(dir.Write("b.jpg", JpegWith(ExifBlock(3, true)))), 3);
    EXPECT_EQ(PngOrientation(dir.Write("a.png", PngWith(ExifBlock(8)))), 8);
    EXPECT_EQ(PngOrientation(dir.Write("b.png", PngWith(WithHeader(ExifBlock(2))))), 2);
    EXPECT_EQ(WebpOrientation(dir.Write("a.webp", WebpWith(ExifBlock(5)))), 5);
    TiffBuilder tiff(true);
    tiff.Append(Bytes(70000, 0x55)); // strip data before the directory, as writers often put it
    tiff.Short(256, 4).Short(257, 4).Short(kOrientationTag, 4);
    EXPECT_EQ(TiffOrientation(dir.Write("a.tif", tiff.Build())), 4);
    // Files that record nothing.
    EXPECT_EQ(JpegOrientation(dir.Write("plain.jpg", Bytes{0xFF, 0xD8, 0xFF, 0xD9})), 1);
    EXPECT_EQ(PngOrientation(dir.Write("plain.png", PngWith({}, 0))), 1);
    EXPECT_EQ(JpegOrientation(dir.Path("missing.jpg")), 1);
}

TEST(ExifOrientation, DamagedFilesCountAsUpright)
{
    codec_test::TempDir dir;
    const Bytes jpeg = JpegWith(ExifBlock(6));
    // The APP1 segment claims more than the file holds: the block in it is whole and read.
    EXPECT_EQ(JpegOrientation(dir.Write("long.jpg", JpegWith(ExifBlock(6), 0xFFFF))), 6);
    // The file ends inside the block, before its directory.
    EXPECT_EQ(JpegOrientation(dir.Write("cut.jpg", Bytes(jpeg.begin(), jpeg.begin() + 40))), 1);
    // An eXIf chunk that claims 4 GiB, and one that runs past the end of the file.
    EXPECT_EQ(PngOrientation(dir.Write("huge.png", PngWith(ExifBlock(6), 0xFFFFFFF0))), 1);
    EXPECT_EQ(PngOrientation(dir.Write("past.png", PngWith(ExifBlock(6), 4000))), 1);
    // A WebP file of countless empty chunks ends the search.
    Bytes many;
    AppendText(many, "RIFF");
    AppendLE32(many, 0);
    AppendText(many, "WEBP");
    for (int i = 0; i < 200000; ++i) {
        AppendText(many, "JUNK");
        AppendLE32(many, 0);
    }
    AppendText(many, "EXIF");
    const Bytes exif = ExifBlock(6);
    AppendLE32(many, static_cast<std::uint32_t>(exif.size()));
    AppendBytes(many, exif);
    EXPECT_EQ(WebpOrientation(dir.Write("many.webp", many)), 1);
    // A TIFF file whose orientation entry has a damaged type.
    TiffBuilder tiff;
    tiff.Entry(kOrientationTag, 99, 1, 6);
    EXPECT_EQ(TiffOrientation(dir.Write("odd.tif", tiff.Build())), 1);
}

} // namespace
