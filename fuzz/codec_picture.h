// Packed DIBs built from fuzz input, for the writers' round trips: the first bytes choose
// the size, depth and colour count, the rest fill the colour table and the rows.
#pragma once
#include <cstdint>
#include <span>

#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/global_block.h"
#include "tests/support/dib_pixels.h"

namespace fuzz {

struct FuzzPicture {
    GlobalBlock dib;
    std::uint8_t options = 0; // a byte for the writer's options
};

// bitCounts lists the depths the writer is given (one is picked by the input). Index (below
// 24 bits) or 0xRRGGBB of pixel (x, y), y from the top; colours through the table.

inline FuzzPicture PictureFromInput(std::span<const std::uint8_t> data, std::span<const int> bitCounts)
{
    FuzzPicture picture;
    ByteReader in(data);
    const int width = 1 + in.u8().value_or(0) % 64;
    const int height = 1 + in.u8().value_or(0) % 64;
    const int bits = bitCounts[in.u8().value_or(0) % bitCounts.size()];
    picture.options = in.u8().value_or(0);
    const std::uint8_t used = in.u8().value_or(0);
    const DWORD clrUsed = bits <= 8 ? used % ((1u << bits) + 1) : 0; // 0 means all entries
    const DWORD colours = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : 0;
    const DWORD stride = *DibRowStride(width, static_cast<WORD>(bits));
    picture.dib = GlobalBlock::Allocate(40 + 4 * colours + stride * height);
    StoreInfoHeader(picture.dib.bytes(),
                    MakeInfoHeader(width, height, static_cast<WORD>(bits), stride * height, clrUsed));
    auto body = picture.dib.bytes().subspan(40);
    for (std::size_t i = 0; i < body.size() && !in.atEnd(); ++i)
        body[i] = *in.u8();
    for (DWORD i = 0; i < colours; ++i)
        body[4 * i + 3] = 0; // the reserved byte of each entry
    return picture;
}

inline std::uint32_t PictureIndex(const GlobalBlock& dib, int x, int y)
{
    const auto layout = *MeasureDib(dib.bytes());
    const std::uint8_t* row = dib.data() + layout.pixelOffset + (layout.height - 1 - y) * layout.stride;
    return dib_pixels::ReadPixel(row, x, layout.header.biBitCount);
}

inline std::uint32_t PictureRgb(const GlobalBlock& dib, int x, int y)
{
    const auto layout = *MeasureDib(dib.bytes());
    const std::uint32_t v = PictureIndex(dib, x, y);
    if (layout.header.biBitCount == 24)
        return v;
    if (v >= layout.colorCount)
        return 0;
    const RGBQUAD q = LoadDibColor(dib.bytes(), v);
    return static_cast<std::uint32_t>(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue);
}

} // namespace fuzz
