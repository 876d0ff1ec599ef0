/*
 * Allocates new DIBs and gives row, colour and uncompressed access to existing ones. Row and
 * colour access rely on a DibLayout measured beforehand, and the row index is not checked.
 * UncompressedSource hands back the source itself unless its header names a compression; then it
 * expands the picture into the caller's block.
 */
#include "codecs/dib_access.h"

#include "codecs/codec_message.h"
#include "dib/rle_expand.h"

GlobalBlock AllocateDib(const BITMAPINFOHEADER& header, std::size_t colorSlots)
{
    if (header.biWidth < 0 || header.biHeight < 0)
        return {};
    // 64-bit arithmetic lets the size be compared with kMaxSize before it is narrowed.
    const std::uint64_t rows = DibStride(static_cast<std::uint64_t>(header.biWidth), header.biBitCount) *
                               static_cast<std::uint64_t>(header.biHeight);
    const std::uint64_t size = kBitmapInfoHeaderSize + 4 * std::uint64_t{colorSlots} + rows;
    if (size > GlobalBlock::kMaxSize)
        return {};
    auto block = GlobalBlock::Allocate(static_cast<std::size_t>(size));
    if (block)
        StoreInfoHeader(block.bytes(), header);
    return block;
}

const std::uint8_t* DibRowFromTop(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t y)
{
    // With height 10, y = 0 gives stored row 9; y must be below the height.
    return dib.data() + layout.pixelOffset + (layout.height - 1 - y) * layout.stride;
}

RGBQUAD DibColorOrBlack(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t i)
{
    return i < layout.colorCount ? LoadDibColor(dib, i) : RGBQUAD{};
}

bool DibIsCompressed(const GlobalBlock& dib)
{
    const auto header = LoadInfoHeader(dib.bytes());
    return header && header->biSize == kBitmapInfoHeaderSize && header->biCompression != BI_RGB;
}

const GlobalBlock* UncompressedSource(const GlobalBlock& dib, GlobalBlock& copy)
{
    if (!DibIsCompressed(dib))
        return &dib;
    copy = ExpandRleDib(dib);
    if (!copy) {
        CodecMessage("Error in RLE-Bitmap!");
        return nullptr;
    }
    // Points to the caller's object, which must outlive the use of the result.
    return &copy;
}
