// A memory device context with a true-colour bitmap for drawing tests, and readers of its
// pixels.
#pragma once
#include <QImage>
#include <set>
#include <string>
#include <utility>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/qt/gdi_qt.h"

// Owns a device context and the bitmap selected into it. Tests draw through dc() and then read the
// result from the bitmap with At, PixelsNot or BoundsNot.
class TestCanvas {
public:
    TestCanvas(int width, int height, COLORREF background = RGB(255, 255, 255))
        : dc_(CreateCompatibleDC(nullptr)), bitmap_(MakeBitmap(width, height)), previous_(SelectObject(dc_, bitmap_))
    {
        OwnedBrush brush(CreateSolidBrush(background));
        RECT all{0, 0, width, height};
        FillRect(dc_, &all, brush);
    }
    // A copy would restore previous_ and release the same objects a second time.
    TestCanvas(const TestCanvas&) = delete;
    TestCanvas& operator=(const TestCanvas&) = delete;
    // The old bitmap is selected back before the members are destroyed, because a bitmap should
    // not be deleted while it is selected into a device context.
    ~TestCanvas() { SelectObject(dc_, previous_); }

    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    COLORREF At(int x, int y) const
    {
        const QImage image = BitmapImage(bitmap_);
        // QRgb holds red in the high colour byte and COLORREF in the low one, so the channels are
        // repacked; alpha is dropped.
        const QRgb p = image.pixel(x, y);
        return RGB(static_cast<BYTE>(qRed(p)), static_cast<BYTE>(qGreen(p)), static_cast<BYTE>(qBlue(p)));
    }
    // Every pixel that is not of the given colour, as (x, y) pairs.
    std::set<std::pair<int, int>> PixelsNot(COLORREF color) const
    {
        std::set<std::pair<int, int>> result;
        const QImage image = BitmapImage(bitmap_);
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (At(x, y) != color)
                    result.insert({x, y});
        return result;
    }
    // The bounding box of PixelsNot(color), as left, top, right + 1, bottom + 1.
    RECT BoundsNot(COLORREF color) const
    {
        // Starts inverted so that the first pixel sets all four sides: a single pixel (3, 4) gives
        // {3, 4, 4, 5}. If no pixel differs, these start values are returned, with right less than
        // left.
        RECT r{1 << 30, 1 << 30, -1, -1};
        for (auto [x, y] : PixelsNot(color)) {
            r.left = std::min<LONG>(r.left, x);
            r.top = std::min<LONG>(r.top, y);
            r.right = std::max<LONG>(r.right, x + 1);
            r.bottom = std::max<LONG>(r.bottom, y + 1);
        }
        return r;
    }

private:
    static HBITMAP MakeBitmap(int width, int height)
    {
        // The bitmap takes its format from the display, since a new memory context holds a
        // monochrome bitmap and would yield another one.
        OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
        return CreateCompatibleBitmap(screen, width, height);
    }

    // The initializer list relies on this order: previous_ is set by selecting bitmap_ into dc_,
    // so both must exist first.
    OwnedDc dc_;
    OwnedBitmap bitmap_;
    HGDIOBJ previous_;
};

// Every pixel of a rectangle (left..right-1, top..bottom-1).
inline std::set<std::pair<int, int>> PixelsOf(RECT r)
{
    // Has the same form as PixelsNot, so the two can be compared directly. {1, 1, 3, 2} gives (1,
    // 1) and (2, 1); an empty or inverted rectangle gives an empty set.
    std::set<std::pair<int, int>> result;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            result.insert({x, y});
    return result;
}
