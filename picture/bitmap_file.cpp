/*
 * Keeps a picture as the bytes of a BMP file in one block: file header, info header, colour table
 * and rows. Loading reads the file as a packed DIB, expands compressed rows, and hands it to
 * AdoptPackedDib, which puts the file header in front and calls CreateDdb. fileHeader, info and
 * bits point into the block, so AttachImage has to follow whenever a new block is put in place.
 * Saving writes the block as it stands, up to the size in its header.
 */
#include "picture/bitmap_file.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "foundation/file.h"
#include "platform/kernel/dib_stride.h"
#include "platform/kernel/endian.h"

namespace {

constexpr std::size_t kHeadersSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize; // 54

// Four bytes for each possible colour: 2, 16 or 256 of them; 24-bit pixels are given no table.
DWORD ColorTableBytes(int bitCount)
{
    switch (bitCount) {
    case 1: return 8;
    case 4: return 64;
    case 8: return 1024;
    default: return 0;
    }
}

bool IsSupportedDepth(int bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24; }

} // namespace

BitmapFile::BitmapFile()
{
    BitmapFile::InitMembers();
    BitmapFile::SetClassInfo();
}

// Copies the settings and the file name, then reads the file again. Changes made to the other
// picture in memory are not carried over, and the copy is not valid when the file cannot be
// loaded.
BitmapFile::BitmapFile(const BitmapFile& other) : Bitmap()
{
    BitmapFile::InitMembers();
    BitmapFile::SetClassInfo();
    hwnd = other.hwnd;
    hInstance = other.hInstance;
    rasterOp = other.rasterOp;
    fileName = other.fileName;
    valid = static_cast<std::int16_t>(BitmapFile::Load());
}

std::int32_t BitmapFile::SetClassInfo() { return AssignClassInfo("BitmapFile"); }

std::unique_ptr<MObject> BitmapFile::Clone() const { return CloneOf(*this); }

void BitmapFile::InitMembers()
{
    image.Free();
    fileHeader = nullptr;
}

void BitmapFile::AttachImage()
{
    fileHeader = image.data();
    info = image.size() >= kBitmapFileHeaderSize ? image.data() + kBitmapFileHeaderSize : nullptr;
    infoBytes = image.size() >= kBitmapFileHeaderSize ? image.size() - kBitmapFileHeaderSize : 0;
}

void BitmapFile::ReleaseImage()
{
    ReleaseDevice();
    image.Free();
    fileHeader = nullptr;
    info = nullptr;
    infoBytes = 0;
    bits = nullptr;
}

std::uint32_t BitmapFile::OffBits() const
{
    // bfOffBits lies at byte 10. The 0 for a missing header is what CreateDdb takes as rows right
    // behind the colour table.
    return image.size() >= kBitmapFileHeaderSize ? LoadU32LE(image.data() + 10) : 0;
}

std::span<std::uint8_t> BitmapFile::PixelBytes()
{
    if (!bits || !image)
        return {};
    // Runs from the first stored row to the end of the block, so it includes whatever follows the
    // rows.
    return {bits, static_cast<std::size_t>(image.data() + image.size() - bits)};
}

DWORD BitmapFile::ImageSizeFor(LONG pixelsWide, LONG pixelsHigh, DWORD* stride) const
{
    DWORD rowStride = 0;
    DWORD size = 0;
    if (valid && IsSupportedDepth(bitCount) && pixelsWide > 0 && pixelsHigh > 0) {
        // Rows are padded to four bytes: 10 pixels at 24 bits take 30 bytes, stored as 32, so 5
        // rows need 160. The total is formed in 64 bits and checked before it is narrowed.
        const std::uint64_t padded = DibStride(static_cast<std::uint64_t>(pixelsWide), static_cast<unsigned>(bitCount));
        const std::uint64_t total = padded * std::uint64_t(pixelsHigh);
        if (total <= GlobalBlock::kMaxSize) {
            rowStride = static_cast<DWORD>(padded);
            size = static_cast<DWORD>(total);
        }
    }
    if (stride)
        *stride = rowStride;
    return size;
}

int BitmapFile::CreateBlank(int newWidth, int newHeight, int newBitCount, bool makeDdb)
{
    if (newWidth < 8)
        return 0;
    return CreateBlankOfAnyWidth(newWidth, newHeight, newBitCount, makeDdb);
}

int BitmapFile::CreateBlankOfAnyWidth(int newWidth, int newHeight, int newBitCount, bool makeDdb)
{
    // The upper limit is there because width and height are kept in 16 bits.
    if (newWidth < 1 || newHeight < 1 || newWidth > INT16_MAX || newHeight > INT16_MAX ||
        !IsSupportedDepth(newBitCount))
        return 0;
    ReleaseImage();
    // ImageSizeFor reads this member, so it is set first. It also wants valid to be set already;
    // otherwise it gives 0 and no picture is made.
    bitCount = static_cast<std::int16_t>(newBitCount);
    const DWORD tableBytes = ColorTableBytes(newBitCount);
    DWORD stride = 0;
    const DWORD imageSize = ImageSizeFor(newWidth, newHeight, &stride);
    if (imageSize == 0)
        return 0;
    width = static_cast<std::int16_t>(newWidth);
    height = static_cast<std::int16_t>(newHeight);
    drawnRect.cx = width;
    drawnRect.cy = height;

    // A picture of 100 x 50 at 8 bits needs 1024 + 5000 + 54 = 6078 bytes, and its rows begin at
    // byte 1078.
    image = GlobalBlock::Allocate(std::size_t{tableBytes} + imageSize + kHeadersSize);
    if (!image)
        return 0;
    AttachImage();
    bits = image.data() + kHeadersSize + tableBytes;
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    StoreU32LE(fileHeader + 2, static_cast<std::uint32_t>(image.size()));
    StoreU32LE(fileHeader + 10, static_cast<std::uint32_t>(kHeadersSize + tableBytes));
    BITMAPINFOHEADER header;
    header.biSize = kBitmapInfoHeaderSize;
    header.biWidth = newWidth;
    header.biHeight = newHeight;
    header.biPlanes = 1;
    header.biBitCount = static_cast<WORD>(newBitCount);
    header.biCompression = BI_RGB;
    header.biSizeImage = imageSize;
    header.biXPelsPerMeter = 1;
    header.biYPelsPerMeter = 1;
    // Has to be in the block before MakeDevice, which reads the header from there.
    StoreInfoHeader({info, infoBytes}, header);
    // A picture made to be drawn into gets its device bitmap even when the device is deferred.
    if (makeDdb)
        MakeDevice(0);
    // The result does not depend on the device bitmap; if that was not made, the next drawing
    // tries again through EnsureDevice.
    return 1;
}

int BitmapFile::Load() { return LoadReduced(nullptr); }

int BitmapFile::LoadReduced(ReducedRead* reduce)
{
    // Released before the reading, so the old and new pictures are not held at once; after a
    // failed read there is no image.
    ReleaseImage();
    // 1, 2. The file through the BMP reader, which also takes OS/2 headers, the longer
    // Windows headers and 16- and 32-bit pixels; compressed rows are expanded here, so that
    // every user of the picture sees the same uncompressed rows.
    GlobalBlock dib = ReadBmpFile(fileName.View(), reduce);
    if (dib && LoadInfoHeader(dib.bytes())->biCompression != BI_RGB)
        dib = ExpandRleDib(dib);
    if (!dib)
        return 0;
    return AdoptPackedDib(std::move(dib));
}

int BitmapFile::AdoptPackedDib(GlobalBlock dib)
{
    ReleaseImage();
    // 3, 4. A 40-byte header with uncompressed rows is all this class shows.
    const auto header = LoadInfoHeader(dib.bytes());
    if (!header || header->biSize != kBitmapInfoHeaderSize)
        return 0;
    // A negative height, meaning a top-down DIB, is refused too, so the rows of an adopted picture
    // run from the bottom up.
    if (!IsSupportedDepth(header->biBitCount) || header->biCompression != BI_RGB || header->biWidth <= 0 ||
        header->biHeight <= 0 || header->biWidth > INT16_MAX || header->biHeight > INT16_MAX)
        return 0;
    bitCount = static_cast<std::int16_t>(header->biBitCount);
    // Set before ImageSizeFor, which gives 0 for a picture that is not valid.
    valid = 1;
    const DWORD imageSize = ImageSizeFor(header->biWidth, header->biHeight, nullptr);
    if (imageSize == 0)
        return 0;
    // The BMP file image is the packed DIB behind a 14-byte file header; the block grows in
    // place rather than being copied. Rows the DIB is too short for are added as zeros.
    const std::size_t dibSize = dib.size();
    const std::uint32_t offBits = static_cast<std::uint32_t>(kHeadersSize + 4 * std::size_t{DibColorCount(*header)});
    // An 8-bit DIB of 100 x 50 with 256 colours but only 4000 bytes of rows is 5064 bytes long.
    // With the file header that makes 5078, but 1078 + 5000 = 6078 are needed, so the block grows
    // to that.
    const std::size_t needed = std::max<std::size_t>(kBitmapFileHeaderSize + dibSize, std::size_t{offBits} + imageSize);
    // The colour table must lie wholly inside the DIB; only missing rows are made up for.
    if (offBits > kBitmapFileHeaderSize + dibSize || !dib.Resize(needed))
        return 0;
    // Source and target overlap, being 14 bytes apart in one block, so memcpy would not do.
    std::memmove(dib.data() + kBitmapFileHeaderSize, dib.data(), dibSize);
    std::fill_n(dib.data(), kBitmapFileHeaderSize, std::uint8_t{0});
    image = std::move(dib);
    AttachImage();
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    // bfSize describes the block from here on; Save writes exactly that many bytes.
    StoreU32LE(fileHeader + 2, static_cast<std::uint32_t>(image.size()));
    StoreU32LE(fileHeader + 10, offBits);

    // 5, 6. The device bitmap from the pixels, and the image size kept in the header.
    if (!CreateDdb(offBits))
        return 0;
    StoreU32LE(info + 20, imageSize); // biSizeImage
    return 1;
}

int BitmapFile::Save(const char* newName)
{
    if (!valid || !image)
        return 0;
    // The picture keeps the new name even if the writing fails, and a later Load or copy reads
    // from it.
    if (newName)
        fileName.Assign(newName);
    File file(fileName, File::kWriteMode);
    file.WriteHuge(FileImage());
    const WORD status = file.GetStatus();
    // A failed close outweighs the status of the write, which was fetched while the file was still
    // open.
    if (file.Close() == File::kCloseFailed)
        return File::kWriteFailed;
    return status;
}

std::span<const std::uint8_t> BitmapFile::FileImage()
{
    if (!image || image.size() < kBitmapFileHeaderSize)
        return {};
    fileHeader[0] = 'B';
    fileHeader[1] = 'M';
    // bfSize may be larger than the block, so the smaller of the two limits what is handed out.
    return {image.data(), std::min<std::size_t>(LoadU32LE(fileHeader + 2), image.size())};
}

void BitmapFile::Resize(int cx, int cy, int)
{
    if (!valid || !info || width == 0 || height == 0)
        return;
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header || header->biCompression != BI_RGB)
        return;
    const ReducedSize size = ReducedSizeFor(width, height, cx, cy);
    ResampleTo(size.width, size.height);
}

void BitmapFile::Scale(float factor)
{
    if (!valid || !info || factor >= 1.0f)
        return;
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header || header->biCompression != BI_RGB)
        return;
    // Only reduces, and cuts fractions off: 101 x 75 at 0.5 becomes 50 x 37.
    ResampleTo(static_cast<int>(factor * static_cast<float>(width)),
               static_cast<int>(factor * static_cast<float>(height)));
}

int ReadBmpInfoHeader(std::string_view path, BITMAPINFOHEADER* header)
{
    File file(path, File::kReadMode);
    if (file.GetStatus() != File::kReady || file.GetSize() < kHeadersSize)
        return 0;
    std::uint8_t head[kHeadersSize];
    const WORD read = file.Read(head, sizeof head);
    // Reaching the end of the file is accepted, as a file of exactly 54 bytes still holds both
    // headers.
    if ((read != File::kReady && read != File::kAtEnd) || head[0] != 'B' || head[1] != 'M')
        return 0;
    // The caller may pass null to learn only whether the file is a BMP; on failure its header is
    // left untouched.
    if (header)
        *header = *LoadInfoHeader({head + kBitmapFileHeaderSize, kBitmapInfoHeaderSize});
    return 1;
}
