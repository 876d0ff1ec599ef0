/*
 * Turns a RAW file into a packed DIB. A DIB from the codec is returned as it is; otherwise the
 * embedded JPEG is decoded and its rows are handed on with their orientation.
 */
#include "picture/raw_picture.h"

#include "codecs/raw_codec.h"
#include "codecs/rgb_dib.h"
#include "picture/jpeg_picture.h"
#include "platform/kernel/dib_stride.h"

GlobalBlock ReadRawPicture(std::string_view path, const ReadRequest& request)
{
    RawPicture raw = ReadRawFile(path);
    // With neither a DIB nor a JPEG this returns the empty block that signals failure.
    if (raw.dib || raw.jpeg.empty())
        return std::move(raw.dib);
    CJpegGroup2Bmp jpeg;
    // Decoded on a worker thread: no device bitmap.
    jpeg.deviceDeferred = true;
    jpeg.scaleBoxCx = request.thumbnailCx;
    jpeg.scaleBoxCy = request.thumbnailCy;
    if (!jpeg.LoadFromBytes(raw.jpeg) || !jpeg.bits || jpeg.width < 1 || jpeg.height < 1)
        return {};
    // Byte 14 of the info header is the low byte of the bit count.
    const int depth = jpeg.info ? jpeg.info[14] : 0;
    if (depth != 8 && depth != 24)
        return {};
    RgbSamples samples;
    samples.pixels = jpeg.bits;
    samples.stride =
        static_cast<std::size_t>(DibStride(static_cast<std::uint32_t>(jpeg.width), static_cast<unsigned>(depth)));
    // These flags describe the DIB's memory layout: last row first, blue before red.
    samples.bottomUp = true;
    samples.bgr = true;
    samples.channels = depth == 8 ? 1 : 3;
    samples.orientation = raw.orientation;
    return RgbDibFromSamples(static_cast<std::uint32_t>(jpeg.width), static_cast<std::uint32_t>(jpeg.height), samples);
}
