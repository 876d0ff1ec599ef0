#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "platform/shell/clipboard.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// A 3 × 2 true-colour bitmap with six different colours (rows top first, blue-green-red,
// padded to 16 bits).
HBITMAP SixColours()
{
    const std::vector<BYTE> bits = {
        0, 0, 255, 0,   255, 0,   255, 0,  0,  0, // red, green, blue, padding
        0, 0, 0,   255, 255, 255, 10,  20, 30, 0, // black, white, RGB(30, 20, 10)
    };
    return CreateBitmap(3, 2, 1, 24, bits);
}

TEST(Clipboard, HoldsAnImageEqualToTheBitmap)
{
    HBITMAP bitmap = SixColours();
    ASSERT_NE(bitmap, nullptr);
    const QImage expected = BitmapImage(bitmap).convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(expected.pixel(0, 0), qRgb(255, 0, 0));

    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(OpenClipboard(nullptr), FALSE); // open already
    ASSERT_EQ(EmptyClipboard(), TRUE);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), bitmap);
    ASSERT_EQ(CloseClipboard(), TRUE);

    const QImage pasted = QGuiApplication::clipboard()->image().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(pasted.size(), QSize(3, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(pasted.pixel(x, y), expected.pixel(x, y)) << x << "," << y;
    EXPECT_EQ(pasted.pixel(2, 1), qRgb(30, 20, 10));
    EXPECT_EQ(IsClipboardFormatAvailable(CF_BITMAP), TRUE);

    // A second copy replaces the content and frees the bitmap the clipboard held.
    HBITMAP second = CreateBitmap(1, 1, 1, 24, std::vector<BYTE>{255, 255, 255, 0});
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    ASSERT_EQ(EmptyClipboard(), TRUE);
    EXPECT_EQ(DeleteObject(bitmap), FALSE); // already freed by the clipboard
    EXPECT_EQ(SetClipboardData(CF_BITMAP, second), second);
    CloseClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(1, 1));

    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(IsClipboardFormatAvailable(CF_BITMAP), FALSE);
}

TEST(Clipboard, RefusesWhenClosedOrForOtherFormats)
{
    HBITMAP bitmap = SixColours();
    EXPECT_EQ(EmptyClipboard(), FALSE);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, bitmap), nullptr);
    EXPECT_EQ(CloseClipboard(), FALSE);
    ASSERT_EQ(OpenClipboard(nullptr), TRUE);
    EXPECT_EQ(SetClipboardData(CF_TEXT, bitmap), nullptr);
    EXPECT_EQ(SetClipboardData(CF_BITMAP, nullptr), nullptr);
    CloseClipboard();
    EXPECT_EQ(DeleteObject(bitmap), TRUE); // never handed over: still the caller's
}

} // namespace
