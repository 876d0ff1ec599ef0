#include "picture/icon_file.h"

#include "platform/byte_reader.h"
#include "platform/file_io.h"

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
