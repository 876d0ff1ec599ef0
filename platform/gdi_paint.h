// Drawing into a device context's target: the pixel loops for rectangles and the QPainter
// set-up for outlines and filled shapes. Only the platform layer includes this header.
#pragma once
#include <QPainter>

#include "platform/gdi_device_context.h"
#include "platform/gdi_rop.h"

// Applies a raster operation without source to device rectangle r with pattern pixel.
void RopFill(DeviceContext& dc, const QRect& r, DWORD rop, std::uint32_t pattern);

// The selected pen and brush as Qt sees them, in device units.
QPen DevicePen(const DeviceContext& dc);
QBrush DeviceBrush(const DeviceContext& dc);
bool HasPen(const DeviceContext& dc);
bool HasBrush(const DeviceContext& dc);

// Runs fn(painter) on the target, clipped to what may be drawn, without anti-aliasing.
template <class Fn>
void PaintDevice(DeviceContext& dc, Fn&& fn)
{
    QImage* target = dc.Target();
    if (target == nullptr)
        return;
    const QRegion region = dc.DrawableRegion();
    if (region.isEmpty())
        return;
    {
        QPainter painter(target);
        painter.setClipRegion(region);
        painter.setRenderHint(QPainter::Antialiasing, false);
        fn(painter);
    }
    dc.FinishDrawing(region.boundingRect());
}
