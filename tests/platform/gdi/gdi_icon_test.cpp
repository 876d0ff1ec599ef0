#include "platform/gdi/gdi_icon.h"
#include "platform/gdi/gdi_owners.h"

#include <QImage>
#include <gtest/gtest.h>
#include <vector>

#include "tests/support/gdi_test_canvas.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// A 2 × 2 icon: mask rows 0b10 and 0b10 (the left column keeps the screen); colour pixels
// black, red / white, black in the 24-bit device layout (rows of 6 bytes).
OwnedIcon TwoByTwo()
{
    const std::vector<BYTE> mask = {0x80, 0x00, 0x80, 0x00};
    const std::vector<BYTE> colour = {0, 0, 0, 0, 0, 255, 255, 255, 255, 0, 0, 0};
    return OwnedIcon(CreateIcon(nullptr, 2, 2, 1, 24, mask, colour));
}

} // namespace

TEST(GdiIcons, DrawIconAndsTheMaskAndXorsTheColour)
{
    constexpr COLORREF kScreen = RGB(10, 20, 30);
    TestCanvas canvas(4, 4, kScreen);
    OwnedIcon icon = TwoByTwo();
    ASSERT_TRUE(icon);
    ASSERT_TRUE(DrawIcon(canvas.dc(), 1, 1, icon));
    EXPECT_EQ(canvas.At(1, 1), kScreen);            // masked, black: untouched
    EXPECT_EQ(canvas.At(2, 1), RGB(255, 0, 0));     // not masked: the colour
    EXPECT_EQ(canvas.At(1, 2), RGB(245, 235, 225)); // masked, white: the screen inverted
    EXPECT_EQ(canvas.At(2, 2), RGB(0, 0, 0));       // not masked, black
    EXPECT_EQ(canvas.PixelsNot(kScreen), (std::set<std::pair<int, int>>{{2, 1}, {1, 2}, {2, 2}}));

    // Drawn partly outside the bitmap, it is cut at the edge.
    EXPECT_TRUE(DrawIcon(canvas.dc(), 3, -1, icon));
    EXPECT_EQ(canvas.At(3, 0), RGB(245, 235, 225)); // the icon's lower left pixel
}

TEST(GdiIcons, CreateIconChecksItsBitsAndDestroyIconItsHandle)
{
    const std::vector<BYTE> mask(4, 0);
    const std::vector<BYTE> colour(11, 0);
    EXPECT_EQ(CreateIcon(nullptr, 2, 2, 1, 24, mask, colour), nullptr); // one byte short
    EXPECT_EQ(CreateIcon(nullptr, 2, 2, 1, 24, std::span(mask).first(3), std::vector<BYTE>(12, 0)), nullptr);
    EXPECT_EQ(CreateIcon(nullptr, 2, 2, 1, 8, mask, std::vector<BYTE>(12, 0)), nullptr);

    HICON icon = TwoByTwo().release();
    EXPECT_FALSE(DeleteObject(icon)); // icons are destroyed, not deleted
    EXPECT_TRUE(DestroyIcon(icon));
    EXPECT_FALSE(DestroyIcon(icon));
    TestCanvas canvas(2, 2);
    EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, icon));
}

TEST(GdiIcons, IconsAndImagesWithAlphaConvertBothWays)
{
    OwnedIcon icon = TwoByTwo();
    const QImage image = IconImage(icon);
    ASSERT_EQ(image.size(), QSize(2, 2));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(image.pixel(1, 0), qRgba(255, 0, 0, 255));

    QImage source(2, 1, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(0, 0, 0, 0));
    source.setPixel(1, 0, qRgba(0, 0, 200, 255));
    OwnedIcon made(CreateIconFromImage(source));
    TestCanvas canvas(2, 1, RGB(7, 7, 7));
    DrawIcon(canvas.dc(), 0, 0, made);
    EXPECT_EQ(canvas.At(0, 0), RGB(7, 7, 7));
    EXPECT_EQ(canvas.At(1, 0), RGB(0, 0, 200));
}

TEST(GdiIcons, AStaleOrForeignIconIsRefused)
{
    TestCanvas canvas(2, 2, RGB(7, 7, 7));
    HICON destroyed = TwoByTwo().release();
    ASSERT_NE(destroyed, nullptr);
    ASSERT_TRUE(DestroyIcon(destroyed));
    // The new icon takes the freed slot; the old handle must not name it.
    OwnedIcon current = TwoByTwo();
    ASSERT_TRUE(current);
    EXPECT_NE(current.get(), destroyed);
    OwnedBrush brush(CreateSolidBrush(RGB(1, 2, 3)));
    for (const HICON refused : {destroyed, reinterpret_cast<HICON>(std::uintptr_t{0x12345678}),
                                reinterpret_cast<HICON>(static_cast<HGDIOBJ>(brush.get()))}) {
        EXPECT_FALSE(DrawIcon(canvas.dc(), 0, 0, refused));
        EXPECT_EQ(GetIconSize(refused).cx, 0);
        EXPECT_TRUE(IconImage(refused).isNull());
        EXPECT_FALSE(DestroyIcon(refused));
    }
    EXPECT_EQ(canvas.PixelsNot(RGB(7, 7, 7)), (std::set<std::pair<int, int>>{}));
    EXPECT_EQ(GetIconSize(current).cx, 2);
    EXPECT_TRUE(DrawIcon(canvas.dc(), 0, 0, current));
}
