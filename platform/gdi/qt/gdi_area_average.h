// The HALFTONE stretch mode: each destination pixel is the average of the source area it
// covers (partly covered source pixels count by their share), channel by channel.
#pragma once
#include <QImage>
#include <QRect>
#include <QSize>

// The area from of source averaged down (or spread up) to size; a 32-bit image of that size.
QImage AreaAverage(const QImage& source, const QRect& from, QSize size);
