/*
 * Checks how CQuillonBitmap loads QLB files, which MakeQlb() assembles in memory from a known
 * pixel pattern and colour table. LoadQlb() writes the bytes to disk and constructs the picture,
 * whose constructor does the loading, while a handler collects the message boxes. The tests then
 * compare pixels, colour table and depth with the formulas of the builder, or the failure with the
 * box it should bring up.
 */
#include "picture/quillon_bitmap.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/user/dialogs/message_box.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/qlb_builder.h"
#include "tests/picture/picture_test_support.h"

namespace {

using testing_picture::GetPixel;
using testing_picture::TableColour;

using testing_qlb::MakeQlb;
using testing_qlb::QlbPattern;

struct Loaded {
    std::unique_ptr<CQuillonBitmap> picture;
    std::vector<MessageBoxRequest> boxes;
};

Loaded LoadQlb(const std::vector<std::uint8_t>& bytes, const char* name = "picture.qlb")
{
    const std::string path = testing_jpeg::TempPath(name);
    WriteWholeFile(path, bytes);
    Loaded out;
    // Installed before the picture is constructed, since the constructor itself reports load
    // errors.
    ScopedMessageBoxHandler record([&](const MessageBoxRequest& r) {
        out.boxes.push_back(r);
        return IDOK;
    });
    out.picture = std::make_unique<CQuillonBitmap>(nullptr, nullptr, path.c_str(), SRCCOPY);
    return out;
}

TEST(QuillonBitmap, LoadsItsLayout)
{
    struct Case {
        int b;
        int depth;
    };
    // Bit counts without a DIB format of their own go up to the next one: 3 becomes 4 and 5
    // becomes 8.
    constexpr Case kCases[] = {{1, 1}, {3, 4}, {4, 4}, {5, 8}, {8, 8}};
    for (const auto& c : kCases) {
        const auto bytes = MakeQlb(20, 6, c.b, QlbPattern(20, 6, 1 << c.b));
        if (c.b == 8) {
            // The signature, sizes and bit count take 13 bytes, the 256 triples 768 and the
            // interlace flag 2, which makes 783; the data follows the 4-byte length at 787.
            EXPECT_EQ(LoadU32LE(bytes.data() + 783), bytes.size() - 787); // the length field
        }
        const auto loaded = LoadQlb(bytes);
        ASSERT_EQ(loaded.picture->valid, 1) << c.b;
        EXPECT_TRUE(loaded.boxes.empty());
        EXPECT_EQ(loaded.picture->bitCount, c.depth);
        EXPECT_EQ(loaded.picture->width, 20);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 20; ++x)
                ASSERT_EQ(GetPixel(*loaded.picture, x, y), static_cast<std::uint32_t>((2 * x + y) % (1 << c.b)));
        for (int i = 0; i < (1 << c.depth); ++i) {
            // Entry 2 is the triple (2, 253, 7) and so 0x02FD07. Entries the file does not supply
            // must be zero, such as 8 to 15 when 3 bits are widened to 4.
            const std::uint32_t expected = i < (1 << c.b) ? static_cast<std::uint32_t>(i << 16 | (255 - i) << 8 | 7)
                                                          : 0;
            EXPECT_EQ(TableColour(*loaded.picture, i), expected) << c.b << " bits, entry " << i;
        }
    }
}

TEST(QuillonBitmap, FailuresAndTheirBoxes)
{
    auto corrupt = MakeQlb(20, 6, 4, QlbPattern(20, 6, 16));
    // Past the 13 bytes up to the bit count, the 48 of the 16 triples and the 6 of flag and
    // length, this is the first byte of the LZW data.
    corrupt[19 + 48] = 11; // code size 11 in the image data
    auto shortData = MakeQlb(20, 6, 4, QlbPattern(20, 6, 16));
    // The length field keeps its old value, so it promises ten bytes more than the file holds.
    shortData.resize(shortData.size() - 10);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        const char* box; // null: no box
    };
    // A wrong signature and bit count 9 are refused silently; the other four cases bring up one
    // box each.
    const Case kCases[] = {
        {"signature", {'Q', 'L', 'X', 1, 2, 3, 4, 5}, nullptr},
        {"empty", {}, "File size zero in class CQuillonBitmap"},
        {"interlaced", MakeQlb(20, 6, 4, QlbPattern(20, 6, 16), 1), "Interlaced momentan nicht unterstützt"},
        {"corrupt data", corrupt, "Error on decoding QLB - file"},
        {"data cut short", shortData, "Error on decoding QLB - file"},
        {"bit count 9", MakeQlb(20, 6, 9, QlbPattern(20, 6, 256)), nullptr},
    };
    for (const auto& c : kCases) {
        const auto loaded = LoadQlb(c.bytes);
        EXPECT_EQ(loaded.picture->valid, 0) << c.what;
        if (!c.box) {
            EXPECT_TRUE(loaded.boxes.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(loaded.boxes.size(), 1u) << c.what;
        EXPECT_EQ(loaded.boxes[0].text, c.box);
        EXPECT_EQ(loaded.boxes[0].caption, "KALVER.DLL");
        EXPECT_EQ(loaded.boxes[0].flags, MB_OK);
    }
    // A file that is not there fails without a box.
    Loaded missing;
    {
        // LoadQlb() would create the file, so the picture is constructed here under a handler of
        // its own.
        ScopedMessageBoxHandler record([&](const MessageBoxRequest& r) {
            missing.boxes.push_back(r);
            return IDOK;
        });
        CQuillonBitmap absent(nullptr, nullptr, testing_jpeg::TempPath("absent.qlb").c_str(), SRCCOPY);
        EXPECT_EQ(absent.valid, 0);
    }
    EXPECT_TRUE(missing.boxes.empty());
    // A picture narrower than 8 pixels is read like any other.
    const auto narrow = LoadQlb(MakeQlb(6, 6, 4, QlbPattern(6, 6, 16)));
    EXPECT_EQ(narrow.picture->valid, 1);
    EXPECT_EQ(narrow.picture->width, 6);
    EXPECT_TRUE(narrow.boxes.empty());
}

} // namespace
