/*
 * Loads a QLB file into a DIB and a matching device bitmap. LoadReduced checks the file and reads
 * it whole, DecodeContents walks the bytes strictly in file order, and the GIF decoder writes the
 * rows straight into the DIB. With a ReducedRead the decoder still runs over the full picture, but
 * its rows pass through a reducer into a smaller DIB. A failed decode releases whatever had been
 * built.
 */
#include "picture/quillon_bitmap.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <sys/stat.h>

#include "picture/gif_decode.h"
#include "platform/kernel/file_io.h"
#include "platform/user/dialogs/message_box.h"

namespace {

constexpr const char* kCaption = "KALVER.DLL";
// The decoder writes only 1-, 4- and 8-bit rows; deeper files have no pixel form here.
constexpr int kMaxBitCount = 8;

} // namespace

CQuillonBitmap::CQuillonBitmap()
{
    CQuillonBitmap::InitMembers();
    CQuillonBitmap::SetClassInfo();
}

// The delegated constructor resets the members first, so the values set here survive. valid ends
// up as the result of the load, 1 or 0.
CQuillonBitmap::CQuillonBitmap(HWND window, HINSTANCE instance, const char* path, DWORD rop) : CQuillonBitmap()
{
    hwnd = window;
    hInstance = instance;
    fileName.Assign(path);
    rasterOp = rop;
    valid = static_cast<std::int16_t>(CQuillonBitmap::Load());
}

std::int32_t CQuillonBitmap::SetClassInfo() { return AssignClassInfo("CQuillonBitmap"); }

std::unique_ptr<MObject> CQuillonBitmap::Clone() const
{
    return std::unique_ptr<MObject>(new (std::nothrow) CQuillonBitmap());
}

void CQuillonBitmap::InitMembers() { CGif2Bmp::InitMembers(); }

int CQuillonBitmap::Load() { return LoadReduced(nullptr); }

int CQuillonBitmap::LoadReduced(ReducedRead* reduce)
{
    ReleaseImage();
    // 1. A file that does not open fails silently.
    struct stat status {};
    // Anything other than a regular file, a directory for instance, also ends here without a
    // message.
    if (::stat(fileName.GetText(), &status) != 0 || !S_ISREG(status.st_mode))
        return 0;
    // 2. An empty file.
    if (status.st_size == 0) {
        MessageBox(hwnd, "File size zero in class CQuillonBitmap", kCaption, MB_OK);
        return 0;
    }
    // 3, 4. The whole file in one read.
    if (static_cast<std::uint64_t>(status.st_size) > GlobalBlock::kMaxSize) {
        MessageBox(hwnd, "Allocation error in class CQuillonBitmap", kCaption, MB_OK);
        return 0;
    }
    const auto content = ReadFileToDecode(fileName.View());
    // The size must match the one stat gave, so a short read, or a file that changed in between,
    // counts as a read error.
    if (!content || content->bytes.size() != static_cast<std::size_t>(status.st_size)) {
        MessageBox(hwnd, "Read error in class CQuillonBitmap", kCaption, MB_OK);
        return 0;
    }
    // 5. Decode, then the device bitmap.
    valid = 1;
    // DecodeContents can fail after the DIB has been created, hence the release here.
    if (!DecodeContents(content->bytes, reduce)) {
        ReleaseImage();
        return 0;
    }
    // The device bitmap comes last because the DIB has its final colour table and pixels only now.
    CreateDdb(OffBits());
    return 1;
}

bool CQuillonBitmap::DecodeContents(std::span<const std::uint8_t> data, ReducedRead* reduce)
{
    ByteReader in(data);
    // 1. Signature; a mismatch fails without a message.
    const auto signature = in.view(3);
    if (!signature || std::memcmp(signature->data(), "QLB", 3) != 0)
        return false;
    // 2. Size and bit count; the palette is used in place.
    const auto fileWidth = in.u32le();
    const auto fileHeight = in.u32le();
    const auto bitCountField = in.u16le();
    if (!fileWidth || !fileHeight || !bitCountField)
        return false;
    const int b = *bitCountField;
    if (b < 1 || b > kMaxBitCount)
        return false;
    // The table has 2^b entries of three bytes: b = 4 gives 16 entries and 48 bytes. The range
    // check above keeps the shift within 2 to 256.
    const int entries = 1 << b;
    const auto palette = in.view(3 * static_cast<std::size_t>(entries));
    if (!palette)
        return false;
    // 3, 4. The picture; a thumbnail's is only as large as its reduction.
    const int depth = DepthForTableBits(b);
    const int fullWidth = static_cast<std::uint16_t>(*fileWidth);
    const int fullHeight = static_cast<std::uint16_t>(*fileHeight);
    // Tested before the bitmap is allocated, so that a tiny file cannot claim a huge picture. The
    // product is taken in 64 bits, as 65535 × 65535 does not fit an int.
    if (!LzwCanFill(in.remaining(), std::uint64_t(fullWidth) * std::uint64_t(fullHeight))) {
        MessageBox(hwnd, "Error on decoding QLB - file", kCaption, MB_OK);
        return false;
    }
    const std::optional<RowReduction> plan = reduce ? PlanRowReduction(fullWidth, fullHeight, reduce->box)
                                                    : std::nullopt;
    if (!CreateBlankOfAnyWidth(plan ? plan->Width() : fullWidth, plan ? plan->Height() : fullHeight, depth, false))
        return false;
    // Uses the width and height of the bitmap just created, which are the reduced ones when there
    // is a plan. Both decoding paths below need this stride.
    ImageSizeFor(width, height, &rowStride);
    // 5. Colour table.
    CopyColourTable(*palette, entries);
    // 6. Interlace flag.
    const auto interlace = in.u16le();
    if (!interlace)
        return false;
    if (*interlace != 0) {
        MessageBox(nullptr, "Interlaced momentan nicht unterstützt", kCaption, MB_OK);
        return false;
    }
    // 7. The data length; the data end lies L + 1 bytes on, but never past the file.
    const auto length = in.u32le();
    if (!length)
        return false;
    const std::size_t available = in.remaining();
    // With L = 100 the span is 101 bytes, or 80 if only 80 are left; the decoder then decides
    // whether that is enough.
    const std::size_t span = std::min<std::size_t>(std::size_t{*length} + 1, available);
    // 8. Decode.
    const std::span<const std::uint8_t> lzw = data.subspan(in.position(), span);
    int decoded = CGifDecode::kCorrupt;
    if (plan) {
        // The decoder is given the full size, since the stream holds every pixel; only the output
        // object knows the reduced size.
        ReducedRows out(*plan, depth, PixelBytes().data(), rowStride);
        CGifDecode decoder(lzw, out, fullWidth, fullHeight, false, depth);
        decoded = decoder.Decode();
    } else {
        CGifDecode decoder(lzw, PixelBytes(), width, height, rowStride, false, depth);
        decoded = decoder.Decode();
    }
    if (decoded != CGifDecode::kOk) {
        MessageBox(hwnd, "Error on decoding QLB - file", kCaption, MB_OK);
        return false;
    }
    // A plan exists only when reduce is not null. The caller's fields are filled after a complete
    // decode, so a failure leaves reduced and the file size as they were.
    if (plan) {
        reduce->reduced = true;
        reduce->fileWidth = fullWidth;
        reduce->fileHeight = fullHeight;
    }
    return true;
}
