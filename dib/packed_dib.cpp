/*
 * Works out where the parts of a packed DIB lie from its header: colour count, pixel offset, row
 * stride and image size. MeasureDib joins these steps and also checks them against the block, so
 * its layout can be used to walk the rows.
 */
#include "dib/packed_dib.h"

#include "dib/dib_header.h"
#include "platform/kernel/dib_stride.h"

DWORD DibColorCount(const BITMAPINFOHEADER& header)
{
    if (header.biClrUsed != 0)
        return header.biClrUsed;
    if (header.biBitCount <= 8)
        return DWORD{1} << header.biBitCount;
    return 0;
}

DWORD DibColorCount(std::span<const std::uint8_t> dib)
{
    const auto header = LoadInfoHeader(dib);
    return header ? DibColorCount(*header) : 0;
}

std::optional<std::size_t> DibPixelOffset(std::span<const std::uint8_t> dib)
{
    const auto header = LoadInfoHeader(dib);
    if (!header)
        return std::nullopt;
    // Not compared with the block size, so a large biClrUsed can put the offset past the end;
    // DibPixelData makes that check.
    return kBitmapInfoHeaderSize + std::size_t{4} * DibColorCount(*header);
}

std::span<const std::uint8_t> DibPixelData(std::span<const std::uint8_t> dib)
{
    const auto offset = DibPixelOffset(dib);
    if (!offset || *offset > dib.size())
        return {};
    return dib.subspan(*offset);
}

std::span<std::uint8_t> DibPixelData(std::span<std::uint8_t> dib)
{
    const auto offset = DibPixelOffset(dib);
    if (!offset || *offset > dib.size())
        return {};
    return dib.subspan(*offset);
}

WORD DibBitCount(const GlobalBlock& dib)
{
    const auto header = LoadInfoHeader(dib.bytes());
    return header ? header->biBitCount : WORD{0};
}

GlobalBlock CopyDib(const GlobalBlock& dib) { return dib.Copy(); }

std::optional<DWORD> DibRowStride(LONG width, WORD bitCount)
{
    if (width < 1)
        return std::nullopt;
    // Worked out in 64 bits so that a huge width cannot wrap before the range check. Three pixels
    // of 24 bits are 72 bits, which round up to a stride of 12 bytes.
    const std::uint64_t stride = DibStride(static_cast<std::uint64_t>(width), bitCount);
    if (stride > UINT32_MAX)
        return std::nullopt;
    return static_cast<DWORD>(stride);
}

std::optional<DWORD> DibImageSize(LONG width, LONG height, WORD bitCount)
{
    const auto stride = DibRowStride(width, bitCount);
    if (!stride || height < 1)
        return std::nullopt;
    // Both factors are below 2^32, so the 64-bit product cannot overflow.
    const std::uint64_t size = std::uint64_t(*stride) * std::uint64_t(height);
    if (size > UINT32_MAX || size > kMaxDibImageSize)
        return std::nullopt;
    return static_cast<DWORD>(size);
}

std::optional<DibLayout> MeasureDib(std::span<const std::uint8_t> dib)
{
    const auto header = LoadInfoHeader(dib);
    if (!header || header->biSize != kBitmapInfoHeaderSize || header->biCompression != BI_RGB)
        return std::nullopt;
    const auto stride = DibRowStride(header->biWidth, header->biBitCount);
    // Refuses a negative height too, so a top-down DIB is never measured and the casts to size_t
    // below get positive values.
    const auto imageSize = DibImageSize(header->biWidth, header->biHeight, header->biBitCount);
    if (!stride || !imageSize)
        return std::nullopt;
    DibLayout layout;
    layout.header = *header;
    layout.colorCount = DibColorCount(*header);
    layout.pixelOffset = kBitmapInfoHeaderSize + std::size_t{4} * layout.colorCount;
    layout.stride = *stride;
    layout.width = static_cast<std::size_t>(header->biWidth);
    layout.height = static_cast<std::size_t>(header->biHeight);
    layout.imageSize = *imageSize;
    // The offset is compared first, otherwise the subtraction could wrap. Bytes left over after
    // the last row are accepted.
    if (layout.pixelOffset > dib.size() || dib.size() - layout.pixelOffset < layout.imageSize)
        return std::nullopt;
    return layout;
}
