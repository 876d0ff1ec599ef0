// Hostile pictures: files that claim far more pixels than they hold, and FIFOs named like
// pictures. The memory bombs run in a child process under an address-space bound, so that
// a regression fails the test instead of exhausting the machine.
#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "picture/bitmap_file.h"
#include "foundation/file.h"
#include "picture/format_picture.h"
#include "picture/gif_picture.h"
#include "picture/jpeg_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/profile.h"
#include "platform/user/dialogs/message_box.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/child_process.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr std::uint64_t kTwoGiB = std::uint64_t{2} << 30;

// A small JPEG of 16 x 16 colour pixels whose frame header then claims width x height.
std::vector<std::uint8_t> JpegClaiming(const std::string& path, int width, int height, bool progressive,
                                       bool arithmetic = false, int components = 3)
{
    testing_jpeg::JpegImage image;
    image.width = image.height = 16;
    image.components = components;
    image.progressive = progressive;
    image.arithmetic = arithmetic;
    for (int i = 0; i < 16 * 16 * components; ++i)
        image.samples.push_back(static_cast<std::uint8_t>(i * 7));
    testing_jpeg::WriteJpeg(path, image, 75);
    auto bytes = ReadWholeFile(path).value_or(std::vector<std::uint8_t>{});
    // Walk the markers to the frame header (SOF0, SOF2, SOF9 or SOF10) and change its size.
    for (std::size_t i = 2; i + 9 <= bytes.size();) {
        const std::uint8_t marker = bytes[i + 1];
        if (marker == 0xC0 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA) {
            StoreU16BE(&bytes[i + 5], static_cast<std::uint16_t>(height));
            StoreU16BE(&bytes[i + 7], static_cast<std::uint16_t>(width));
            break;
        }
        i += 2 + LoadU16BE(&bytes[i + 2]);
    }
    WriteWholeFile(path, bytes);
    return bytes;
}

constexpr int kRefused = 10;
constexpr int kLoaded = 11;

// Runs load in a child bounded to 2 GiB more than it holds: kRefused or kLoaded, or another
// status when the child died or gave up (out of memory).
int LoadBounded(const std::function<bool()>& load)
{
    return child_process::Run([&] {
        if (!child_process::LimitAddressSpace(kTwoGiB))
            return 99;
        return load() ? kLoaded : kRefused;
    });
}

} // namespace

TEST(HostilePicture, JpegsClaimingHugePicturesAreRefusedWithinTheMemoryBound)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int width;
        int height;
        bool progressive;
        bool arithmetic;
        int components;
    };
    constexpr Case kCases[] = {
        {"progressive.jpg", 65000, 65000, true, false, 3}, // beyond any DIB
        {"baseline.jpg", 18900, 18900, false, false, 3},   // just below 1 GiB, but 700 bytes of data
        {"prog16k.jpg", 16000, 16000, true, false, 3},
        // Arithmetic coding can spend less than a bit on a block: the library's own memory
        // limit stops the 1.8 GB coefficient buffer of this 900 MB grey picture.
        {"arith.jpg", 30000, 30000, true, true, 1},
    };
    for (const auto& c : kCases) {
        const std::string path = dir / c.name;
        const auto bytes = JpegClaiming(path, c.width, c.height, c.progressive, c.arithmetic, c.components);
        ASSERT_LT(bytes.size(), 4000u) << c.name;
        EXPECT_EQ(LoadBounded([&] { return CJpegGroup2Bmp(nullptr, nullptr, path.c_str(), SRCCOPY).valid != 0; }),
                  kRefused)
            << c.name;
    }
    // An honest JPEG still loads.
    const std::string small = dir / "small.jpg";
    JpegClaiming(small, 16, 16, true);
    CJpegGroup2Bmp picture(nullptr, nullptr, small.c_str(), SRCCOPY);
    EXPECT_EQ(picture.valid, 1);
    EXPECT_EQ(picture.width, 16);
}

TEST(HostilePicture, AJpegTooShortForItsPictureGetsOneAnswerAtEveryDecodingScale)
{
    // A thumbnail decodes at 1/8 of the size: the picture's claim is judged at its full size
    // all the same, so the mosaic, the full-size view and the export all refuse it.
    ScratchDir dir;
    const std::string hostile = dir / "short16k.jpg";
    JpegClaiming(hostile, 16000, 16000, false);
    const std::string honest = dir / "honest.jpg";
    JpegClaiming(honest, 16, 16, false);
    struct Case {
        const char* path;
        bool loads;
    };
    const Case kCases[] = {{hostile.c_str(), false}, {honest.c_str(), true}};
    for (const auto& c : kCases)
        for (const std::int16_t box : {std::int16_t{0}, std::int16_t{80}}) {
            CJpegGroup2Bmp picture;
            picture.fileName.Assign(c.path);
            picture.scaleBoxCx = picture.scaleBoxCy = box;
            EXPECT_EQ(picture.Load() != 0, c.loads) << c.path << " at box " << box;
        }
}

namespace {

// A progressive JPEG of 16 x 16 whose first scan (its header and entropy-coded data) is
// repeated extra times after itself: every copy is another full pass for the library.
std::vector<std::uint8_t> JpegRepeatingItsFirstScan(const std::string& path, int extra)
{
    auto bytes = JpegClaiming(path, 16, 16, true);
    std::size_t sos = 2;
    while (sos + 4 <= bytes.size() && bytes[sos + 1] != 0xDA)
        sos += 2 + LoadU16BE(&bytes[sos + 2]);
    // The scan's data end at the next marker that is neither a stuffed 0xFF00 nor a restart.
    std::size_t end = sos + 2 + LoadU16BE(&bytes[sos + 2]);
    while (end + 1 < bytes.size() &&
           !(bytes[end] == 0xFF && bytes[end + 1] != 0 && (bytes[end + 1] < 0xD0 || bytes[end + 1] > 0xD7)))
        ++end;
    const std::vector<std::uint8_t> scan(bytes.begin() + static_cast<std::ptrdiff_t>(sos),
                                         bytes.begin() + static_cast<std::ptrdiff_t>(end));
    std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    for (int i = 0; i < extra; ++i)
        out.insert(out.end(), scan.begin(), scan.end());
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end());
    WriteWholeFile(path, out);
    return out;
}

} // namespace

TEST(HostilePicture, AJpegOfMoreThanAThousandScansIsRefusedAsDamaged)
{
    ScratchDir dir;
    struct Case {
        const char* name;
        int extra;
        bool loads;
    };
    constexpr Case kCases[] = {
        {"few.jpg", 100, true},    // repeated scans within the limit still decode
        {"many.jpg", 1200, false}, // a scan limit of about a thousand stops this one
    };
    for (const auto& c : kCases) {
        const std::string path = dir / c.name;
        const auto bytes = JpegRepeatingItsFirstScan(path, c.extra);
        ASSERT_GT(bytes.size(), std::size_t(c.extra) * 10) << c.name;
        CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
        EXPECT_EQ(picture.valid != 0, c.loads) << c.name;
        if (c.loads) {
            EXPECT_EQ(picture.width, 16) << c.name;
        }
    }
}

namespace {

// A BMP header (file header + 40-byte info header, no colour table unless depth needs one)
// claiming width x height, followed by data.
std::vector<std::uint8_t> BmpClaiming(int width, int height, int bitCount, DWORD compression,
                                      const std::vector<std::uint8_t>& data)
{
    const std::uint32_t colors = bitCount <= 8 ? (1u << bitCount) : 0;
    const std::uint32_t offBits = 14 + 40 + 4 * colors;
    std::vector<std::uint8_t> f(offBits);
    f[0] = 'B';
    f[1] = 'M';
    StoreU32LE(&f[2], static_cast<std::uint32_t>(offBits + data.size()));
    StoreU32LE(&f[10], offBits);
    StoreU32LE(&f[14], 40);
    StoreI32LE(&f[18], width);
    StoreI32LE(&f[22], height);
    StoreU16LE(&f[26], 1);
    StoreU16LE(&f[28], static_cast<std::uint16_t>(bitCount));
    StoreU32LE(&f[30], compression);
    StoreU32LE(&f[34], compression == BI_RGB ? 0 : static_cast<std::uint32_t>(data.size()));
    f.insert(f.end(), data.begin(), data.end());
    return f;
}

} // namespace

TEST(HostilePicture, BmpsClaimingMoreThanTheirDataCouldFillAreRefusedWithinTheMemoryBound)
{
    ScratchDir dir;
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest&) { return IDOK; }};
    // 1 KB of RLE8 runs (255 pixels each) claiming 32767 x 32767.
    std::vector<std::uint8_t> runs;
    while (runs.size() < 1000)
        runs.insert(runs.end(), {255, 7});
    const std::string rle = dir / "rle8.bmp";
    WriteWholeFile(rle, BmpClaiming(32767, 32767, 8, BI_RLE8, runs));
    // 16 bytes of pixels claiming 16000 x 16000 at 24 bits (768 MB).
    const std::string plain = dir / "plain.bmp";
    WriteWholeFile(plain, BmpClaiming(16000, 16000, 24, BI_RGB, std::vector<std::uint8_t>(16, 0x55)));
    ASSERT_LT(std::filesystem::file_size(plain), 100u);

    for (const std::string& path : {rle, plain}) {
        // The dispatcher (export) and the BMP loader of the thumbnails.
        EXPECT_EQ(LoadBounded([&] { return CTambFmt2Bmp(nullptr, nullptr, path.c_str(), SRCCOPY, 1, 0).valid != 0; }),
                  kRefused)
            << path;
        EXPECT_EQ(LoadBounded([&] {
                      BitmapFile picture;
                      picture.fileName.Assign(path);
                      return picture.Load() != 0;
                  }),
                  kRefused)
            << path;
    }
    // The peak memory of refusing them stays far below the picture they claim.
    const int peakMegabytes = child_process::Run([&] {
        if (!child_process::ResetPeakResident())
            return 255;
        const std::uint64_t before = child_process::ResidentBytes();
        for (const std::string& path : {rle, plain})
            CTambFmt2Bmp(nullptr, nullptr, path.c_str(), SRCCOPY, 1, 0);
        return static_cast<int>(std::min<std::uint64_t>((child_process::PeakResidentBytes() - before) >> 20, 250));
    });
    EXPECT_LT(peakMegabytes, 200);

    // Below 64 MB a short file keeps the rule of zero rows for what is missing; above it,
    // a file with half of its data still loads.
    const std::string shortSmall = dir / "short.bmp";
    WriteWholeFile(shortSmall, BmpClaiming(2000, 2000, 24, BI_RGB, std::vector<std::uint8_t>(100, 0x55)));
    EXPECT_EQ(CTambFmt2Bmp(nullptr, nullptr, shortSmall.c_str(), SRCCOPY, 1, 0).valid, 1);
    const std::string half = dir / "half.bmp";
    WriteWholeFile(half, BmpClaiming(4800, 4800, 24, BI_RGB, std::vector<std::uint8_t>(4800 * 3 * 2400, 0x55)));
    EXPECT_EQ(LoadBounded([&] { return CTambFmt2Bmp(nullptr, nullptr, half.c_str(), SRCCOPY, 1, 0).valid != 0; }),
              kLoaded);
}

TEST(HostilePicture, AFifoNamedLikeAPictureIsRefusedAtOnce)
{
    ScratchDir dir;
    ScopedMessageBoxHandler boxes{[](const MessageBoxRequest&) { return IDOK; }};
    // Every load runs in a child that an alarm ends, so a hang fails instead of stalling.
    auto refusedAtOnce = [](const std::function<bool()>& load) {
        return child_process::Run([&] {
                   ::alarm(10);
                   return load() ? 11 : 10;
               }) == 10;
    };
    for (const char* ext : {".bmp", ".gif", ".tif", ".pcx", ".jpg", ".ico", ".pcd", ".qlb"}) {
        const std::string fifo = dir / (std::string("x") + ext);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        EXPECT_TRUE(refusedAtOnce([&] {
            return CTambFmt2Bmp(nullptr, nullptr, fifo.c_str(), SRCCOPY, 1, 0).valid != 0;
        })) << ext;
    }
    const std::string bmp = dir / "x.bmp";
    const std::string gif = dir / "x.gif";
    EXPECT_TRUE(refusedAtOnce([&] {
        BitmapFile picture;
        picture.fileName.Assign(bmp);
        return picture.Load() != 0;
    }));
    EXPECT_TRUE(refusedAtOnce([&] { return CGif2Bmp(nullptr, nullptr, gif.c_str(), SRCCOPY).valid != 0; }));
    EXPECT_TRUE(refusedAtOnce([&] { return File(bmp, File::kReadMode).GetStatus() == File::kReady; }));
    // A FIFO as the INI file: the defaults, at once.
    const std::string ini = dir / "VELLUMI.INI";
    ASSERT_EQ(::mkfifo(ini.c_str(), 0600), 0);
    EXPECT_TRUE(refusedAtOnce([&] { return GetPrivateProfileInt("Settings", "TmbCx", 0, ini) != 0; }));
}
