/*
 * Builds icon files byte by byte and checks what ReadIconImage, MakeIcon and LoadIconFile make of
 * them. IconImage4 gives one image with a known colour at every pixel, IconFile puts a directory
 * in front of one or more of them, and Write stores the result and returns its path. The damaged
 * images skip the file and go to MakeIcon as memory blocks, since the directory plays no part
 * there.
 */
#include "picture/icon_file.h"

#include <gtest/gtest.h>

#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/gdi/gdi_icon.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/support/qt_glue.h"

namespace {

// One 4-bit icon image of size × size. The mask hides the left half of the top row, which has
// colour 0 (black, as icons have under their mask); elsewhere colour index 1 + (x + y) % 15
// from a table where entry i is (16 i, 0, 255 - 16 i).
std::vector<std::uint8_t> IconImage4(int size)
{
    // Rows are padded to 4 bytes: at size 48 a colour row takes 24 bytes, while a mask row needs 6
    // and takes 8.
    const std::size_t xorStride = DibStride(static_cast<std::size_t>(size), 4);
    const std::size_t andStride = DibStride(static_cast<std::size_t>(size), 1);
    // Header, 16 table entries of 4 bytes, then colour and mask rows. Size 32 gives 104 + (16 + 4)
    // * 32 = 744 bytes.
    std::vector<std::uint8_t> image(40 + 64 + (xorStride + andStride) * static_cast<std::size_t>(size));
    StoreU32LE(&image[0], 40);
    StoreI32LE(&image[4], size);
    // An icon's header counts the colour rows and the mask rows together, hence twice the height.
    StoreI32LE(&image[8], 2 * size);
    StoreU16LE(&image[12], 1);
    StoreU16LE(&image[14], 4);
    // Entries are stored blue, green, red, so offset 40 is blue and 42 is red. Starting at 1
    // leaves entry 0 black.
    for (int i = 1; i < 16; ++i) {
        image[40 + 4 * i] = static_cast<std::uint8_t>(255 - 16 * i);
        image[42 + 4 * i] = static_cast<std::uint8_t>(16 * i);
    }
    std::uint8_t* xorRows = image.data() + 104;
    for (int y = 0; y < size; ++y) // y from the top
        for (int x = 0; x < size; ++x) {
            // Rows are stored from the bottom up: y = 0 goes to the last row.
            std::uint8_t& b =
                xorRows[xorStride * static_cast<std::size_t>(size - 1 - y) + static_cast<std::size_t>(x / 2)];
            const int index = (y == 0 && x < size / 2) ? 0 : 1 + (x + y) % 15;
            // Two pixels share a byte, the left one in the high half: x = 3 is the low half of
            // byte 1.
            b = static_cast<std::uint8_t>(b | (index << (x % 2 ? 0 : 4)));
        }
    std::uint8_t* andRows = xorRows + xorStride * static_cast<std::size_t>(size);
    std::uint8_t* top = andRows + andStride * static_cast<std::size_t>(size - 1);
    // The leftmost pixel is the highest bit, and a set bit hides it. At size 16 the first mask
    // byte becomes 0xFF.
    for (int x = 0; x < size / 2; ++x)
        top[x / 8] = static_cast<std::uint8_t>(top[x / 8] | (0x80 >> (x % 8)));
    return image;
}

// Type 1 is an icon and 2 a cursor. The directory has 6 bytes plus 16 for each image, and the
// images follow in the same order.
std::vector<std::uint8_t> IconFile(WORD type, const std::vector<std::vector<std::uint8_t>>& images)
{
    std::vector<std::uint8_t> f(6 + 16 * images.size());
    StoreU16LE(&f[2], type);
    StoreU16LE(&f[4], static_cast<WORD>(images.size()));
    for (std::size_t i = 0; i < images.size(); ++i) {
        // Taken afresh on each turn, because the insert below can move the buffer.
        std::uint8_t* entry = &f[6 + 16 * i];
        entry[0] = static_cast<std::uint8_t>(LoadI32LE(images[i].data() + 4));
        entry[1] = entry[0];
        StoreU16LE(entry + 4, 1);
        StoreU16LE(entry + 6, 4);
        StoreU32LE(entry + 8, static_cast<std::uint32_t>(images[i].size()));
        // The offset is the size before this image is appended. With images of 16 and 32 pixels
        // the first starts at 6 + 32 = 38 and the second at 38 + 296 = 334.
        StoreU32LE(entry + 12, static_cast<std::uint32_t>(f.size()));
        f.insert(f.end(), images[i].begin(), images[i].end());
        // The next entry's offset is written against the grown file.
    }
    return f;
}

std::string Write(const std::vector<std::uint8_t>& bytes)
{
    std::string path = testing_jpeg::TempPath("picture.ico");
    WriteWholeFile(path, bytes);
    return path;
}

TEST(IconFile, FirstImageOnlyAndCursorsRefused)
{
    const auto first = IconImage4(16);
    const auto second = IconImage4(32);
    const auto file = IconFile(1, {first, second});
    const GlobalBlock image = ReadIconImage(Write(file));
    ASSERT_EQ(image.size(), first.size());
    EXPECT_TRUE(std::equal(first.begin(), first.end(), image.data()));

    EXPECT_FALSE(ReadIconImage(Write(IconFile(2, {first}))));
    // The first entry now points 10 bytes before the end of the file, so its 296 bytes would run
    // past it.
    auto outside = file;
    StoreU32LE(&outside[6 + 12], static_cast<std::uint32_t>(file.size() - 10));
    EXPECT_FALSE(ReadIconImage(Write(outside)));
    // Four bytes are less than the 6-byte directory header.
    EXPECT_FALSE(ReadIconImage(Write({0, 0, 1, 0})));
    EXPECT_FALSE(ReadIconImage(testing_jpeg::TempPath("absent.ico")));
}

TEST(IconFile, IconsOfEachSizeKeepTheirPixelsAndMask)
{
    for (int size : {16, 32, 48, 64}) {
        const HICON icon = LoadIconFile(Write(IconFile(1, {IconImage4(size)})), nullptr);
        ASSERT_NE(icon, nullptr) << size;
        const QImage drawn = IconImage(icon);
        ASSERT_EQ(drawn.width(), size);
        ASSERT_EQ(drawn.height(), size);
        // A sample of the pixels is enough; starting at row 0 keeps both the hidden and the
        // visible half of the top row in it.
        for (int y = 0; y < size; y += 5)
            for (int x = 0; x < size; x += 3) {
                const QRgb p = drawn.pixel(x, y);
                if (y == 0 && x < size / 2) {
                    EXPECT_EQ(qAlpha(p), 0) << size << " at " << x << "," << y;
                    continue;
                }
                const int i = 1 + (x + y) % 15;
                EXPECT_EQ(qAlpha(p), 255) << size << " at " << x << "," << y;
                EXPECT_EQ(qRed(p), 16 * i) << size << " at " << x << "," << y;
                EXPECT_EQ(qBlue(p), 255 - 16 * i) << size << " at " << x << "," << y;
            }
        DestroyIcon(icon);
    }
}

TEST(IconFile, DamagedImagesMakeNoIcon)
{
    auto noMask = IconImage4(32);
    // Of the 32 mask rows of 4 bytes only the bottom five remain. The top row, which would hide
    // pixel (0, 0), is gone, so that pixel must be opaque.
    noMask.resize(40 + 64 + 16 * 32 + 20); // most mask rows missing: the icon stays opaque there
    GlobalBlock partial = GlobalBlock::Allocate(noMask.size());
    std::copy(noMask.begin(), noMask.end(), partial.data());
    const HICON icon = MakeIcon(partial, nullptr);
    ASSERT_NE(icon, nullptr);
    // MakeIcon writes to the caller's block: the height of 64 becomes 32, so the block no longer
    // holds the image as it was read.
    EXPECT_EQ(LoadI32LE(partial.data() + 8), 32); // halved in place
    EXPECT_EQ(qAlpha(IconImage(icon).pixel(0, 0)), 255);
    DestroyIcon(icon);

    auto noColours = IconImage4(32);
    // 200 bytes leave 96 for colours, 6 rows of 32. Missing mask rows are tolerated, missing
    // colour rows are not.
    noColours.resize(200);
    GlobalBlock broken = GlobalBlock::Allocate(noColours.size());
    std::copy(noColours.begin(), noColours.end(), broken.data());
    EXPECT_EQ(MakeIcon(broken, nullptr), nullptr);
    // Shorter than the 40-byte header, so not even the size can be read.
    GlobalBlock tiny = GlobalBlock::Allocate(10);
    EXPECT_EQ(MakeIcon(tiny, nullptr), nullptr);
}

} // namespace
