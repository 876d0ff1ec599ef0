/*
 * Builds icons from raw bits or from a QImage, then draws, measures, exports and destroys them.
 * Both ways of creating one end in an IconData that pairs a colour image with a mask of one byte
 * per pixel, stored row by row, and registers it under a handle. The other functions look that
 * handle up by type first, so a handle to another kind of object is refused. They index the mask
 * by the colour image's width, so the two must have the same dimensions.
 */
#include "platform/gdi/gdi_icon.h"

#include <algorithm>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/qt/gdi_device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

// Rounds a row up to whole 16-bit words: 17 pixels of 1 bit take 4 bytes, 3 pixels of 24 bits take
// 10.
std::size_t WordRowBytes(int width, int bits) { return ((static_cast<std::size_t>(width) * bits + 15) / 16) * 2; }

} // namespace

HICON CreateIcon(HINSTANCE, int width, int height, BYTE planes, BYTE bitsPerPixel, std::span<const BYTE> andBits,
                 std::span<const BYTE> xorBits)
{
    const int depth = planes * bitsPerPixel;
    // Comes before the size arithmetic, which casts width and height to unsigned and needs them
    // positive.
    if (width <= 0 || height <= 0 || width > 1024 || height > 1024 || (depth != 1 && depth != 24))
        return nullptr;
    const std::size_t maskRow = WordRowBytes(width, 1);
    if (andBits.size() < maskRow * static_cast<std::size_t>(height) ||
        xorBits.size() < WordRowBytes(width, depth) * static_cast<std::size_t>(height))
        return nullptr;
    // The colour pixels come in the layout of a device-dependent bitmap.
    OwnedBitmap colour(CreateBitmap(width, height, 1, static_cast<UINT>(depth), xorBits));
    if (!colour)
        return nullptr;
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The leftmost pixel is the highest bit of its byte: x = 10 reads bit 5 of byte 1.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            mask[static_cast<std::size_t>(y) * width + x] = (andBits[maskRow * y + (x >> 3)] >> (7 - (x & 7))) & 1;
    // copy() gives the icon pixels of its own, independent of the temporary bitmap.
    return GdiRegister(std::make_shared<IconData>(BitmapImage(colour).copy(), std::move(mask)));
}

BOOL DrawIcon(HDC handle, int x, int y, HICON icon)
{
    DeviceContext* dc = FindDC(handle);
    auto data = GdiFindAs<IconData>(icon);
    if (dc == nullptr || !data)
        return FALSE;
    QImage* target = dc->Target();
    if (target == nullptr)
        return TRUE;
    const QImage& colour = data->colour;
    // An icon's pixel is one device unit: on a surface with more pixels per unit each icon
    // pixel covers a block of them.
    const Mapping& m = dc->state.mapping;
    const QPoint origin = m.ToDevice(x, y);
    const QSize size(m.UnitsToPixels(colour.width()), m.UnitsToPixels(colour.height()));
    const QRect area(origin, size);
    // Scales an offset within the drawn area back to an icon pixel. With 32 icon pixels over 48
    // surface pixels, offset 47 gives 47 * 32 / 48 = 31.
    const auto iconPixel = [](int offset, int pixels, int extent) {
        return std::min(extent - 1, static_cast<int>(std::int64_t{offset} * extent / std::max(1, pixels)));
    };
    // Offsets are measured from origin and not from part, so the pieces of a partly covered icon
    // still line up.
    ForEachDrawableRect(*dc, area, [&](const QRect& part) {
        for (int row = part.top(); row <= part.bottom(); ++row) {
            const int iy = iconPixel(row - origin.y(), size.height(), colour.height());
            const auto* src = reinterpret_cast<const std::uint32_t*>(colour.constScanLine(iy));
            const std::uint8_t* keep = data->mask.data() + static_cast<std::size_t>(iy) * colour.width();
            auto* dst = reinterpret_cast<std::uint32_t*>(target->scanLine(row));
            for (int col = part.left(); col <= part.right(); ++col) {
                const int ix = iconPixel(col - origin.x(), size.width(), colour.width());
                // A mask byte of 1 keeps the screen pixel and 0 replaces it with black, so the XOR
                // then yields the plain icon colour. XORing two opaque pixels clears the alpha
                // byte, hence the OR that follows.
                const std::uint32_t screen = keep[ix] ? dst[col] : 0xFF000000u;
                dst[col] = (screen ^ src[ix]) | 0xFF000000u;
            }
        }
    });
    dc->FinishDrawing(area);
    return TRUE;
}

BOOL DestroyIcon(HICON icon)
{
    // Checks the kind first, so that a pen or bitmap handle is not unregistered here.
    if (!GdiFindAs<IconData>(icon))
        return FALSE;
    GdiUnregister(icon);
    return TRUE;
}

SIZE GetIconSize(HICON icon)
{
    const auto found = GdiFindAs<IconData>(icon);
    return found ? SIZE{found->colour.width(), found->colour.height()} : SIZE{};
}

// Expresses the mask as alpha. Masked black pixels become fully transparent; masked pixels of
// another colour, which would XOR with the screen when drawn, keep their colour because an image
// cannot describe that.
QImage IconImage(HICON icon)
{
    auto data = GdiFindAs<IconData>(icon);
    if (!data)
        return {};
    QImage image = data->colour.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const std::uint8_t* keep = data->mask.data() + static_cast<std::size_t>(y) * image.width();
        for (int x = 0; x < image.width(); ++x)
            if (keep[x] && (row[x] & 0xFFFFFF) == 0)
                row[x] = 0;
    }
    return image;
}

HICON CreateIconFromImage(const QImage& image)
{
    if (image.isNull() || image.width() > 1024 || image.height() > 1024)
        return nullptr;
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QImage colour(argb.size(), QImage::Format_RGB32);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(argb.width()) * static_cast<std::size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const std::uint32_t*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<std::uint32_t*>(colour.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            // The mask has no partial transparency, so alpha is cut at the middle: 127 becomes
            // transparent, 128 fully opaque. Transparent pixels are stored black, because any
            // other colour would alter the screen in the XOR.
            const bool transparent = (src[x] >> 24) < 128;
            mask[static_cast<std::size_t>(y) * argb.width() + x] = transparent ? 1 : 0;
            dst[x] = transparent ? 0xFF000000u : (src[x] | 0xFF000000u);
        }
    }
    return GdiRegister(std::make_shared<IconData>(std::move(colour), std::move(mask)));
}
