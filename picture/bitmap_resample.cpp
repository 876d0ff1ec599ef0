// Reduction of a BitmapFile by picking whole source columns and rows (no averaging).
#include <algorithm>
#include <span>
#include <vector>

#include "dib/dib_header.h"
#include "dib/row_reduction.h"
#include "picture/bitmap_file.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_paint.h"

namespace {

// Copies the selected source pixels of one row to consecutive destination pixels.
void CopyRow(const std::uint8_t* src, std::uint8_t* dst, std::span<const int> columns, int bitCount)
{
    // Source and destination positions run separately: the picks may skip or repeat source pixels,
    // while d rises by one per pick. Depths other than 1, 4, 8 and 24 copy nothing.
    std::size_t d = 0;
    for (int c : columns) {
        const auto s = static_cast<std::size_t>(c);
        switch (bitCount) {
        case 24: std::copy_n(src + 3 * s, 3, dst + 3 * d); break;
        case 8: dst[d] = src[s]; break;
        case 4: {
            // Even pixels sit in the high half of a byte, odd ones in the low half: s = 5 reads
            // the low half of byte 2. Only the half belonging to d is replaced, so the neighbour
            // written just before survives.
            const std::uint8_t nibble = (s % 2 == 0) ? (src[s / 2] >> 4) : (src[s / 2] & 0x0F);
            dst[d / 2] = (d % 2 == 0) ? static_cast<std::uint8_t>((dst[d / 2] & 0x0F) | (nibble << 4))
                                      : static_cast<std::uint8_t>((dst[d / 2] & 0xF0) | nibble);
            break;
        }
        case 1: {
            // The leftmost pixel is the top bit: s = 10 reads bit 5 of byte 1, and d = 3 writes
            // through mask 0x10.
            const bool on = (src[s / 8] >> (7 - s % 8)) & 1;
            const auto mask = static_cast<std::uint8_t>(0x80 >> (d % 8));
            dst[d / 8] = on ? static_cast<std::uint8_t>(dst[d / 8] | mask)
                            : static_cast<std::uint8_t>(dst[d / 8] & ~mask);
            break;
        }
        default: break;
        }
        ++d;
    }
}

} // namespace

// Turns the two sizes into lists of source columns and rows and leaves the copying to PickedImage.
// The INT16_MAX limit matters to TakeResized, which narrows both sizes to 16 bits.
GlobalBlock BitmapFile::ResampledImage(int newWidth, int newHeight) const
{
    if (newWidth <= 0 || newHeight <= 0 || newWidth > INT16_MAX || newHeight > INT16_MAX || !valid || !image || !info)
        return {};
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return {};
    return PickedImage(SelectSourceIndices(header->biWidth, newWidth),
                       SelectSourceIndices(header->biHeight, newHeight));
}

GlobalBlock BitmapFile::PickedImage(std::span<const int> columns, std::span<const int> rows) const
{
    const auto newWidth = static_cast<int>(columns.size());
    const auto newHeight = static_cast<int>(rows.size());
    if (newWidth <= 0 || newHeight <= 0 || !valid || !image || !info || !bits)
        return {};
    if (columns.size() > INT16_MAX || rows.size() > INT16_MAX)
        return {};
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return {};
    // CopyRow and the row arithmetic below index without checks, so a pick out of range has to be
    // caught here. A negative biHeight (a top-down DIB) lets no row through.
    auto inside = [](std::span<const int> picks, LONG limit) {
        return std::all_of(picks.begin(), picks.end(), [limit](int pick) { return pick >= 0 && pick < limit; });
    };
    if (!inside(columns, header->biWidth) || !inside(rows, header->biHeight))
        return {};
    // Everything before the rows, colour table included, is copied as one piece of this length, so
    // the copied bfOffBits still points at the new rows.
    const std::uint32_t headerPart = OffBits();
    DWORD oldStride = 0;
    const DWORD oldSize = ImageSizeFor(header->biWidth, header->biHeight, &oldStride);
    // The rows from bits to the end of the block must hold the whole picture.
    if (oldSize == 0 || headerPart > image.size() || bits < image.data() || bits > image.data() + image.size() ||
        static_cast<std::size_t>(image.data() + image.size() - bits) < oldSize)
        return {};

    // 1. The new block: the header part of the old one and the new rows.
    DWORD newStride = 0;
    const DWORD newSize = ImageSizeFor(newWidth, newHeight, &newStride);
    if (newSize == 0)
        return {};
    GlobalBlock fresh = GlobalBlock::Allocate(std::size_t{headerPart} + newSize);
    if (!fresh)
        return {};
    // 2. Header part with the new sizes.
    std::copy_n(image.data(), headerPart, fresh.data());
    // Offset 2 is bfSize; the copied header would otherwise still give the old file's size.
    StoreU32LE(fresh.data() + 2, static_cast<std::uint32_t>(fresh.size()));
    BITMAPINFOHEADER resized = *header;
    resized.biWidth = newWidth;
    resized.biHeight = newHeight;
    resized.biSizeImage = newSize;
    StoreInfoHeader({fresh.data() + kBitmapFileHeaderSize, kBitmapInfoHeaderSize}, resized);

    // 3. Select pixels: rows bottom up, the chosen columns of each.
    std::uint8_t* destination = fresh.data() + headerPart;
    // rows[r] counts from the bottom, as the stored rows do, so nothing is flipped. Each side
    // steps by its own stride: halving 100 pixels at 24 bits goes from 300 to 152 bytes per row.
    for (std::size_t r = 0; r < rows.size(); ++r)
        CopyRow(bits + std::size_t{oldStride} * static_cast<std::size_t>(rows[r]),
                destination + std::size_t{newStride} * r, columns, bitCount);
    return fresh;
}

void BitmapFile::ResampleTo(int newWidth, int newHeight) { TakeResized(ResampledImage(newWidth, newHeight)); }

void BitmapFile::PickTo(std::span<const int> columns, std::span<const int> rows)
{
    TakeResized(PickedImage(columns, rows));
}

// Takes ownership of fresh. The empty block of a failed ResampledImage or PickedImage ends at the
// first test, with the picture unchanged.
void BitmapFile::TakeResized(GlobalBlock fresh)
{
    if (fresh.size() <= kBitmapFileHeaderSize)
        return;
    const auto header = LoadInfoHeader(fresh.bytes().subspan(kBitmapFileHeaderSize));
    if (!header)
        return;
    const int newWidth = header->biWidth;
    const int newHeight = header->biHeight;
    const std::uint32_t headerPart = OffBits();

    // 4. The device bitmap of the new block; the palette stays. A deferred device is made
    // when the picture is drawn.
    if (deviceDeferred) {
        if (ddb) {
            DeleteObject(ddb);
            ddb = nullptr;
        }
        image = std::move(fresh);
        // fileHeader, info and bits still refer to the old block after the move, so they are set
        // again before anything reads them.
        AttachImage();
        bits = image.data() + headerPart;
        width = static_cast<std::int16_t>(newWidth);
        height = static_cast<std::int16_t>(newHeight);
        origin = {};
        return;
    }
    WindowDc dc(hwnd);
    SelectOwnPalette(dc);
    const std::span<const std::uint8_t> freshDib(fresh.data() + kBitmapFileHeaderSize,
                                                 fresh.size() - kBitmapFileHeaderSize);
    // The span starts at the info header, so the 14 bytes of the file header come off the row
    // offset: with 256 colours, 1078 becomes 1064.
    HBITMAP fresher = CreateDIBitmap(dc, freshDib, CBM_INIT, freshDib.subspan(headerPart - kBitmapFileHeaderSize),
                                     DIB_RGB_COLORS);
    // The old bitmap and block are given up only after this test, so a failure here keeps the
    // picture whole.
    if (!fresher)
        return;
    if (ddb)
        DeleteObject(ddb);
    ddb = fresher;
    image = std::move(fresh);
    AttachImage();
    bits = image.data() + headerPart;
    TakeLogicalSize(dc);
}
