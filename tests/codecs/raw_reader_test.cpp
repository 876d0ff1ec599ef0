// Camera RAW files built in the test (tests/support/dng_builder.h) read as libraw's own tools
// show them: the preview as simple_dcraw -e extracts it, turned as pamflip turns it for each
// orientation; a file without a preview as dcraw_emu -h -w develops it. Damaged files, files
// of another camera than they claim and oversized claims are refused.
#include <gtest/gtest.h>

#include "codecs/raw_codec.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/reference_picture.h"
#include "tests/support/dng_builder.h"

using namespace codec_test;
using dng_test::BuildRaw;
using dng_test::RawFile;

namespace {

// The pamflip options that turn a stored picture upright for each EXIF orientation.
std::vector<std::string> PamflipFor(int orientation)
{
    switch (orientation) {
    case 2: return {"-lr"};
    case 3: return {"-r180"};
    case 4: return {"-tb"};
    case 5: return {"-xy"};
    case 6: return {"-cw"};
    case 7: return {"-xy", "+r180"}; // transposed, then turned half round
    case 8: return {"-ccw"};
    default: return {};
    }
}

Picture Parsed(const ToolResult& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const auto p = ParseNetpbmOverWhite(run.out);
    EXPECT_TRUE(p);
    return p ? *p : Picture{};
}

} // namespace

class RawReader : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(RawReader, TheBitmapPreviewIsTurnedUprightForEachOrientation)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        SCOPED_TRACE(orientation);
        RawFile f;
        f.orientation = orientation;
        const std::string path = dir.Write("camera" + std::to_string(orientation) + ".dng", BuildRaw(f));
        const RawPicture raw = ReadRawFile(path);
        ASSERT_TRUE(raw.dib);
        EXPECT_TRUE(raw.jpeg.empty());
        // simple_dcraw -e writes the preview as stored; pamflip turns it.
        const auto extract = RunTool("simple_dcraw", {"-e", path});
        ASSERT_EQ(extract.exitCode, 0) << extract.err;
        std::vector<std::string> args = PamflipFor(orientation);
        args.push_back(path + ".thumb.ppm");
        Picture reference;
        if (args.size() == 1) {
            reference = *ParseNetpbmOverWhite(ReadBytes(args[0]));
        } else if (args[1] == "+r180") {
            const auto first = RunTool("pamflip", {args[0], args[2]});
            reference = Parsed(RunTool("pamflip", {"-r180"}, first.out));
        } else {
            reference = Parsed(RunTool("pamflip", args));
        }
        EXPECT_EQ(LargestDifference(DibPicture(raw.dib), reference), 0);
    }
}

TEST_F(RawReader, AJpegPreviewIsHandedOnWithItsOrientation)
{
    RawFile f;
    f.preview = RawFile::Preview::kJpeg;
    f.orientation = 8;
    Picture source{32, 24, {}};
    const Bytes rgb = dng_test::PreviewRgb(32, 24);
    for (std::size_t i = 0; i < rgb.size(); i += 3)
        source.rgb.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
    const auto jpeg = RunTool("cjpeg", {"-quality", "95"}, MakePpm(source));
    ASSERT_EQ(jpeg.exitCode, 0) << jpeg.err;
    f.previewBytes = jpeg.out;
    const RawPicture raw = ReadRawFromBytes(BuildRaw(f));
    ASSERT_FALSE(raw.jpeg.empty());
    EXPECT_FALSE(raw.dib);
    EXPECT_EQ(raw.orientation, 8);
    EXPECT_EQ(raw.jpeg, jpeg.out);
}

TEST_F(RawReader, AFileWithoutPreviewIsDevelopedAsDcrawEmuDevelopsIt)
{
    for (int orientation : {1, 6}) {
        SCOPED_TRACE(orientation);
        RawFile f;
        f.preview = RawFile::Preview::kNone;
        f.orientation = orientation;
        const std::string path = dir.Write("bare" + std::to_string(orientation) + ".dng", BuildRaw(f));
        const RawPicture raw = ReadRawFile(path);
        ASSERT_TRUE(raw.dib);
        const auto develop = RunTool("dcraw_emu", {"-h", "-w", path});
        ASSERT_EQ(develop.exitCode, 0) << develop.err;
        const auto reference = ParseNetpbmOverWhite(ReadBytes(path + ".ppm"));
        ASSERT_TRUE(reference);
        const Picture ours = DibPicture(raw.dib);
        // Half size, turned: 24 x 32 for orientation 6.
        EXPECT_EQ(ours.width, orientation == 6 ? 24 : 32);
        EXPECT_EQ(LargestDifference(ours, *reference), 0);
        // Red rises along the mosaic's rows: something was developed.
        EXPECT_NE(ours.rgb.front(), ours.rgb.back());
    }
}

TEST_F(RawReader, OrientationOfEveryFlip)
{
    // libraw's flip bits: 4 transposes, 2 flips the rows, 1 mirrors the columns.
    const int expected[8] = {1, 2, 4, 3, 5, 8, 6, 7};
    for (int flip = 0; flip < 8; ++flip)
        EXPECT_EQ(OrientationOfRawFlip(flip), expected[flip]) << flip;
    EXPECT_EQ(OrientationOfRawFlip(-1), 1);
    EXPECT_EQ(OrientationOfRawFlip(8), 1);
}

TEST_F(RawReader, DamagedForeignAndOversizedFilesGiveNothing)
{
    RawFile bare;
    bare.preview = RawFile::Preview::kNone;
    const Bytes good = BuildRaw(bare);
    ASSERT_TRUE(ReadRawFromBytes(good));

    // Cut in the IFDs at the end, and in the header.
    for (std::size_t n : {std::size_t{0}, std::size_t{8}, std::size_t{30}, good.size() - 40})
        EXPECT_FALSE(ReadRawFromBytes(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n)))) << n;

    // A file of another camera than it claims: a Canon EOS 5D Mark III file, whose raw data
    // is lossless JPEG, holding plain samples. libraw's decoder finds no JPEG stream and
    // leaves its raw buffer unwritten: that must not be shown.
    RawFile foreign = bare;
    foreign.dng = false;
    foreign.make = "Canon";
    foreign.model = "Canon EOS 5D Mark III";
    foreign.rawCompression = 6;
    EXPECT_FALSE(ReadRawFromBytes(BuildRaw(foreign)));

    // A mosaic claiming 60000 x 60000 photosites (7 GB of raw data) in a small file, and a
    // bitmap preview claiming more than the file holds.
    RawFile huge = bare;
    huge.width = 60000;
    huge.height = 60000;
    Bytes claim = BuildRaw(RawFile{bare});
    {
        // The raw IFD's width and height entries, patched in place.
        const Bytes small = BuildRaw(bare);
        claim = small;
        for (std::size_t at = 8; at + 12 <= claim.size(); at += 2) {
            const std::uint16_t tag = LoadU16LE(claim.data() + at);
            if ((tag == 256 || tag == 257) && LoadU16LE(claim.data() + at + 2) == 4 &&
                LoadU32LE(claim.data() + at + 4) == 1 && LoadU32LE(claim.data() + at + 8) == (tag == 256 ? 64u : 48u))
                StoreU32LE(claim.data() + at + 8, 60000);
        }
    }
    EXPECT_FALSE(ReadRawFromBytes(claim));
    RawFile bigPreview;
    bigPreview.previewWidth = 30000;
    bigPreview.previewHeight = 20000;
    bigPreview.previewBytes = dng_test::PreviewRgb(32, 24);
    const RawPicture preview = ReadRawFromBytes(BuildRaw(bigPreview));
    EXPECT_FALSE(preview.dib && DibPicture(preview.dib).width == 30000);

    EXPECT_FALSE(ReadRawFromBytes(NoiseBytes(5000, 3, 8)));
    EXPECT_FALSE(ReadRawFile(dir.Path("missing.nef")));
}
