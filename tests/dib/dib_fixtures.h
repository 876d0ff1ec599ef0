// Byte builders for the DIB tests: BMP file images and packed DIB blocks made field by
// field, small enough to read in the test that uses them.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "dib/dib_header.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/global_block.h"

namespace dibtest {

using Bytes = std::vector<std::uint8_t>;

inline void Append(Bytes& out, std::initializer_list<std::uint8_t> bytes) { out.insert(out.end(), bytes); }
inline void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }
inline void AppendU16(Bytes& out, std::uint16_t v)
{
    out.resize(out.size() + 2);
    StoreU16LE(out.data() + out.size() - 2, v);
}
inline void AppendU32(Bytes& out, std::uint32_t v)
{
    out.resize(out.size() + 4);
    StoreU32LE(out.data() + out.size() - 4, v);
}

inline Bytes FileHeader(std::uint32_t offBits, std::uint16_t type = 0x4D42)
{
    Bytes out;
    AppendU16(out, type);
    AppendU32(out, 0); // bfSize: not read
    AppendU32(out, 0);
    AppendU32(out, offBits);
    return out;
}

inline BITMAPINFOHEADER Header(LONG width, LONG height, WORD bitCount, DWORD clrUsed = 0, DWORD compression = BI_RGB,
                               DWORD sizeImage = 0)
{
    BITMAPINFOHEADER h = MakeInfoHeader(width, height, bitCount, sizeImage, clrUsed);
    h.biCompression = compression;
    return h;
}

inline Bytes InfoHeader(const BITMAPINFOHEADER& h)
{
    Bytes out(kBitmapInfoHeaderSize);
    StoreInfoHeader(out, h);
    return out;
}

// A BMP file: file header, 40-byte header, colour table bytes and pixel bytes.
inline Bytes BmpFile(const BITMAPINFOHEADER& h, const Bytes& table, const Bytes& pixels, std::uint32_t offBits = 0)
{
    Bytes out = FileHeader(offBits);
    Append(out, InfoHeader(h));
    Append(out, table);
    Append(out, pixels);
    return out;
}

// A packed DIB block: header, colour table and pixel bytes.
inline GlobalBlock Dib(const BITMAPINFOHEADER& h, const Bytes& table, const Bytes& pixels)
{
    Bytes bytes = InfoHeader(h);
    Append(bytes, table);
    Append(bytes, pixels);
    GlobalBlock block = GlobalBlock::Allocate(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.data());
    return block;
}

// A DIB with the name of what is wrong with it, for tables of refused inputs.
struct NamedDib {
    const char* what;
    GlobalBlock dib;
};

inline Bytes Block(const GlobalBlock& block) { return Bytes(block.data(), block.data() + block.size()); }

} // namespace dibtest
