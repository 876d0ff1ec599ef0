#include "picture/icon_file.h"

#include <algorithm>
#include <vector>

#include "dib/dib_header.h"
#include "platform/kernel/byte_reader.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_icon.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr WORD kIconType = 1;

// The first directory entry, kept between reading the directory and reading the image.
struct IconDirectoryEntry {
    BYTE width = 0;
    BYTE height = 0;
    BYTE colourCount = 0;
    WORD planes = 0;
    WORD bitCount = 0;
    DWORD imageSize = 0;
    DWORD imageOffset = 0;
};

} // namespace

GlobalBlock ReadIconImageFromBytes(std::span<const std::uint8_t> bytes)
{
    ByteReader in(bytes);
    // 2. Directory and first entry; further entries are not looked at.
    const auto reserved = in.u16le();
    const auto type = in.u16le();
    const auto count = in.u16le();
    IconDirectoryEntry entry;
    const auto sizes = in.view(4);
    const auto planes = in.u16le();
    const auto bitCount = in.u16le();
    const auto imageSize = in.u32le();
    const auto imageOffset = in.u32le();
    if (!reserved || !type || !count || !sizes || !planes || !bitCount || !imageSize || !imageOffset ||
        *type != kIconType)
        return {};
    entry = {(*sizes)[0], (*sizes)[1], (*sizes)[2], *planes, *bitCount, *imageSize, *imageOffset};
    // 3, 4, 5. The image, exactly as large as the entry says.
    if (entry.imageSize == 0 || !in.seek(entry.imageOffset) || in.remaining() < entry.imageSize)
        return {};
    GlobalBlock image = GlobalBlock::Allocate(entry.imageSize);
    if (!image || !in.bytes(image.bytes()))
        return {};
    return image;
}

GlobalBlock ReadIconImage(std::string_view path)
{
    const auto content = ReadWholeFile(path);
    if (!content)
        return {};
    return ReadIconImageFromBytes(*content);
}

HICON MakeIcon(GlobalBlock& image, HINSTANCE instance)
{
    // 1. Halve the height: the colour part alone.
    auto header = LoadInfoHeader(image.bytes());
    if (!header || (header->biSize != kBitmapInfoHeaderSize && header->biSize != kBitmapCoreHeaderSize))
        return nullptr;
    if (header->biSize == kBitmapCoreHeaderSize) {
        // A core header: 16-bit width and height, then planes and bit count.
        header->biWidth = LoadU16LE(image.data() + 4);
        header->biHeight = LoadU16LE(image.data() + 6);
        header->biBitCount = LoadU16LE(image.data() + 10);
        header->biClrUsed = 0;
    }
    const LONG iconWidth = header->biWidth;
    const LONG iconHeight = header->biHeight / 2;
    if (iconWidth <= 0 || iconHeight <= 0 || iconWidth > 1024 || iconHeight > 1024)
        return nullptr;
    if (header->biSize == kBitmapCoreHeaderSize)
        StoreU16LE(image.data() + 6, static_cast<WORD>(iconHeight));
    else
        StoreI32LE(image.data() + 8, iconHeight);
    // 2. Colour count.
    std::size_t n = header->biClrUsed;
    if (n == 0)
        n = header->biBitCount == 1 ? 2 : header->biBitCount == 4 ? 16 : header->biBitCount == 8 ? 256 : 0;
    const std::size_t entrySize = header->biSize == kBitmapCoreHeaderSize ? 3 : 4;
    // 3. Where the colour and the mask rows begin.
    const std::size_t xorOffset = header->biSize + entrySize * n;
    const std::size_t xorStride = DibStride(static_cast<std::uint64_t>(iconWidth), header->biBitCount);
    const std::size_t andOffset = xorOffset + xorStride * std::size_t(iconHeight);
    if (xorOffset > image.size())
        return nullptr;
    const std::span<const BYTE> bytes = image.bytes();
    // 4. The colour part as a device bitmap.
    HDC display = CreateDC("DISPLAY", nullptr, nullptr, nullptr);
    if (!display)
        return nullptr;
    HBITMAP colour = CreateDIBitmap(display, bytes.first(xorOffset), CBM_INIT, bytes.subspan(xorOffset),
                                    DIB_RGB_COLORS);
    HICON icon = nullptr;
    BITMAP description;
    if (colour && GetObject(colour, sizeof description, &description)) {
        // 5. Its bits.
        std::vector<BYTE> colourBits(std::size_t(description.bmWidthBytes) * std::size_t(description.bmHeight) *
                                     description.bmPlanes);
        GetBitmapBits(colour, static_cast<LONG>(colourBits.size()), colourBits.data());
        // 6. The mask, top row first with rows padded to 16 bits, from the bottom-up DIB rows
        // that lie completely inside the image; missing rows leave the icon opaque.
        const std::size_t andStride = DibStride(static_cast<std::uint64_t>(iconWidth), 1);
        const std::size_t maskStride = ((std::size_t(iconWidth) + 15) / 16) * 2;
        std::vector<BYTE> mask(maskStride * std::size_t(iconHeight));
        for (LONG i = 0; i < iconHeight; ++i) {
            const std::size_t from = andOffset + andStride * std::size_t(i);
            if (from + andStride > image.size())
                break;
            std::copy_n(image.data() + from, std::min(andStride, maskStride),
                        mask.data() + maskStride * std::size_t(iconHeight - 1 - i));
        }
        // 7. The icon from its mask and colour bits.
        icon = CreateIcon(instance, description.bmWidth, description.bmHeight, description.bmPlanes,
                          description.bmBitsPixel, mask, colourBits);
    }
    // 8. Free the colour bitmap and the display context.
    if (colour)
        DeleteObject(colour);
    DeleteDC(display);
    return icon;
}

HICON LoadIconFile(std::string_view path, HINSTANCE instance)
{
    GlobalBlock image = ReadIconImage(path);
    if (!image)
        return nullptr;
    return MakeIcon(image, instance);
}
