#include "picture/formats.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <string>
#include <unistd.h>

#include "codecs/exif_orientation.h"
#include "codecs/gif_codec.h"
#include "codecs/heif_codec.h"
#include "codecs/jxl_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/photo_cd.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_reader.h"
#include "codecs/tiff_writer.h"
#include "codecs/webp_codec.h"
#include "dib/bmp_file.h"
#include "picture/export_options.h"
#include "picture/jpeg_export_dialog.h"
#include "picture/raw_picture.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/paths.h"

namespace {

// Signatures.

bool StartsWith(std::span<const std::uint8_t> head, std::string_view magic, std::size_t at = 0)
{
    if (head.size() < at + magic.size())
        return false;
    return std::equal(magic.begin(), magic.end(), head.begin() + static_cast<std::ptrdiff_t>(at),
                      [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

bool IsBmp(std::span<const std::uint8_t> head)
{
    // "BM" alone is too short to tell a file by: the info header's size follows at 14.
    if (!StartsWith(head, "BM") || head.size() < 18)
        return false;
    const std::uint32_t infoSize = head[14] | head[15] << 8 | head[16] << 16 | std::uint32_t{head[17]} << 24;
    return infoSize == 12 || infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 64 || infoSize == 108 ||
           infoSize == 124;
}
bool IsGif(std::span<const std::uint8_t> head) { return StartsWith(head, "GIF87a") || StartsWith(head, "GIF89a"); }
bool IsQlb(std::span<const std::uint8_t> head) { return StartsWith(head, "QLB"); }
bool IsJpeg(std::span<const std::uint8_t> head) { return StartsWith(head, "\xFF\xD8\xFF"); }
bool IsPcx(std::span<const std::uint8_t> head)
{
    // The manufacturer byte, a known version, RLE or no encoding, and a known depth.
    if (head.size() < 4 || head[0] != 0x0A)
        return false;
    const std::uint8_t version = head[1];
    const std::uint8_t depth = head[3];
    return (version == 0 || version == 2 || version == 3 || version == 4 || version == 5) && head[2] <= 1 &&
           (depth == 1 || depth == 2 || depth == 4 || depth == 8);
}
bool IsPhotoCd(std::span<const std::uint8_t> head) { return StartsWith(head, "PCD_IPI", 2048); }
bool IsTiff(std::span<const std::uint8_t> head)
{
    return StartsWith(head, std::string_view("II*\0", 4)) || StartsWith(head, std::string_view("MM\0*", 4));
}
bool IsPng(std::span<const std::uint8_t> head) { return StartsWith(head, "\x89PNG\r\n\x1A\n"); }
bool IsWebp(std::span<const std::uint8_t> head) { return StartsWith(head, "RIFF") && StartsWith(head, "WEBP", 8); }
// An ISO base media file: its first box is the file type box, whose major brand and
// compatible brands follow its size and type.
bool HasBrand(std::span<const std::uint8_t> head, std::initializer_list<std::string_view> brands)
{
    if (!StartsWith(head, "ftyp", 4) || head.size() < 16)
        return false;
    const std::size_t size = std::size_t{head[0]} << 24 | std::size_t{head[1]} << 16 | std::size_t{head[2]} << 8 |
                             head[3];
    const std::size_t end = std::min(size, head.size());
    for (std::size_t at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) // the minor version follows the major brand
        for (std::string_view brand : brands)
            if (StartsWith(head, brand, at))
                return true;
    return false;
}
bool IsAvif(std::span<const std::uint8_t> head) { return HasBrand(head, {"avif", "avis"}); }
bool IsHeif(std::span<const std::uint8_t> head)
{
    return HasBrand(head, {"heic", "heix", "hevc", "hevx", "heim", "heis", "mif1", "msf1"});
}
bool IsJxl(std::span<const std::uint8_t> head)
{
    return StartsWith(head, "\xFF\x0A") || StartsWith(head, std::string_view("\0\0\0\x0CJXL \r\n\x87\n", 12));
}
// Camera RAW files are mostly TIFF files (CR2, NEF, ARW, DNG, PEF, SRW, 3FR, IIQ), with a
// few of their own: Olympus ("IIRO", "IIRS", "MMOR"), Panasonic and Leica ("IIU\0"), Fujifilm,
// Canon CR3 (an ISO box file of brand "crx ") and CRW, and Sigma's X3F.
bool IsRaw(std::span<const std::uint8_t> head)
{
    return IsTiff(head) || StartsWith(head, "IIRO") || StartsWith(head, "IIRS") || StartsWith(head, "MMOR") ||
           StartsWith(head, std::string_view("IIU\0", 4)) || StartsWith(head, "FUJIFILMCCD-RAW") ||
           HasBrand(head, {"crx "}) || StartsWith(head, "HEAPCCDR", 6) || StartsWith(head, "FOVb");
}
bool IsPlaceableMetafile(std::span<const std::uint8_t> head) { return StartsWith(head, "\xD7\xCD\xC6\x9A"); }
bool IsIcon(std::span<const std::uint8_t> head)
{
    // Reserved 0, type 1, and at least one image.
    return StartsWith(head, std::string_view("\0\0\1\0", 4)) && head.size() >= 6 && (head[4] | head[5]) != 0;
}

// Readers: the codecs' entry points with the request they need.

// A reader that needs nothing but the path.
template <GlobalBlock (*Read)(std::string_view)>
GlobalBlock ByPath(std::string_view path, const ReadRequest&)
{
    return Read(path);
}

// A reader that reduces rows for a thumbnail.
template <GlobalBlock (*Read)(std::string_view, ReducedRead*)>
GlobalBlock Reducing(std::string_view path, const ReadRequest& request)
{
    return Read(path, request.reduce);
}

GlobalBlock ReadPhotoCd(std::string_view path, const ReadRequest& request)
{
    return ReadPhotoCdFile(path, request.photoCdResolution);
}

// HEIF and AVIF files may carry a thumbnail image that a thumbnail is read from.
GlobalBlock ReadHeif(std::string_view path, const ReadRequest& request)
{
    return ReadHeifFile(path, {request.thumbnailCx, request.thumbnailCy});
}

// Writers: the codecs' entry points with their part of the export's options.

template <int (*Write)(std::string_view, const GlobalBlock&)>
int WithoutOptions(std::string_view path, const GlobalBlock& packedDib, ExportOptions&)
{
    return Write(path, packedDib);
}

int WriteGif(std::string_view path, const GlobalBlock& packedDib, ExportOptions& options)
{
    return WriteGifFile(path, packedDib, options.gif);
}

int WritePcx(std::string_view path, const GlobalBlock& packedDib, ExportOptions& options)
{
    return WritePcxFile(path, packedDib, options.pcx);
}

int WriteTiff(std::string_view path, const GlobalBlock& packedDib, ExportOptions& options)
{
    return WriteTiffFile(path, packedDib, options.tiff);
}

// Options dialogs: the codecs' dialogs find their resources themselves and show the depth the
// last export recorded; what OK chose holds for the export that follows.

template <typename Settings>
int Keep(const OptionsChoice<Settings>& choice, Settings& kept)
{
    if (choice.result != 0)
        kept = choice.settings;
    return choice.result;
}

int AskGifOptions(HINSTANCE, ExportOptions& options) { return Keep(GifExportDialog(), options.gif); }

int AskPcxOptions(HINSTANCE, ExportOptions& options) { return Keep(PcxExportDialog(options.pcx.depth), options.pcx); }

int AskTiffOptions(HINSTANCE, ExportOptions& options)
{
    return Keep(TiffExportDialog(options.tiff.depth), options.tiff);
}

// The dialog's quality becomes the export's, 0 when it was cancelled.
int AskJpegOptions(HINSTANCE instance, ExportOptions& options)
{
    options.jpeg.quality = JpegExportDialog(instance, options.jpeg.dialogQuality);
    return options.jpeg.quality;
}

constexpr std::string_view kBmpExtensions[] = {".BMP"};
constexpr std::string_view kCacheExtensions[] = {".TMB"};
constexpr std::string_view kGifExtensions[] = {".GIF"};
constexpr std::string_view kQlbExtensions[] = {".QLB"};
constexpr std::string_view kJpegExtensions[] = {".JPG", ".JPEG"};
constexpr std::string_view kPcxExtensions[] = {".PCX"};
constexpr std::string_view kPhotoCdExtensions[] = {".PCD"};
constexpr std::string_view kTiffExtensions[] = {".TIF", ".TIFF"};
constexpr std::string_view kPngExtensions[] = {".PNG"};
constexpr std::string_view kWebpExtensions[] = {".WEBP"};
constexpr std::string_view kAvifExtensions[] = {".AVIF"};
constexpr std::string_view kHeifExtensions[] = {".HEIC", ".HEIF", ".HIF"};
constexpr std::string_view kJxlExtensions[] = {".JXL"};
constexpr std::string_view kRawExtensions[] = {".CR2", ".CR3", ".CRW", ".NEF", ".NRW", ".ARW", ".SRF", ".SR2", ".DNG",
                                               ".ORF", ".RW2", ".RAF", ".PEF", ".SRW", ".X3F", ".3FR", ".IIQ", ".RWL"};
constexpr std::string_view kMetafileExtensions[] = {".WMF"};
constexpr std::string_view kIconExtensions[] = {".ICO"};

// One row per format. A format whose files another row's signature also matches (a camera
// RAW file is a TIFF file too) comes before that row.
const PictureFormat kFormats[] = {
    {.name = "BMP",
     .extensions = kBmpExtensions,
     .type = PictureType::kBmp,
     .signature = IsBmp,
     .read = ByPath<ReadBmpFile>,
     .writer = Writer::kBmpImage,
     .onWorkerThread = true},
    // The thumbnail cache's own files: BMP files that the dispatcher reads, while a mosaic
    // shows them as files of no picture type.
    {.name = "TMB", .extensions = kCacheExtensions, .type = PictureType::kOther, .read = ByPath<ReadBmpFile>},
    {.name = "GIF",
     .extensions = kGifExtensions,
     .type = PictureType::kGif,
     .signature = IsGif,
     .read = ByPath<ReadGifFile>,
     .writer = Writer::kPackedDib,
     .write = WriteGif,
     .options = AskGifOptions,
     .onWorkerThread = true},
    {.name = "QLB",
     .extensions = kQlbExtensions,
     .type = PictureType::kQlb,
     .signature = IsQlb,
     .onWorkerThread = true},
    {.name = "JPEG",
     .extensions = kJpegExtensions,
     .type = PictureType::kJpeg,
     .signature = IsJpeg,
     .writer = Writer::kJpegCompressor,
     .options = AskJpegOptions,
     .orientation = JpegOrientation,
     .onWorkerThread = true},
    {.name = "PCX",
     .extensions = kPcxExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsPcx,
     .read = Reducing<ReadPcxFile>,
     .writer = Writer::kPackedDib,
     .write = WritePcx,
     .options = AskPcxOptions,
     .onWorkerThread = true},
    // Photo CD files are not written: the writer says so.
    {.name = "Photo CD",
     .extensions = kPhotoCdExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsPhotoCd,
     .read = ReadPhotoCd,
     .writer = Writer::kPackedDib,
     .write = WithoutOptions<WritePhotoCdFile>,
     .onWorkerThread = true},
    {.name = "TIFF",
     .extensions = kTiffExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsTiff,
     .read = Reducing<ReadTiffFile>,
     .writer = Writer::kPackedDib,
     .write = WriteTiff,
     .options = AskTiffOptions,
     .orientation = TiffOrientation,
     .onWorkerThread = true},
    // Camera RAW files, read only through libraw. Most of them are TIFF files too: their
    // extension picks this row; a TIFF file under another name is read as TIFF, the row before.
    {.name = "RAW",
     .extensions = kRawExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsRaw,
     .read = ReadRawPicture,
     .onWorkerThread = true},
    {.name = "PNG",
     .extensions = kPngExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsPng,
     .read = Reducing<ReadPngFile>,
     .writer = Writer::kPackedDib,
     .write = WithoutOptions<WritePngFile>,
     .orientation = PngOrientation,
     .onWorkerThread = true},
    {.name = "WebP",
     .extensions = kWebpExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsWebp,
     .read = Reducing<ReadWebpFile>,
     .orientation = WebpOrientation,
     .onWorkerThread = true},
    // Read only, through libheif and libjxl. An AVIF file names the generic HEIF brand too,
    // so its row comes first.
    {.name = "AVIF",
     .extensions = kAvifExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsAvif,
     .read = ReadHeif,
     .onWorkerThread = true},
    {.name = "HEIF",
     .extensions = kHeifExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsHeif,
     .read = ReadHeif,
     .onWorkerThread = true},
    {.name = "JPEG XL",
     .extensions = kJxlExtensions,
     .type = PictureType::kByDispatcher,
     .signature = IsJxl,
     .read = ByPath<ReadJxlFile>,
     .onWorkerThread = true},
    // Metafiles and icons are drawn through a device context of the window thread.
    {.name = "WMF",
     .extensions = kMetafileExtensions,
     .type = PictureType::kMetafile,
     .signature = IsPlaceableMetafile},
    {.name = "ICO", .extensions = kIconExtensions, .type = PictureType::kIcon, .signature = IsIcon},
};

} // namespace

std::span<const PictureFormat> PictureFormats() { return kFormats; }

const PictureFormat* FormatOfExtension(std::string_view extension)
{
    if (extension.empty())
        return nullptr;
    for (const PictureFormat& format : kFormats)
        for (std::string_view e : format.extensions)
            if (EqualsIgnoringCase(extension, e))
                return &format;
    return nullptr;
}

const PictureFormat* FormatOfPath(std::string_view path)
{
    std::string ext;
    _splitpath(path, nullptr, nullptr, nullptr, &ext);
    return FormatOfExtension(ext);
}

const PictureFormat* FormatNamed(std::string_view name)
{
    for (const PictureFormat& format : kFormats)
        if (format.name == name)
            return &format;
    return nullptr;
}

const PictureFormat* FormatOfSignature(std::span<const std::uint8_t> head)
{
    for (const PictureFormat& format : kFormats)
        if (format.signature && format.signature(head))
            return &format;
    return nullptr;
}

std::vector<std::uint8_t> ReadFileHead(std::string_view path, std::size_t most) { return ReadFilePrefix(path, most); }

const PictureFormat* FormatToRead(std::string_view path)
{
    const PictureFormat* named = FormatOfPath(path);
    const std::vector<std::uint8_t> head = ReadFileHead(path);
    if (named && named->signature && named->signature(head))
        return named;
    const PictureFormat* sniffed = FormatOfSignature(head);
    return sniffed ? sniffed : named;
}
