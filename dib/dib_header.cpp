/*
 * Converts between the raw leading bytes of a packed DIB and the header and colour structs, one
 * field at a time at fixed byte offsets. The load functions return copies, so a change reaches the
 * block only through the matching store function. LoadInfoHeader alone checks the length; the
 * other accessors rely on their caller for it.
 */
#include "dib/dib_header.h"

#include "platform/kernel/endian.h"

std::optional<BITMAPINFOHEADER> LoadInfoHeader(std::span<const std::uint8_t> bytes)
{
    // Only the length is tested. biSize is passed on as found, so a caller that needs a 40-byte
    // header must compare it itself.
    if (bytes.size() < kBitmapInfoHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = bytes.data();
    BITMAPINFOHEADER h;
    h.biSize = LoadU32LE(p);
    h.biWidth = LoadI32LE(p + 4);
    h.biHeight = LoadI32LE(p + 8);
    h.biPlanes = LoadU16LE(p + 12);
    h.biBitCount = LoadU16LE(p + 14);
    h.biCompression = LoadU32LE(p + 16);
    h.biSizeImage = LoadU32LE(p + 20);
    h.biXPelsPerMeter = LoadI32LE(p + 24);
    h.biYPelsPerMeter = LoadI32LE(p + 28);
    h.biClrUsed = LoadU32LE(p + 32);
    h.biClrImportant = LoadU32LE(p + 36);
    return h;
}

void StoreInfoHeader(std::span<std::uint8_t> bytes, const BITMAPINFOHEADER& h)
{
    // first() requires at least 40 bytes; a shorter span is undefined behaviour, not a reported
    // failure.
    std::uint8_t* p = bytes.first(kBitmapInfoHeaderSize).data();
    StoreU32LE(p, h.biSize);
    StoreI32LE(p + 4, h.biWidth);
    StoreI32LE(p + 8, h.biHeight);
    StoreU16LE(p + 12, h.biPlanes);
    StoreU16LE(p + 14, h.biBitCount);
    StoreU32LE(p + 16, h.biCompression);
    StoreU32LE(p + 20, h.biSizeImage);
    StoreI32LE(p + 24, h.biXPelsPerMeter);
    StoreI32LE(p + 28, h.biYPelsPerMeter);
    StoreU32LE(p + 32, h.biClrUsed);
    StoreU32LE(p + 36, h.biClrImportant);
}

BITMAPINFOHEADER MakeInfoHeader(LONG width, LONG height, WORD bitCount, DWORD sizeImage, DWORD clrUsed)
{
    BITMAPINFOHEADER h;
    h.biSize = kBitmapInfoHeaderSize;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bitCount;
    h.biCompression = BI_RGB;
    h.biSizeImage = sizeImage;
    h.biXPelsPerMeter = kDibPelsPerMeter;
    h.biYPelsPerMeter = kDibPelsPerMeter;
    h.biClrUsed = clrUsed;
    h.biClrImportant = 0;
    return h;
}

RGBQUAD LoadDibColor(std::span<const std::uint8_t> dib, std::size_t i)
{
    // Entry 2 starts at 40 + 4 * 2 = 48. Its bytes lie in the order blue, green, red, reserved.
    const auto entry = dib.subspan(kBitmapInfoHeaderSize + 4 * i, 4);
    return RGBQUAD{entry[0], entry[1], entry[2], entry[3]};
}

void StoreDibColor(std::span<std::uint8_t> dib, std::size_t i, RGBQUAD color)
{
    const auto entry = dib.subspan(kBitmapInfoHeaderSize + 4 * i, 4);
    entry[0] = color.rgbBlue;
    entry[1] = color.rgbGreen;
    entry[2] = color.rgbRed;
    entry[3] = color.rgbReserved;
}
