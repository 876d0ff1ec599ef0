#include "picture/format_picture.h"

#include <algorithm>
#include <string>

#include "codecs/photo_cd.h"
#include "dib/dib_header.h"
#include "dib/dib_orientation.h"
#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "picture/compressor_input.h"
#include "picture/export_options.h"
#include "picture/formats.h"
#include "picture/icon_file.h"
#include "picture/jpeg_picture.h"

namespace {

ReadRequest RequestOf(const CTambFmt2Bmp& picture, ReducedRead* reduce)
{
    ReadRequest request;
    request.reduce = reduce;
    request.photoCdResolution = picture.photoCdResolution;
    request.thumbnailCx = picture.thumbnailCx;
    request.thumbnailCy = picture.thumbnailCy;
    return request;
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

std::int32_t CTambFmt2Bmp::SetClassInfo() { return AssignClassInfo("CTambFmt2Bmp"); }

std::unique_ptr<MObject> CTambFmt2Bmp::Clone() const
{
    return std::unique_ptr<MObject>(new (std::nothrow) CTambFmt2Bmp());
}

void CTambFmt2Bmp::InitMembers()
{
    CMeta2Bmp::InitMembers();
    freeAfterLoad = 0;
    askPhotoCdSize = 0;
    photoCdResolution = kPhotoCdSmallest;
    thumbnailCx = thumbnailCy = 0;
    reduceCx = reduceCy = reduceSecondSize = 0;
    rowsReduced = decodedScaled = false;
    viewScale = nullptr;
    packedDib.Free();
    readFormat = nullptr;
}

int CTambFmt2Bmp::Load()
{
    packedDib.Free();
    // The reader of what the file holds, which its first bytes tell.
    const PictureFormat* format = FormatToRead(fileName.View());
    readFormat = format;
    if (!format)
        return 0;
    // 2. Icons are only held, for Save to refuse them.
    if (format->type == PictureType::kIcon) {
        ReleaseImage();
        packedDib = ReadIconImage(fileName.View());
        return packedDib ? 1 : 0;
    }
    // 3. JPEG and QLB decode into this object, QLB through the reader its thumbnails use.
    if (format->type == PictureType::kJpeg || format->type == PictureType::kQlb) {
        valid = 1;
        const bool loaded = format->type == PictureType::kJpeg
                                ? CJpegGroup2Bmp::Load() && TurnUpright(OrientationOf(*format))
                                : CQuillonBitmap::Load() != 0;
        if (!loaded)
            return 0;
        // A copy that would be released at once is not made.
        if (!freeAfterLoad)
            CopyToPackedDib();
        return 1;
    }
    // A Photo CD file whose resolution the user chooses: the question comes before the read.
    if (askPhotoCdSize && format == FormatNamed("Photo CD") && format->signature(ReadFileHead(fileName.View())))
        photoCdResolution = static_cast<std::int16_t>(PhotoCdSizeDialog(fileName.View()));
    // 1, 4. The reader of the format; formats without one give no picture here. A thumbnail's
    // reduction is planned in the orientation the picture is then turned to.
    rowsReduced = decodedScaled = false;
    const int orientation = OrientationOf(*format);
    ReducedRead reduce{.box = {reduceCx, reduceCy, orientation, reduceSecondSize}, .shownScale = viewScale};
    const bool reduces = (reduceCx > 0 && reduceCy > 0) || viewScale;
    if (format->read)
        packedDib = format->read(fileName.View(), RequestOf(*this, reduces ? &reduce : nullptr));
    // 5, 6. A reader that failed leaves no picture; else build from its packed DIB.
    if (!packedDib)
        return 0;
    valid = 1;
    if (reduce.reduced || reduce.scaled) {
        rowsReduced = reduce.reduced;
        decodedScaled = reduce.scaled;
        fileWidth = reduce.fileWidth;
        fileHeight = reduce.fileHeight;
    }
    const int built = BuildFromPackedDib(packedDib) && TurnUpright(orientation);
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
    // 3. A blank picture of its size and depth; a file's picture may be narrower than the
    // blank pictures this class makes for drawing.
    if (!CreateBlankOfAnyWidth(header->biWidth, header->biHeight, depth, false))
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

int CTambFmt2Bmp::OrientationOf(const PictureFormat& format) const
{
    return format.orientation ? format.orientation(fileName.View()) : 1;
}

int CTambFmt2Bmp::TurnUpright(int orientation)
{
    if (NormalOrientation(orientation) == 1 || image.size() <= kBitmapFileHeaderSize)
        return 1;
    GlobalBlock upright = OrientDib(image.bytes().subspan(kBitmapFileHeaderSize), orientation);
    // A picture that cannot be turned (no memory) is shown as it is stored.
    if (!LoadInfoHeader(upright.bytes()))
        return 1;
    if (!BuildFromPackedDib(upright))
        return 0;
    // The writers take the upright pixels too.
    if (packedDib)
        packedDib = std::move(upright);
    if (OrientationSwapsSides(orientation))
        std::swap(fileWidth, fileHeight);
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
    ExportOptions options;
    return Save(target, options);
}

int CTambFmt2Bmp::Save(const char* target, ExportOptions& options)
{
    // 1, 2. Only a loaded picture; an icon only as a JPEG (over white where it is
    // transparent), as no other writer takes its image.
    if (!valid)
        return 0;
    const PictureFormat* source = readFormat ? readFormat : FormatOfPath(fileName.View());
    const PictureFormat* format = target ? FormatOfPath(target) : nullptr;
    if (source && source->type == PictureType::kIcon) {
        CompressorImage icon;
        const bool toJpeg = format && format->writer == Writer::kJpegCompressor;
        return toJpeg && ReadIconInput(packedDib.bytes(), icon) &&
                       WriteJpegFile(icon, target, options.jpeg.quality) == 1
                   ? 1
                   : 6;
    }
    // 3. Write through the writer of the target's format.
    bool written = false;
    switch (format ? format->writer : Writer::kNone) {
    case Writer::kBmpImage: written = BitmapFile::Save(target) == 1; break;
    case Writer::kJpegCompressor: written = CJpegGroup2Bmp::Save(target, options.jpeg.quality) == 1; break;
    case Writer::kPackedDib:
        written = packedDib && format->write && format->write(target, packedDib, options) == 1;
        break;
    case Writer::kNone: break;
    }
    // 4. Drop the packed DIB when the picture does not keep it.
    if (packedDib && freeAfterLoad)
        packedDib.Free();
    // 5. Whether the file was written.
    return written ? 1 : 6;
}
