// Reading and writing the pixel rows of device-independent bitmaps for CreateDIBitmap,
// GetDIBits and the DIB blits. Only the platform layer includes this header.
#pragma once
#include <QImage>
#include <array>
#include <optional>
#include <span>

#include "platform/gdi/qt/gdi_object_data.h"

// What a DIB header says about its rows: size, depth, row stride, order and colour table.
struct DibFormat {
    int width = 0;
    int height = 0; // rows, always positive
    bool bottomUp = true;
    int bitCount = 0;
    std::size_t stride = 0;     // bytes per row, padded to 4
    std::size_t headerSize = 0; // 40 (info header) or 12 (core header)
    std::size_t colorCount = 0; // entries of the colour table
    std::size_t entrySize = 4;  // 4 (RGBQUAD) or 3 (RGBTRIPLE of a core header)
    std::size_t ImageSize() const { return stride * static_cast<std::size_t>(height); }
    std::size_t ColorTableEnd() const { return headerSize + colorCount * entrySize; }
};

// The largest bitmap the layer makes: 2^28 pixels (1 GiB of pixel words).
inline constexpr std::int64_t kMaxBitmapPixels = std::int64_t{1} << 28;

// The format of the header at the start of info; nullopt for a damaged header, an unknown
// depth (1, 4, 8, 16, 24 and 32 bits are known), compressed rows or a colour table that
// does not fit in info.
std::optional<DibFormat> ParseDibFormat(std::span<const BYTE> info);

// The colour table as pixels, 256 entries (black beyond the table). With DIB_PAL_COLORS the
// table holds 16-bit indices into palette.
std::array<std::uint32_t, 256> DibColors(const DibFormat& format, std::span<const BYTE> info, UINT usage,
                                         const PaletteData* palette);

// Converts count pixels of one DIB row, from its pixel first on.
void DecodeDibRow(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, const BYTE* row,
                  std::uint32_t* out, int first, int count);

// The whole DIB as an image (top row first); a null image when bits is too short.
QImage DecodeDib(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, std::span<const BYTE> bits);
// The pixels of part (top row first; in the DIB's pixels, counted from its top row), cut to
// the DIB; a null image when that leaves nothing or bits is too short.
QImage DecodeDibPart(const DibFormat& format, const std::array<std::uint32_t, 256>& colors, std::span<const BYTE> bits,
                     const QRect& part);
