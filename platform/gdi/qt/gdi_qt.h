// The Qt glue of the drawing layer: how bitmaps, icons, regions, fonts and window surfaces
// meet Qt's images, regions and fonts. Only the platform layer (and the tests through
// tests/support) include this header; the program sees the handles alone.
#pragma once
#include <QFont>
#include <QImage>
#include <QRegion>

#include "platform/gdi/gdi_types.h"

// A bitmap's pixels, and a new bitmap with an image's pixels (the window layer, the clipboard).
QImage BitmapImage(HBITMAP bitmap);
HBITMAP CreateBitmapFromImage(const QImage& image);

// An icon as an image with alpha (masked pixels transparent), and an icon from an image with
// alpha (pixels below half opacity masked).
QImage IconImage(HICON icon);
HICON CreateIconFromImage(const QImage& image);

// A region's content as a QRegion (empty for a bad handle), a new region object holding a
// QRegion, and the region type of a QRegion.
QRegion RegionOf(HRGN region);
HRGN CreateRegion(const QRegion& region);
int RegionType(const QRegion& region);

// The Qt font a logical font becomes at a device height (pixels, the sign as in lfHeight).
QFont FontForLogFont(const LOGFONT& font, int deviceHeight);

// A context that draws into image, the backing surface of a window (QImage::Format_RGB32,
// kept by the window and outliving the context). When visible is given (in device units),
// nothing outside it is drawn (the update region of a paint); the clip region of the context
// comes on top. The image holds pixelRatio pixels per device unit on each axis (the window's
// device pixel ratio): coordinates stay in units, pictures and text are drawn at the image's
// resolution. Freed with DeleteDC.
HDC CreateSurfaceDC(QImage* image, const QRegion* visible = nullptr, double pixelRatio = 1.0);
