// Hatched and pattern brushes: creating them, and turning a brush into the pattern that the
// fills of a device context use.
#include <QPainter>
#include <algorithm>

#include "platform/gdi/qt/gdi_dib.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_object_data.h"

namespace {

constexpr int kSize = BrushData::kTileSize;

// The tile of an image: its top-left 8 x 8 pixels, repeated when the image is smaller.
BrushData::Tile TileOf(const QImage& image)
{
    // The tile is a copy of the pixels, so drawing into the bitmap later leaves the brush as it
    // was.
    BrushData::Tile tile{};
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        // The remainder repeats a small image: with a height of 3, tile row 7 reads image row 1. A
        // height or width of 0 would divide by zero, which RegisterPattern rules out before
        // calling.
        const auto* row = reinterpret_cast<const std::uint32_t*>(rgb.constScanLine(y % rgb.height()));
        for (int x = 0; x < kSize; ++x)
            tile[static_cast<std::size_t>(y) * kSize + static_cast<std::size_t>(x)] = row[x % rgb.width()] |
                                                                                      0xFF000000u;
    }
    return tile;
}

HBRUSH RegisterPattern(UINT style, const QImage& image, bool mono)
{
    // DecodeDib's result arrives here unchecked, so a null image has to become a null handle at
    // this point.
    if (image.isNull() || image.width() < 1 || image.height() < 1)
        return nullptr;
    return GdiRegister(std::make_shared<BrushData>(LOGBRUSH{style, 0, 0}, TileOf(image), mono));
}

} // namespace

HBRUSH CreateHatchBrush(int style, COLORREF color)
{
    if (style < HS_HORIZONTAL || style > HS_DIAGCROSS)
        return nullptr;
    const LOGBRUSH brush{BS_HATCHED, color, style};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto data = GdiFindAs<BitmapData>(bitmap);
    if (!data)
        return nullptr;
    return RegisterPattern(BS_PATTERN, data->image, data->bitsPixel == 1);
}

HBRUSH CreateDIBPatternBrushPt(std::span<const BYTE> packedDib, UINT usage)
{
    const auto format = ParseDibFormat(packedDib);
    // The table must end within packedDib, because subspan below has undefined behaviour for an
    // offset past the end.
    if (!format || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) || format->ColorTableEnd() > packedDib.size())
        return nullptr;
    // No device context is given, so DIB_PAL_COLORS indices are looked up in the default palette,
    // once, when the brush is made.
    const auto colors = DibColors(*format, packedDib, usage, DefaultPalette().get());
    return RegisterPattern(BS_DIBPATTERN, DecodeDib(*format, colors, packedDib.subspan(format->ColorTableEnd())),
                           false);
}
