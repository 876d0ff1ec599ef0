#include "picture/format_picture.h"

#include <algorithm>
#include <string>

#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/photo_cd.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_reader.h"
#include "codecs/tiff_writer.h"
#include "codecs/webp_codec.h"
#include "dib/bmp_file.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "picture/icon_file.h"
#include "platform/kernel/paths.h"

namespace {

// Readers that deliver a packed DIB, by extension (any case).
struct PackedDibReader {
    std::string_view extension;
    GlobalBlock (*read)(std::string_view path, const CTambFmt2Bmp& picture);
};

GlobalBlock ReadBmp(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadBmpFile(path);
}

GlobalBlock ReadGif(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadGifFile(path);
}
GlobalBlock ReadPcx(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadPcxFile(path);
}
GlobalBlock ReadPhotoCd(std::string_view path, const CTambFmt2Bmp& picture)
{
    if (picture.photoCdResolution >= 0)
        return ReadPhotoCdFileAt(path, picture.photoCdResolution);
    return ReadPhotoCdFile(path, picture.askPhotoCdSize);
}
GlobalBlock ReadTiff(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadTiffFile(path);
}
GlobalBlock ReadPng(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadPngFile(path);
}
GlobalBlock ReadWebp(std::string_view path, const CTambFmt2Bmp&)
{
    return ReadWebpFile(path);
}

constexpr PackedDibReader kReaders[] = {
    {".BMP", ReadBmp}, {".TMB", ReadBmp},     {".GIF", ReadGif},  {".PCX", ReadPcx},
    {".PCD", ReadPhotoCd}, {".TIF", ReadTiff}, {".TIFF", ReadTiff}, {".PNG", ReadPng},
    {".WEBP", ReadWebp},
};

// Writers that take the packed DIB, by target extension (any case); 1 written, 0 failed.
struct PackedDibWriter {
    std::string_view extension;
    int (*write)(std::string_view path, const GlobalBlock& dib);
};

constexpr PackedDibWriter kWriters[] = {
    {".GIF", WriteGifFile},   {".PCX", WritePcxFile},   {".PCD", WritePhotoCdFile},
    {".TIF", WriteTiffFile},  {".TIFF", WriteTiffFile}, {".PNG", WritePngFile},
};

std::string ExtensionOf(std::string_view path)
{
    std::string ext;
    _splitpath(path, nullptr, nullptr, nullptr, &ext);
    return ext;
}

// Extensions are compared without regard to case, as the directory search finds them.
bool Matches(const std::string& ext, std::string_view extension)
{
    return EqualsIgnoringCase(ext, extension);
}

bool IsJpegExtension(const std::string& ext)
{
    return Matches(ext, ".JPG") || Matches(ext, ".JPEG");
}

} // namespace

CTambFmt2Bmp::CTambFmt2Bmp()
{
    CTambFmt2Bmp::InitMembers();
    CTambFmt2Bmp::SetClassInfo();
}

CTambFmt2Bmp::CTambFmt2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop, int freeAfterLoadFlag,
                           int askPhotoCdSizeFlag)
    : CTambFmt2Bmp()
{
    hwnd = window;
    hInstance = instance;
    fileName.Assign(path);
    rasterOp = rop;
    freeAfterLoad = static_cast<std::int16_t>(freeAfterLoadFlag);
    askPhotoCdSize = static_cast<std::int16_t>(askPhotoCdSizeFlag);
    valid = static_cast<std::int16_t>(CTambFmt2Bmp::Load());
}

std::int32_t CTambFmt2Bmp::SetClassInfo()
{
    return AssignClassInfo("CTambFmt2Bmp");
}

std::unique_ptr<MObject> CTambFmt2Bmp::Clone() const
{
    return std::unique_ptr<MObject>(new (std::nothrow) CTambFmt2Bmp());
}

void CTambFmt2Bmp::InitMembers()
{
    CMeta2Bmp::InitMembers();
    freeAfterLoad = 0;
    askPhotoCdSize = 0;
    photoCdResolution = -1;
    packedDib.Free();
}

int CTambFmt2Bmp::Load()
{
    packedDib.Free();
    const std::string ext = ExtensionOf(fileName.View());
    // 2. Icons are only held, for Save to refuse them.
    if (Matches(ext, ".ICO")) {
        ReleaseImage();
        packedDib = ReadIconImage(fileName.View());
        return packedDib ? 1 : 0;
    }
    // 3. JPEG decodes into this object.
    if (IsJpegExtension(ext)) {
        valid = 1;
        if (!CJpegGroup2Bmp::Load())
            return 0;
        // A copy that would be released at once is not made.
        if (!freeAfterLoad)
            CopyToPackedDib();
        return 1;
    }
    // 1, 4. The reader of the extension.
    for (const auto& reader : kReaders)
        if (Matches(ext, reader.extension))
            packedDib = reader.read(fileName.View(), *this);
    // 5, 6. A reader that failed leaves no picture; else build from its packed DIB.
    if (!packedDib)
        return 0;
    valid = 1;
    const int built = BuildFromPackedDib(packedDib);
    // 7. Drop the packed DIB when the picture does not keep it.
    if (freeAfterLoad)
        packedDib.Free();
    return built;
}

int CTambFmt2Bmp::BuildFromPackedDib(const GlobalBlock& packed)
{
    // 1. Free the image this picture held.
    ReleaseImage();
    // 2. Compressed rows (RLE8, RLE4 BMP files) are expanded first; a DIB that cannot be
    // expanded gives no picture.
    auto header = LoadInfoHeader(packed.bytes());
    if (!header)
        return 0;
    GlobalBlock expanded;
    if (header->biCompression != BI_RGB) {
        expanded = ExpandRleDib(packed);
        header = LoadInfoHeader(expanded.bytes());
        if (!header)
            return 0;
    }
    const GlobalBlock& dib = expanded ? expanded : packed;
    const WORD b = header->biBitCount;
    const int depth = (b == 1 || b == 4 || b == 8 || b == 24) ? b : 1;
    // 3. A blank picture of its size and depth.
    if (!CreateBlank(header->biWidth, header->biHeight, depth, false))
        return 0;
    // 4. The colour table, as far as both tables reach.
    const DWORD n = DibColorCount(*header);
    const std::size_t tableRoom = (OffBits() - 54) / 4;
    const std::size_t inBlock = dib.size() > kBitmapInfoHeaderSize ? (dib.size() - kBitmapInfoHeaderSize) / 4 : 0;
    for (std::size_t i = 0; i < std::min<std::size_t>({n, tableRoom, inBlock}); ++i) {
        RGBQUAD c = LoadDibColor(dib.bytes(), i);
        c.rgbReserved = 0;
        StoreDibColor({info, infoBytes}, i, c);
    }
    // 5. The rows, as far as the packed DIB holds them.
    const std::size_t pixelOffset = kBitmapInfoHeaderSize + 4 * std::size_t{n};
    const DWORD imageSize = ImageSizeFor(width, height, nullptr);
    if (pixelOffset < dib.size()) {
        const std::size_t count = std::min<std::size_t>(imageSize, dib.size() - pixelOffset);
        std::copy_n(dib.data() + pixelOffset, count, bits);
    }
    // 6. The device bitmap from the pixels.
    CreateDdb(OffBits());
    return 1;
}

int CTambFmt2Bmp::CopyToPackedDib()
{
    packedDib.Free();
    packedDib = GlobalBlock::Allocate(image.size());
    if (packedDib && image.size() > kBitmapFileHeaderSize)
        std::copy(image.data() + kBitmapFileHeaderSize, image.data() + image.size(), packedDib.data());
    return 1;
}

int CTambFmt2Bmp::Save(const char* target)
{
    // 1, 2. Only a loaded picture, and never an icon.
    if (!valid)
        return 0;
    if (Matches(ExtensionOf(fileName.View()), ".ICO"))
        return 6;
    // 3. Write through the writer of the target's extension.
    const std::string ext = target ? ExtensionOf(target) : std::string();
    bool written = false;
    if (Matches(ext, ".BMP")) {
        written = BitmapFile::Save(target) == 1;
    } else if (IsJpegExtension(ext)) {
        written = CJpegGroup2Bmp::Save(target) == 1;
    } else {
        for (const auto& writer : kWriters)
            if (Matches(ext, writer.extension))
                written = packedDib && writer.write(target, packedDib) == 1;
    }
    // 4. Drop the packed DIB when the picture does not keep it.
    if (packedDib && freeAfterLoad)
        packedDib.Free();
    // 5. Whether the file was written.
    return written ? 1 : 6;
}
