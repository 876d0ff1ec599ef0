// Little- and big-endian loads and stores on byte pointers: the only way header fields
// of files and blocks are read or written (no casts of unaligned pointers).
#pragma once
#include <cstdint>

// Assembles and splits 16- and 32-bit integers byte by byte with shifts, so the result depends
// neither on the machine's own byte order nor on the alignment of the pointer. The signed versions
// pass through the unsigned ones and keep the bit pattern. No function checks its pointer: the
// caller guarantees two or four accessible bytes. Being constexpr, they also work in constant
// expressions.
constexpr std::uint16_t LoadU16LE(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
constexpr std::uint32_t LoadU32LE(const std::uint8_t* p)
{
    // Each byte is widened before its shift, because a promoted int could not hold a top byte of
    // 0x80 or more shifted by 24. The bytes 78 56 34 12 give 0x12345678.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
constexpr std::int32_t LoadI32LE(const std::uint8_t* p) { return static_cast<std::int32_t>(LoadU32LE(p)); }
constexpr std::uint16_t LoadU16BE(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
constexpr std::uint32_t LoadU32BE(const std::uint8_t* p)
{
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}

constexpr void StoreU16LE(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
constexpr void StoreU32LE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}
constexpr void StoreI32LE(std::uint8_t* p, std::int32_t v) { StoreU32LE(p, static_cast<std::uint32_t>(v)); }
constexpr void StoreU16BE(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 8);
    p[1] = static_cast<std::uint8_t>(v);
}
constexpr void StoreU32BE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}
