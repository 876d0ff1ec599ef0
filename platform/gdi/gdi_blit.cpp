#include "platform/gdi/gdi_blit.h"

#include <cstdlib>
#include <list>
#include <vector>

#include "platform/gdi/qt/gdi_area_average.h"
#include "platform/gdi/qt/gdi_dib.h"
#include "platform/gdi/qt/gdi_paint.h"

namespace {

// How source pixels change on their way: as they are, monochrome to colour, colour to
// monochrome.
struct Conversion {
    enum class Kind { None, MonoToColor, ColorToMono } kind = Kind::None;
    std::uint32_t black = 0; // MonoToColor: what black and white become
    std::uint32_t white = 0;
    std::uint32_t background = 0; // ColorToMono: the source colour that becomes white

    std::uint32_t operator()(std::uint32_t p) const
    {
        switch (kind) {
        case Kind::MonoToColor: return (p & 0xFFFFFF) != 0 ? white : black;
        // Only an exact match with the background becomes white; the top byte is forced on so that
        // it cannot spoil the comparison.
        case Kind::ColorToMono: return (p | 0xFF000000u) == background ? 0xFFFFFFFFu : 0xFF000000u;
        default: return p;
        }
    }
};

// Source index of each of count destination pixels for a source run of length n starting at
// first: the pixel whose centre lies nearest, reversed when mirrored.
std::vector<int> SampleMap(int count, int first, int n, bool mirrored)
{
    std::vector<int> map(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int t = mirrored ? count - 1 - i : i;
        map[static_cast<std::size_t>(i)] = first +
                                           static_cast<int>((std::int64_t{2} * t + 1) * n / (std::int64_t{2} * count));
    }
    return map;
}

// A device rectangle from two mapped corners: its normalised rectangle and whether it runs
// backwards on each axis.
struct DeviceSpan {
    QRect rect;
    bool flipX = false;
    bool flipY = false;
};

DeviceSpan Span(QPoint a, QPoint b)
{
    DeviceSpan s;
    // Corners at 10 and 7 give a rectangle from 7 of width 3 with the flip set; the direction
    // would otherwise be lost in the normalising.
    s.flipX = b.x() < a.x();
    s.flipY = b.y() < a.y();
    s.rect = QRect(std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
    return s;
}

// The recent reductions, kept for the repaints that follow: a fitted picture is painted again
// on every expose, and a mosaic of thumbnails made for a screen of a higher pixel ratio
// reduces each of them on every paint. QImage's cache key changes whenever the source is
// written, so a kept reduction never outlives the pixels it was made of. The least recently
// used go first once the kept ones hold more than kKeptBytes; the last one stays whatever its
// size (a large picture fitted into a large window).
QImage CachedAreaAverage(const QImage& source, const QRect& from, QSize size)
{
    constexpr qsizetype kKeptBytes = qsizetype{16} << 20;
    struct Kept {
        qint64 key = 0;
        QRect from;
        QSize size;
        QImage image;
    };
    thread_local std::list<Kept> kept; // the most recently used first
    thread_local qsizetype keptBytes = 0;
    for (auto it = kept.begin(); it != kept.end(); ++it)
        if (it->key == source.cacheKey() && it->from == from && it->size == size) {
            kept.splice(kept.begin(), kept, it);
            return kept.front().image;
        }
    QImage reduced = AreaAverage(source, from, size);
    if (reduced.isNull())
        return reduced;
    kept.push_front(Kept{source.cacheKey(), from, size, reduced});
    keptBytes += reduced.sizeInBytes();
    while (keptBytes > kKeptBytes && kept.size() > 1) {
        keptBytes -= kept.back().image.sizeInBytes();
        kept.pop_back();
    }
    return reduced;
}

// The transfer itself: the source rectangle srcRect of source (source pixels) onto the
// device rectangle dst of dc, mirrored as asked, combined with rop.
void Transfer(DeviceContext& dc, const DeviceSpan& dst, const QImage* source, const DeviceSpan& src, DWORD rop,
              const Conversion& convert)
{
    QImage* target = dc.Target();
    if (target == nullptr || dst.rect.isEmpty())
        return;
    const std::uint8_t op = RopIndex(rop);
    const DevicePattern pattern = SelectedPattern(dc);
    const bool tiled = pattern.tiled && RopUsesPattern(rop);
    if (source == nullptr) {
        RopFill(dc, dst.rect, rop, pattern);
        return;
    }
    if (src.rect.isEmpty())
        return;
    // A source that is the target itself is read from a copy, so overlapping moves work.
    QImage copy;
    QRect srcRect = src.rect;
    if (source->constBits() == target->constBits()) {
        copy = source->copy(srcRect);
        source = &copy;
        srcRect.moveTo(0, 0);
    }
    // HALFTONE shrinking averages the source area under each destination pixel; what it
    // gives is then copied one to one (mirrored as asked).
    QImage averaged;
    if (dc.state.stretchMode == HALFTONE && convert.kind == Conversion::Kind::None &&
        srcRect.size() != dst.rect.size() && dst.rect.width() <= srcRect.width() &&
        dst.rect.height() <= srcRect.height()) {
        averaged = CachedAreaAverage(*source, srcRect, dst.rect.size());
        if (!averaged.isNull()) {
            source = &averaged;
            srcRect = averaged.rect();
        }
    }
    const bool mirrorX = dst.flipX != src.flipX;
    const bool mirrorY = dst.flipY != src.flipY;
    const std::vector<int> columns = SampleMap(dst.rect.width(), srcRect.left(), srcRect.width(), mirrorX);
    const std::vector<int> rows = SampleMap(dst.rect.height(), srcRect.top(), srcRect.height(), mirrorY);
    const bool identity = !mirrorX && srcRect.width() == dst.rect.width() && convert.kind == Conversion::Kind::None;
    std::vector<std::uint32_t> line;

    ForEachDrawableRect(dc, dst.rect, [&](const QRect& part) {
        // Columns whose source lies outside the source image are left alone.
        int from = part.left();
        int to = part.right() + 1;
        while (from < to && (columns[from - dst.rect.left()] < 0 || columns[from - dst.rect.left()] >= source->width()))
            ++from;
        while (to > from &&
               (columns[to - 1 - dst.rect.left()] < 0 || columns[to - 1 - dst.rect.left()] >= source->width()))
            --to;
        if (from >= to)
            return;
        const std::size_t n = static_cast<std::size_t>(to - from);
        line.resize(n);
        for (int y = part.top(); y <= part.bottom(); ++y) {
            const int sy = rows[static_cast<std::size_t>(y - dst.rect.top())];
            if (sy < 0 || sy >= source->height())
                continue;
            const auto* srow = reinterpret_cast<const std::uint32_t*>(source->constScanLine(sy));
            auto* drow = reinterpret_cast<std::uint32_t*>(target->scanLine(y)) + from;
            const std::uint32_t* pixels = nullptr;
            if (identity) {
                pixels = srow + columns[static_cast<std::size_t>(from - dst.rect.left())];
            } else {
                const int* map = columns.data() + (from - dst.rect.left());
                for (std::size_t i = 0; i < n; ++i)
                    line[i] = convert(srow[map[i]]);
                pixels = line.data();
            }
            if (tiled)
                PatternRow(op, pattern, from, y, {pixels, n}, {drow, n});
            else
                RopRow(op, pattern.pixel, {pixels, n}, {drow, n});
        }
    });
    dc.FinishDrawing(dst.rect);
}

Conversion ConversionBetween(const DeviceContext& dest, const DeviceContext& src)
{
    Conversion c;
    const bool srcMono = src.Monochrome();
    const bool dstMono = dest.Monochrome();
    // The colours come from different sides: mono to colour uses the destination's text and
    // background colours, colour to mono the source's background. Equal depths need no change.
    if (srcMono && !dstMono) {
        c.kind = Conversion::Kind::MonoToColor;
        c.black = dest.Pixel(dest.state.textColor);
        c.white = dest.Pixel(dest.state.bkColor);
    } else if (!srcMono && dstMono) {
        c.kind = Conversion::Kind::ColorToMono;
        c.background = src.Pixel(src.state.bkColor);
    }
    return c;
}

} // namespace

BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop)
{
    // The sizes are equal only in logical units; if the two contexts map differently, the pixels
    // are still scaled.
    return StretchBlt(dest, x, y, width, height, src, srcX, srcY, width, height, rop);
}

namespace {

// StretchBlt onto a destination span of target pixels.
BOOL StretchOnto(DeviceContext* d, const DeviceSpan& dst, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                 DWORD rop)
{
    if (!RopUsesSource(rop)) {
        if (RopUsesPattern(rop) && !HasBrush(*d))
            return TRUE;
        Transfer(*d, dst, nullptr, {}, rop, {});
        return TRUE;
    }
    DeviceContext* s = FindDC(src);
    if (s == nullptr || s->Target() == nullptr)
        return FALSE;
    const Mapping& sm = s->state.mapping;
    const DeviceSpan from = Span(sm.ToDevice(srcX, srcY), sm.ToDevice(Offset(srcX, srcWidth), Offset(srcY, srcHeight)));
    Transfer(*d, dst, s->Target(), from, rop, ConversionBetween(*d, *s));
    return TRUE;
}

} // namespace

BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight,
                DWORD rop)
{
    DeviceContext* d = FindDC(dest);
    if (d == nullptr)
        return FALSE;
    const Mapping& dm = d->state.mapping;
    const DeviceSpan dst = Span(dm.ToDevice(x, y), dm.ToDevice(Offset(x, width), Offset(y, height)));
    return StretchOnto(d, dst, src, srcX, srcY, srcWidth, srcHeight, rop);
}

BOOL StretchBltPixels(HDC dest, int pixelX, int pixelY, int pixelCx, int pixelCy, HDC src, int srcX, int srcY,
                      int srcWidth, int srcHeight, DWORD rop)
{
    DeviceContext* d = FindDC(dest);
    if (d == nullptr)
        return FALSE;
    const QPoint a(ClampCoordinate(pixelX), ClampCoordinate(pixelY));
    const DeviceSpan dst = Span(a, QPoint(Offset(a.x(), pixelCx), Offset(a.y(), pixelCy)));
    return StretchOnto(d, dst, src, srcX, srcY, srcWidth, srcHeight, rop);
}

int StretchDIBits(HDC dest, int x, int y, int width, int height, int srcX, int srcY, int srcWidth, int srcHeight,
                  std::span<const BYTE> bits, std::span<const BYTE> info, UINT usage, DWORD rop)
{
    DeviceContext* d = FindDC(dest);
    const auto format = ParseDibFormat(info);
    if (d == nullptr || !format || (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) ||
        bits.size() < format->ImageSize())
        return 0;
    // DIB coordinates run upwards from the bottom row of a bottom-up DIB.
    const int left = ClampCoordinate(srcX);
    const int top = format->bottomUp ? ClampCoordinate(std::int64_t{format->height} - srcY - srcHeight)
                                     : ClampCoordinate(srcY);
    DeviceSpan from = Span(QPoint(left, top), QPoint(Offset(left, srcWidth), Offset(top, srcHeight)));
    // Only the pixels under the source rectangle are converted (a small part of a large
    // picture costs only that part); the rectangle then counts from the part's corner.
    const QRect part = from.rect.intersected(QRect(0, 0, format->width, format->height));
    if (part.isEmpty())
        return static_cast<int>(std::min<std::int64_t>(std::llabs(std::int64_t{srcHeight}), format->height));
    const QImage image = DecodeDibPart(*format, DibColors(*format, info, usage, d->state.palette.get()), bits, part);
    if (image.isNull())
        return 0;
    from.rect.translate(-part.topLeft());
    const Mapping& dm = d->state.mapping;
    Transfer(*d, Span(dm.ToDevice(x, y), dm.ToDevice(Offset(x, width), Offset(y, height))), &image, from, rop, {});
    return static_cast<int>(std::min<std::int64_t>(std::llabs(std::int64_t{srcHeight}), format->height));
}
