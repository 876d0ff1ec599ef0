// Reading and writing single pixels of a picture's DIB in the tests, and loading pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "picture/bitmap_file.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "tests/support/dib_pixels.h"

namespace testing_picture {

inline DWORD StrideOf(const BitmapFile& p)
{
    DWORD stride = 0;
    p.ImageSizeFor(LoadI32LE(p.info + 4), LoadI32LE(p.info + 8), &stride);
    return stride;
}

inline int DibWidth(const BitmapFile& p) { return LoadI32LE(p.info + 4); }
inline int DibHeight(const BitmapFile& p) { return LoadI32LE(p.info + 8); }

// Pixel (x, y) with y counted from the top: the index, or 0x00RRGGBB at 24 bits.
inline std::uint32_t GetPixel(const BitmapFile& p, int x, int y)
{
    const std::uint8_t* row = p.bits + StrideOf(p) * static_cast<DWORD>(DibHeight(p) - 1 - y);
    return dib_pixels::ReadPixel(row, x, p.bitCount);
}

inline void SetPixel(BitmapFile& p, int x, int y, std::uint32_t v)
{
    std::uint8_t* row = p.bits + StrideOf(p) * static_cast<DWORD>(DibHeight(p) - 1 - y);
    dib_pixels::WritePixel(row, x, p.bitCount, v);
}

// Colour-table entry i as 0x00RRGGBB.
inline std::uint32_t TableColour(const BitmapFile& p, int i)
{
    const std::uint8_t* q = p.info + 40 + 4 * i;
    return q[0] | (q[1] << 8) | (q[2] << 16);
}

template <class T>
void LoadFrom(T& picture, const std::string& path)
{
    picture.fileName.Assign(path);
    picture.valid = static_cast<std::int16_t>(picture.Load());
}

} // namespace testing_picture
