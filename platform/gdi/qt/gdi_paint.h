// Drawing into a device context's target: the pixel loops for rectangles and the QPainter
// set-up for outlines and filled shapes. Only the platform layer includes this header.
#pragma once
#include <QPainter>

#include "platform/gdi/qt/gdi_device_context.h"
#include "platform/gdi/gdi_rop.h"

// A brush as the fill loops see it in one device context: a single pixel for a solid brush,
// or an 8 x 8 tile whose pixel for device point (x, y) is (x mod 8, y mod 8), so that
// neighbouring fills join seamlessly. Where bit y * 8 + x of paint is clear the tile leaves
// the target alone (the gaps of a hatch in TRANSPARENT background mode).
struct DevicePattern {
    bool tiled = false;
    std::uint32_t pixel = 0;
    BrushData::Tile tile{};
    std::uint64_t paint = ~std::uint64_t{0};
};

// The pattern of brush in dc (hatch colours, background mode, monochrome tile colours).
DevicePattern BrushPattern(const DeviceContext& dc, const BrushData& brush);
// The pattern of the selected brush; a solid black pixel when none (or a hollow one) is selected.
DevicePattern SelectedPattern(const DeviceContext& dc);

// Combines one row of device row y starting at device column x with a tiled pattern:
// dst[i] = op(pattern, src[i], dst[i]) where the tile paints; src may be empty.
void PatternRow(std::uint8_t op, const DevicePattern& pattern, int x, int y, std::span<const std::uint32_t> src,
                std::span<std::uint32_t> dst);

// Runs fn(row, x, y) on every drawable piece of a row of device rectangle r, where row
// starts at device point (x, y); then finishes the drawing.
template <class Fn>
void FillRows(DeviceContext& dc, const QRect& r, Fn&& fn)
{
    QImage* target = dc.Target();
    if (target == nullptr)
        return;
    ForEachDrawableRect(dc, r, [&](const QRect& part) {
        for (int y = part.top(); y <= part.bottom(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(target->scanLine(y)) + part.left();
            fn(std::span<std::uint32_t>(row, static_cast<std::size_t>(part.width())), part.left(), y);
        }
    });
    dc.FinishDrawing(r);
}

// Applies a raster operation without source to device rectangle r with pattern pixel.
void RopFill(DeviceContext& dc, const QRect& r, DWORD rop, std::uint32_t pattern);
// The same with a brush pattern; solid patterns take the single-pixel loop above.
void RopFill(DeviceContext& dc, const QRect& r, DWORD rop, const DevicePattern& pattern);

// One device unit in target pixels (more than one on a HiDPI window's surface).
int UnitPixels(const DeviceContext& dc);
// The selected pen's width in target pixels, at least one device unit.
int DevicePenWidth(const DeviceContext& dc);
// The selected pen and brush as Qt sees them, in device units. A patterned brush is a
// texture aligned to the device origin, transparent where its tile leaves the target alone.
QPen DevicePen(const DeviceContext& dc);
QBrush DeviceBrush(const DeviceContext& dc);
bool HasPen(const DeviceContext& dc);
bool HasBrush(const DeviceContext& dc);

// Combines a layer painted in drawing mode mode (R2_*) with the target: where the layer has
// paint, the pixel becomes the mode's combination of the layer's colour and the target's.
void CombineLayer(DeviceContext& dc, const QImage& layer, const QRect& bounds, const QRegion& region, int mode);

// Runs fn(painter) on the target, clipped to what may be drawn, without anti-aliasing. In a
// drawing mode other than R2_COPYPEN the shape is painted on a layer and combined.
template <class Fn>
void PaintDevice(DeviceContext& dc, Fn&& fn)
{
    QImage* target = dc.Target();
    if (target == nullptr)
        return;
    const QRegion region = dc.DrawableRegion();
    const int mode = dc.state.rop2;
    if (region.isEmpty() || mode == 11) // R2_NOP
        return;
    const QRect bounds = region.boundingRect();
    if (mode == 13) { // R2_COPYPEN
        QPainter painter(target);
        painter.setClipRegion(region);
        painter.setRenderHint(QPainter::Antialiasing, false);
        fn(painter);
    } else {
        QImage layer(bounds.size(), QImage::Format_ARGB32);
        if (layer.isNull())
            return;
        layer.fill(0);
        {
            QPainter painter(&layer);
            painter.translate(-bounds.topLeft());
            painter.setRenderHint(QPainter::Antialiasing, false);
            fn(painter);
        }
        CombineLayer(dc, layer, bounds, region, mode);
    }
    dc.FinishDrawing(bounds);
}
