// Device bitmaps from arbitrary DIB headers and rows: CreateDIBitmap, GetDIBits back at 1, 8
// and 24 bits, GetBitmapBits and the blits. Never a crash or an overread; a 24-bit DIB
// comes back from GetDIBits exactly as it went in.
//
// Input: a 16-bit little-endian length, that many bytes of header and colour table, then
// the rows.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <vector>

#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"

namespace {

// Builds a 40-byte BITMAPINFOHEADER with one plane and the other fields zero, which means
// uncompressed, plus 4 bytes per colour for GetDIBits to fill. Depth 8 with 256 colours takes 1064
// bytes.
std::vector<BYTE> HeaderOfDepth(LONG width, LONG height, WORD bitCount, std::size_t colors)
{
    std::vector<BYTE> info(40 + 4 * colors, 0);
    StoreU32LE(info.data(), 40);
    StoreU32LE(info.data() + 4, static_cast<std::uint32_t>(width));
    StoreU32LE(info.data() + 8, static_cast<std::uint32_t>(height));
    StoreU16LE(info.data() + 12, 1);
    StoreU16LE(info.data() + 14, bitCount);
    return info;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // The declared length is cut to what is there: a 10-byte input declaring 500 gives 8 bytes of
    // header and no rows.
    const std::size_t length = std::min<std::size_t>(LoadU16LE(data), size - 2);
    const std::span<const BYTE> info(data + 2, length);
    const std::span<const BYTE> bits(data + 2 + length, size - 2 - length);
    // The parity of the length picks the usage, so a bare 40-byte header is always tried with RGB
    // colours.
    const UINT usage = (length & 1) != 0 ? DIB_PAL_COLORS : DIB_RGB_COLORS;

    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedBitmap bitmap(CreateDIBitmap(screen, info, CBM_INIT, bits, usage));

    OwnedDc canvasDc(CreateCompatibleDC(screen));
    OwnedBitmap canvas(CreateCompatibleBitmap(screen, 16, 16));
    // Declared after the DC and the bitmap, so it is destroyed before either of them.
    SelectedObject selectedCanvas(canvasDc, canvas);
    // Both stretches run before the null check, so headers that CreateDIBitmap rejects are still
    // tried here. The negative extents and outlying origins exercise mirroring and clipping.
    StretchDIBits(canvasDc, 1, 2, 13, -9, -3, -2, 40, 7, bits, info, usage, SRCCOPY);
    StretchDIBits(canvasDc, 0, 0, 16, 16, 5, 5, -4, 3, bits, info, usage, SRCINVERT);
    if (!bitmap)
        return 0;

    BITMAP bm{};
    if (GetObject(bitmap.get(), sizeof bm, &bm) == 0)
        std::abort();
    std::vector<BYTE> raw(static_cast<std::size_t>(bm.bmWidthBytes) * static_cast<std::size_t>(bm.bmHeight));
    if (GetBitmapBits(bitmap, static_cast<LONG>(raw.size()), raw.data()) != static_cast<LONG>(raw.size()))
        std::abort();

    for (WORD depth : {WORD{1}, WORD{8}, WORD{24}}) {
        auto header = HeaderOfDepth(bm.bmWidth, bm.bmHeight, depth, depth <= 8 ? std::size_t{1} << depth : 0);
        // DIB rows are padded to 4 bytes: at 24 bits, a width of 3 needs 9 bytes and takes 12.
        const std::size_t stride = DibStride(static_cast<std::size_t>(bm.bmWidth), depth);
        std::vector<BYTE> out(stride * static_cast<std::size_t>(bm.bmHeight), 0);
        const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(bm.bmHeight), out, header, DIB_RGB_COLORS);
        if (lines != bm.bmHeight)
            std::abort();
        // A bottom-up 24-bit DIB of the plain layout comes back byte for byte.
        if (depth == 24 && usage == DIB_RGB_COLORS && length >= 40 && LoadU32LE(info.data()) == 40 &&
            LoadU16LE(info.data() + 14) == 24 && static_cast<std::int32_t>(LoadU32LE(info.data() + 8)) > 0) {
            // Only the pixel bytes are compared, as the padding need not survive: for a width of
            // 3, 9 of each 12 bytes.
            const std::size_t width = static_cast<std::size_t>(bm.bmWidth) * 3;
            for (LONG y = 0; y < bm.bmHeight; ++y)
                if (std::memcmp(out.data() + stride * y, bits.data() + stride * y, width) != 0)
                    std::abort();
        }
    }

    OwnedDc source(CreateCompatibleDC(screen));
    SelectedObject selectedSource(source, bitmap);
    // The source rectangle reaches one pixel beyond the bitmap on every side, and the negative
    // width mirrors the result.
    StretchBlt(canvasDc, 15, 0, -15, 16, source, -1, -1, bm.bmWidth + 2, bm.bmHeight + 2, SRCCOPY);
    // Starts at the bitmap's centre, so a 10 x 10 bitmap is asked for columns 5 to 24, most of
    // them outside it.
    BitBlt(canvasDc, -2, -2, 20, 20, source, bm.bmWidth / 2, bm.bmHeight / 2, SRCAND);
    return 0;
}
