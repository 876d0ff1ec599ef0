// Raster operations on 0xffRRGGBB pixels. Bits 16 to 23 of a raster operation code are the
// truth table of the result over pattern P (0xF0), source S (0xCC) and destination D (0xAA).
#pragma once
#include <cstdint>
#include <span>

#include "platform/kernel/win_types.h"

constexpr std::uint8_t RopIndex(DWORD rop) { return static_cast<std::uint8_t>(rop >> 16); }
constexpr bool RopUsesSource(DWORD rop) { return ((RopIndex(rop) >> 2) & 0x33) != (RopIndex(rop) & 0x33); }
constexpr bool RopUsesPattern(DWORD rop) { return ((RopIndex(rop) >> 4) & 0x0F) != (RopIndex(rop) & 0x0F); }

// The raster operation (as a ternary code without source) of a binary drawing mode R2_*: its
// four bits are the result over (pen, destination) = (0,0), (0,1), (1,0), (1,1).
constexpr DWORD RopOfDrawMode(int mode)
{
    const unsigned table = static_cast<unsigned>(mode - 1) & 0x0F;
    unsigned op = 0;
    for (unsigned i = 0; i < 8; ++i)
        if ((table >> (((i >> 2) & 1) << 1 | (i & 1))) & 1)
            op |= 1u << i;
    return static_cast<DWORD>(op) << 16;
}

constexpr std::uint32_t ApplyRop3(std::uint8_t op, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t r = 0;
    for (int i = 0; i < 8; ++i)
        if ((op >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r | 0xFF000000u;
}

// Combines one row: dst[i] = op(pattern, src[i], dst[i]); src may be empty for operations
// without a source. The common operations get their own loops.
inline void RopRow(std::uint8_t op, std::uint32_t pattern, std::span<const std::uint32_t> src,
                   std::span<std::uint32_t> dst)
{
    const std::size_t n = dst.size();
    switch (op) {
    case 0xCC: // SRCCOPY
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = src[i];
        return;
    case 0xF0: // PATCOPY
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = pattern;
        return;
    case 0x88: // SRCAND
        for (std::size_t i = 0; i < n; ++i)
            dst[i] &= src[i];
        return;
    case 0xEE: // SRCPAINT
        for (std::size_t i = 0; i < n; ++i)
            dst[i] |= src[i];
        return;
    case 0x66: // SRCINVERT
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = (dst[i] ^ src[i]) | 0xFF000000u;
        return;
    case 0x55: // DSTINVERT
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = ~dst[i] | 0xFF000000u;
        return;
    default:
        for (std::size_t i = 0; i < n; ++i)
            dst[i] = ApplyRop3(op, pattern, src.empty() ? 0 : src[i], dst[i]);
    }
}
