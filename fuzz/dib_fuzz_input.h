// Turning fuzz input into packed DIBs for the DIB conversions: either the input itself is
// the block (arbitrary headers), or a small header is built from its first bytes and the rest
// follows as colour table and pixel data.
#pragma once
#include <algorithm>
#include <cstdint>
#include <span>

#include "dib/dib_header.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/global_block.h"

namespace fuzz {

inline GlobalBlock BlockOf(std::span<const std::uint8_t> bytes)
{
    GlobalBlock block = GlobalBlock::Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data());
    return block;
}

// Input layout: mode, width, height, then the bytes behind the header. Mode bit 0 clear: the
// rest of the input is the whole block. Otherwise a header of width (1..64) × height (1..64)
// with the given depth, compression and colour count; colour table and pixels follow.
inline GlobalBlock DibFromInput(std::span<const std::uint8_t> input, WORD bitCount, DWORD compression, DWORD colors)
{
    ByteReader r(input);
    const auto mode = r.u8();
    const auto width = r.u8();
    const auto height = r.u8();
    if (!mode || !width || !height)
        return {};
    const auto rest = input.subspan(r.position());
    if ((*mode & 1) == 0)
        return BlockOf(rest);
    GlobalBlock block = GlobalBlock::Allocate(kBitmapInfoHeaderSize + rest.size());
    if (!block)
        return {};
    BITMAPINFOHEADER header = MakeInfoHeader(*width % 64 + 1, *height % 64 + 1, bitCount,
                                             DWORD(rest.size()) - 4 * colors, colors);
    header.biCompression = compression;
    StoreInfoHeader(block.bytes(), header);
    std::copy(rest.begin(), rest.end(), block.data() + kBitmapInfoHeaderSize);
    return block;
}

} // namespace fuzz
