// The GDI objects behind the handles and the handle table that owns them. Only the platform
// layer includes this header; the program sees the handles of gdi_types.h.
#pragma once
#include <QImage>
#include <QRegion>
#include <array>
#include <memory>
#include <vector>

#include "platform/gdi/gdi_types.h"

// What every object of the handle table holds: its kind, whether it is a stock object, and
// the handle it was given.
struct GdiObjectData {
    GdiObjectData(const GdiObjectData&) = delete;
    GdiObjectData& operator=(const GdiObjectData&) = delete;
    virtual ~GdiObjectData() = default;

    const GdiKind kind;
    bool stock = false; // stock objects survive DeleteObject
    HGDIOBJ handle = nullptr;

protected:
    explicit GdiObjectData(GdiKind k) : kind(k) {}
};

struct PenData final : GdiObjectData {
    using Handle = HPEN;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Pen;
    explicit PenData(const LOGPEN& p) : Base(kKind), pen(p) {}
    LOGPEN pen;
};

// A brush. Solid, hollow and hatched brushes are described by brush alone; a pattern brush
// (BS_PATTERN, BS_DIBPATTERN) also holds its 8 x 8 tile, row by row, as 0xffRRGGBB pixels.
// A tile from a monochrome bitmap is drawn in the text colour (black) and the background
// colour (white) of the device context it fills.
struct BrushData final : GdiObjectData {
    using Handle = HBRUSH;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Brush;
    static constexpr int kTileSize = 8;
    using Tile = std::array<std::uint32_t, std::size_t{kTileSize} * kTileSize>;
    explicit BrushData(const LOGBRUSH& b) : Base(kKind), brush(b) {}
    BrushData(const LOGBRUSH& b, const Tile& t, bool mono) : Base(kKind), brush(b), tile(t), monoTile(mono) {}
    LOGBRUSH brush;
    Tile tile{};
    bool monoTile = false;
};

struct FontData final : GdiObjectData {
    using Handle = HFONT;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Font;
    explicit FontData(const LOGFONT& f) : Base(kKind), font(f) {}
    LOGFONT font;
};

// A device-dependent bitmap. The pixels are always 0xffRRGGBB words (QImage::Format_RGB32),
// so that blits are plain row loops; a monochrome bitmap (bitsPixel 1) holds only black and
// white and reports its own layout to GetObject and GetBitmapBits.
struct BitmapData final : GdiObjectData {
    using Handle = HBITMAP;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Bitmap;
    BitmapData(QImage img, int bits) : Base(kKind), image(std::move(img)), bitsPixel(bits) {}
    QImage image;
    int bitsPixel;
};

struct PaletteData final : GdiObjectData {
    using Handle = HPALETTE;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Palette;
    explicit PaletteData(std::vector<PALETTEENTRY> e) : Base(kKind), entries(std::move(e)) {}
    std::vector<PALETTEENTRY> entries;
};

struct RegionData final : GdiObjectData {
    using Handle = HRGN;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Region;
    explicit RegionData(QRegion r) : Base(kKind), region(std::move(r)) {}
    QRegion region;
};

// An icon: its colour pixels and its AND mask (1 = keep the screen pixel), one byte per pixel.
struct IconData final : GdiObjectData {
    using Handle = HICON;
    using Base = GdiObjectData;
    static constexpr GdiKind kKind = GdiKind::Icon;
    IconData(QImage c, std::vector<std::uint8_t> m) : Base(kKind), colour(std::move(c)), mask(std::move(m)) {}
    QImage colour;
    std::vector<std::uint8_t> mask;
};

// Enters a new object into the handle table and returns its handle.
template <class T>
typename T::Handle GdiRegister(std::shared_ptr<T> object);
HGDIOBJ GdiRegisterObject(std::shared_ptr<GdiObjectData> object);

// The live object behind a handle, or null for a handle that is not (or no longer) in the
// table. Device contexts keep what they have selected alive through these shared pointers.
std::shared_ptr<GdiObjectData> GdiFind(HGDIOBJ handle);

template <class T>
std::shared_ptr<T> GdiFindAs(HGDIOBJ handle)
{
    auto object = GdiFind(handle);
    if (!object || object->kind != T::kKind)
        return {};
    return std::static_pointer_cast<T>(object);
}

// Removes an object from the table (the handle becomes invalid); false when it was not there.
bool GdiUnregister(HGDIOBJ handle);

// The handle of an object (null for none), as GetCurrentObject and SelectObject give it back.
inline HGDIOBJ HandleOf(const std::shared_ptr<GdiObjectData>& object) { return object ? object->handle : nullptr; }
template <class T>
HGDIOBJ HandleOf(const std::shared_ptr<T>& object)
{
    return object ? object->handle : nullptr;
}

template <class T>
typename T::Handle GdiRegister(std::shared_ptr<T> object)
{
    return static_cast<typename T::Handle>(GdiRegisterObject(std::move(object)));
}

// Enters a stock object, which DeleteObject leaves alone.
template <class T>
typename T::Handle GdiRegisterStock(std::shared_ptr<T> object)
{
    object->stock = true;
    return GdiRegister(std::move(object));
}

// The colour of a COLORREF as a QImage pixel; palette-index colours are looked up in palette.
std::uint32_t ColorRefToPixel(COLORREF color, const PaletteData* palette);
constexpr COLORREF PixelToColorRef(std::uint32_t pixel)
{
    return RGB(static_cast<BYTE>(pixel >> 16), static_cast<BYTE>(pixel >> 8), static_cast<BYTE>(pixel));
}

// The shared 1 x 1 monochrome bitmap that a new memory device context holds.
std::shared_ptr<BitmapData> DefaultMemoryBitmap();
std::shared_ptr<PaletteData> DefaultPalette();
