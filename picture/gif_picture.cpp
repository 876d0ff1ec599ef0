/*
 * Turns a GIF file into a DIB by walking its blocks up to the first image and running that image's
 * LZW data through CGifDecode. Load and LoadReduced share one path: Parse fills the header members
 * and the picture, and LoadReduced releases the picture again when Parse fails. The steps in Parse
 * keep their order because the reader follows the file's layout, the colour table decides the
 * depth, and the picture must exist before colours and pixels can be stored in it.
 */
#include "picture/gif_picture.h"

#include <cstring>
#include <optional>

#include "dib/dib_header.h"
#include "picture/gif_decode.h"
#include "platform/kernel/file_io.h"

CGif2Bmp::CGif2Bmp()
{
    CGif2Bmp::InitMembers();
    CGif2Bmp::SetClassInfo();
}

CGif2Bmp::CGif2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop) : CGif2Bmp()
{
    hwnd = window;
    hInstance = instance;
    fileName.Assign(path);
    rasterOp = rop;
    valid = static_cast<std::int16_t>(CGif2Bmp::Load());
}

std::int32_t CGif2Bmp::SetClassInfo() { return AssignClassInfo("CGif2Bmp"); }

// The new object is default-constructed and carries nothing of this one's picture; the pointer is
// empty when memory runs out.
std::unique_ptr<MObject> CGif2Bmp::Clone() const { return std::unique_ptr<MObject>(new (std::nothrow) CGif2Bmp()); }

void CGif2Bmp::InitMembers()
{
    BitmapFile::InitMembers();
    tableInUse = nullptr;
    tableBits = tableColours = interlaced = 0;
    hasGlobalTable = globalBits = globalColours = 0;
    hasLocalTable = localBits = localColours = 0;
    imageWidth = imageHeight = 0;
    rowStride = 0;
}

int CGif2Bmp::DepthForTableBits(int bits)
{
    // Table sizes are rounded up to the next depth used here: 3 bits (8 colours) give a 4-bit
    // picture, 5 bits (32 colours) an 8-bit one.
    if (bits <= 1)
        return 1;
    if (bits <= 4)
        return 4;
    return 8;
}

void CGif2Bmp::CopyColourTable(std::span<const std::uint8_t> triples, int count)
{
    for (int i = 0; i < count && 3 * static_cast<std::size_t>(i) + 2 < triples.size(); ++i) {
        const std::size_t at = 3 * static_cast<std::size_t>(i);
        // Entries beyond the depth's table are dropped (a 2-colour table at 1 bit holds 2).
        if (kBitmapInfoHeaderSize + 4 * static_cast<std::size_t>(i) + 4 > infoBytes ||
            info + kBitmapInfoHeaderSize + 4 * static_cast<std::size_t>(i) + 4 > bits)
            break;
        // The file stores red, green, blue, but RGBQUAD begins with blue, so the triple is
        // reversed: 255, 128, 0 is stored as blue 0, green 128, red 255.
        StoreDibColor({info, infoBytes}, static_cast<std::size_t>(i),
                      RGBQUAD{triples[at + 2], triples[at + 1], triples[at], 0});
    }
}

int CGif2Bmp::Load() { return LoadReduced(nullptr); }

int CGif2Bmp::LoadReduced(ReducedRead* reduce)
{
    // The old picture goes first, so a failed load does not leave the previous file's image in the
    // object.
    ReleaseImage();
    const auto content = ReadFileToDecode(fileName.View());
    if (!content || content->bytes.empty())
        return 0;
    ByteReader in(content->bytes);
    valid = 1;
    if (!Parse(in, reduce)) {
        ReleaseImage();
        return 0;
    }
    CreateDdb(OffBits());
    return 1;
}

bool CGif2Bmp::Parse(ByteReader& in, ReducedRead* reduce)
{
    // 1. Signature.
    const auto signature = in.view(6);
    if (!signature ||
        (std::memcmp(signature->data(), "GIF87a", 6) != 0 && std::memcmp(signature->data(), "GIF89a", 6) != 0))
        return false;
    // 2. Logical screen descriptor.
    const auto screen = in.view(7);
    if (!screen)
        return false;
    const std::uint8_t packed = (*screen)[4];
    // The low three bits hold the table's bit count less one: a packed byte of 0xF7 gives 8 bits
    // and 256 colours. The count is taken even without a global table, since it still sets the
    // depth when the image has no local table.
    globalBits = static_cast<std::int16_t>((packed & 7) + 1);
    hasGlobalTable = (packed & 0x80) ? 1 : 0;
    globalColours = static_cast<std::int16_t>(1 << globalBits);
    // 3. Global colour table.
    if (hasGlobalTable) {
        if (!globalTable)
            globalTable = std::make_unique<ColourTable>();
        if (!in.bytes({globalTable->data(), static_cast<std::size_t>(globalColours) * 3}))
            return false;
    }
    // 4. Blocks up to the image.
    for (;;) {
        const auto introducer = in.u8();
        if (!introducer)
            return false;
        // A stray zero (the terminator of a block before) is passed over, as the GIF reader
        // of the exports passes over it.
        if (*introducer == 0x00)
            continue;
        // An extension is a label byte followed by sub-blocks; both are stepped over, so nothing
        // stored in them affects the picture.
        if (*introducer == 0x21) {
            if (!in.skip(1) || !SkipGifSubBlocks(in))
                return false;
            continue;
        }
        if (*introducer == 0x2C)
            break;
        return false; // the trailer before any image, or garbage
    }
    // 5. Image descriptor.
    const auto descriptor = in.view(9);
    if (!descriptor)
        return false;
    // Sizes above 32767 turn negative in these 16-bit members, so the code below converts them
    // back through uint16_t: 40000 is held as -25536 and read as 40000 again.
    imageWidth = static_cast<std::int16_t>(LoadU16LE(descriptor->data() + 4));
    imageHeight = static_cast<std::int16_t>(LoadU16LE(descriptor->data() + 6));
    const std::uint8_t flags = (*descriptor)[8];
    interlaced = (flags & 0x40) ? 1 : 0;
    hasLocalTable = (flags & 0x80) ? 1 : 0;
    if (hasLocalTable) {
        localBits = static_cast<std::int16_t>((flags & 7) + 1);
        localColours = static_cast<std::int16_t>(1 << localBits);
        if (!localTable)
            localTable = std::make_unique<ColourTable>();
        localTable->fill(0);
        if (!in.bytes({localTable->data(), static_cast<std::size_t>(localColours) * 3}))
            return false;
    }
    // 6. The table in use.
    if (hasLocalTable) {
        tableInUse = localTable.get();
        tableBits = localBits;
        tableColours = localColours;
    } else {
        tableInUse = globalTable.get();
        tableBits = globalBits;
        tableColours = globalColours;
    }
    // 7, 8. The picture, of the image's own size.
    const int depth = DepthForTableBits(tableBits);
    // This check comes before the picture is created, so a size it refuses costs no pixel memory.
    if (!LzwCanFill(in.remaining(), std::uint64_t(std::uint16_t(imageWidth)) * std::uint16_t(imageHeight)))
        return false;
    const int fullWidth = static_cast<std::uint16_t>(imageWidth);
    const int fullHeight = static_cast<std::uint16_t>(imageHeight);
    // A thumbnail's picture is only as large as its reduction.
    const std::optional<RowReduction> plan = reduce ? PlanRowReduction(fullWidth, fullHeight, reduce->box)
                                                    : std::nullopt;
    if (!CreateBlankOfAnyWidth(plan ? plan->Width() : fullWidth, plan ? plan->Height() : fullHeight, depth, false))
        return false;
    ImageSizeFor(width, height, &rowStride);
    // 9. Colour table.
    if (tableInUse)
        CopyColourTable(*tableInUse, tableColours);
    // 10. Decode.
    const std::span<const std::uint8_t> data = in.data().subspan(in.position());
    if (!plan) {
        CGifDecode decoder(data, PixelBytes(), width, height, rowStride, interlaced != 0, depth);
        // Only kOk counts as success: an image whose data end early is refused as a whole.
        return decoder.Decode() == CGifDecode::kOk;
    }
    ReducedRows out(*plan, depth, PixelBytes().data(), rowStride);
    CGifDecode decoder(data, out, fullWidth, fullHeight, interlaced != 0, depth);
    if (decoder.Decode() != CGifDecode::kOk)
        return false;
    // Reported only after a complete decode. The file's dimensions are passed back because the
    // picture has the reduced ones.
    reduce->reduced = true;
    reduce->fileWidth = fullWidth;
    reduce->fileHeight = fullHeight;
    return true;
}
