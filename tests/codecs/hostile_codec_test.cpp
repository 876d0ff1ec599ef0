// Hostile files for the codecs: a TIFF that claims far more pixels than its strips could
// fill, run in a child under an address-space bound, and a GIF of more frames than are worth
// drawing.
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "codecs/tiff_reader.h"
#include "platform/kernel/endian.h"
#include "tests/codecs/codec_test_support.h"
#include "tests/codecs/gif_test_support.h"
#include "tests/codecs/tiff_test_support.h"
#include "tests/support/child_process.h"

using namespace codec_test;

namespace {

constexpr std::uint64_t kTwoGiB = std::uint64_t{2} << 30;

// An 8-bit grey TIFF claiming width x length in one strip of the given bytes.
Bytes TiffClaiming(std::uint32_t width, std::uint32_t length, std::uint16_t compression, const Bytes& strip)
{
    TiffBuilder b;
    const std::uint32_t at = b.Append(strip);
    b.Long(256, width).Long(257, length).Short(258, 8).Short(259, compression).Short(262, 1);
    b.Long(273, at).Long(278, length).Long(279, static_cast<std::uint32_t>(strip.size()));
    return b.Build();
}

} // namespace

TEST(HostileCodec, TiffsClaimingMoreThanTheirStripsCouldFillAreRefusedWithinTheMemoryBound)
{
    TempDir dir;
    struct Case {
        const char* name;
        std::uint32_t width;
        std::uint32_t length;
        std::uint16_t compression;
        Bytes strip;
    };
    const Case kCases[] = {
        {"plain.tif", 32767, 32767, 1, Bytes(16, 0x80)}, // about 124 bytes claiming 1 GB
        {"packbits.tif", 32767, 32767, 32773, Bytes(1000, 0x81)},
        {"lzw.tif", 20000, 20000, 5, Bytes(1000, 0x55)},
    };
    for (const auto& c : kCases) {
        const Bytes file = TiffClaiming(c.width, c.length, c.compression, c.strip);
        const std::string path = dir.Write(c.name, file);
        const int status = child_process::Run([&] {
            if (!child_process::LimitAddressSpace(kTwoGiB) || !child_process::ResetPeakResident())
                return 99;
            const std::uint64_t before = child_process::ResidentBytes();
            MessageLog log;
            const bool read = static_cast<bool>(ReadTiffFile(path));
            if (read)
                return 11;
            const bool said = log.texts() == std::vector<std::string>{"Error decoding TIFF-File!"};
            // Refused, with the reader's message, and with a peak far below the claim.
            return said && child_process::PeakResidentBytes() - before < (std::uint64_t{200} << 20) ? 10 : 12;
        });
        EXPECT_EQ(status, 10) << c.name << " (" << file.size() << " bytes)";
    }
    // Above 64 MB a strip holding half of the pixels still reads; the rest stays zero.
    const std::string half = dir.Write("half.tif", TiffClaiming(9000, 9000, 1, Bytes(9000 * 4500, 0x80)));
    MessageLog log;
    const GlobalBlock dib = ReadTiffFile(half);
    ASSERT_TRUE(dib);
    EXPECT_TRUE(log.texts().empty());
}

TEST(HostileCodec, StripListsClaimingMoreEntriesThanTheFileHoldsAreRefusedBeforeAnyIsRead)
{
    // About 140 bytes whose offset and byte count lists claim 0xFFFFFFFF entries each, far
    // outside the file. Reading them one by one took half a minute of CPU; a child with a
    // CPU bound of a few seconds shows the refusal does not walk the claimed entries.
    TempDir dir;
    struct Case {
        const char* name;
        std::uint16_t type;
        std::uint32_t listAt;
    };
    const Case kCases[] = {
        {"LONG lists outside the file", 4, 0x7FFFFFF0},
        {"SHORT lists starting inside the file", 3, 8},
    };
    for (const auto& c : kCases) {
        TiffBuilder b;
        b.Append(Bytes(16, 0x80));
        b.Long(256, 30000).Long(257, 30000).Short(258, 8).Short(262, 1).Long(278, 1);
        b.Entry(273, c.type, 0xFFFFFFFF, c.listAt).Entry(279, c.type, 0xFFFFFFFF, c.listAt);
        const std::string path = dir.Write("strips.tif", b.Build());
        const int status = child_process::Run([&] {
            const rlimit cpu{5, 5};
            if (::setrlimit(RLIMIT_CPU, &cpu) != 0)
                return 99;
            MessageLog log;
            if (ReadTiffFile(path))
                return 11;
            return log.texts() == std::vector<std::string>{"Error decoding TIFF-File!"} ? 10 : 12;
        });
        EXPECT_EQ(status, 10) << c.name;
    }
}

TEST(HostileCodec, AGifStopsDrawingOnceItsImagesReachSixteenScreens)
{
    // An 8 x 8 screen and 40 frames of it: frames 1 to 16 are drawn (1,024 pixels), the 16th
    // of colour 2, all later ones of colour 3 and never drawn.
    GifBuilder gif("89a");
    gif.Screen(8, 8, 0x81).Table({RGB(0, 0, 0), RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)});
    for (int frame = 1; frame <= 40; ++frame) {
        const std::uint8_t colour = frame < 16 ? 1 : frame == 16 ? 2 : 3;
        gif.Image(0, 0, 8, 8, 0).Pixels(2, std::vector<std::uint8_t>(64, colour));
    }
    gif.Trailer();
    TempDir dir;
    MessageLog log;
    const GlobalBlock dib = ReadGifFile(dir.Write("frames.gif", gif.bytes()));
    ASSERT_TRUE(dib);
    EXPECT_TRUE(log.texts().empty());
    const std::uint32_t colours = LoadU32LE(dib.data() + 32);
    const std::uint8_t* bits = dib.data() + 40 + 4 * colours;
    EXPECT_EQ(bits[0], 0x22); // two 4-bit pixels of colour 2: frame 16 is the last drawn
    EXPECT_EQ(bits[4 * 7 + 3], 0x22);
}
