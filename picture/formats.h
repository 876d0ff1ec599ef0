// The picture formats the program knows, one row each: the extensions its files carry (with
// their dot, compared without regard to case), the picture type that the thumbnail cache
// reads it by, the first bytes its files begin with, its packed-DIB reader, its writer and
// export options dialog where it has them, and whether a worker thread can make its pictures.
// The thumbnail picture, the dispatcher's reader and writer choice, the export command and the
// JPEG picture all ask this table; a new format is one row in formats.cpp.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dib/row_reduction.h"
#include "platform/kernel/global_block.h"
#include "platform/kernel/win_types.h"

// How the thumbnail picture reads a file, from its extension.
enum class PictureType : std::int16_t {
    kGif = 1,
    kBmp = 2,
    kQlb = 3,
    kJpeg = 4,
    kByDispatcher = 5, // the packed-DIB readers: PCX, Photo CD, TIFF, PNG, WebP and the later ones
    kMetafile = 6,
    kIcon = 7,
    kOther = 8, // no reader: the program's document icon
};

struct ExportOptions;

// What a packed-DIB reader is told besides the path.
struct ReadRequest {
    std::int16_t photoCdResolution = 0; // the Photo CD resolution read (0 to 2)
    // The box a thumbnail is made for (a reader may deliver a smaller preview that still
    // covers it); 0, 0 for the full picture.
    std::int16_t thumbnailCx = 0;
    std::int16_t thumbnailCy = 0;
    // A thumbnail's reduction, for the readers that reduce rows as they decode them; null
    // for the whole picture.
    ReducedRead* reduce = nullptr;
};

// The packed DIB of the file (40-byte header, colour table, bottom-up rows), or an empty block.
using PackedDibReader = GlobalBlock (*)(std::string_view path, const ReadRequest& request);
// 1 written, 0 failed; the DIB is neither changed nor freed. The writer takes its format's
// part of options and records in it what it records (picture/export_options.h).
using PackedDibWriter = int (*)(std::string_view path, const GlobalBlock& packedDib, ExportOptions& options);
// Runs the export options dialog of a format; on OK its choice goes into the format's part of
// options. 0 when the user cancelled.
using OptionsDialog = int (*)(HINSTANCE instance, ExportOptions& options);
// The orientation the file records (1 to 8, dib/dib_orientation.h); 1 when it records none.
using OrientationReader = int (*)(std::string_view path);
// Whether the first bytes of a file (as many as the file has, up to kSignatureBytes) are this
// format's signature.
using SignatureTest = bool (*)(std::span<const std::uint8_t> head);

// How a picture of the format is written.
enum class Writer : std::uint8_t {
    kNone,           // not written
    kBmpImage,       // the picture's own BMP file image
    kJpegCompressor, // the JPEG compression front end
    kPackedDib,      // `write` with the picture's packed DIB
};

struct PictureFormat {
    std::string_view name;                        // "JPEG": for reports and for the rows' own checks
    std::span<const std::string_view> extensions; // ".JPG", ".JPEG"
    PictureType type;
    SignatureTest signature = nullptr; // null: no signature to tell its files by
    PackedDibReader read = nullptr;    // null: read as its type says (JPEG, icons, QLB, metafiles)
    Writer writer = Writer::kNone;
    PackedDibWriter write = nullptr; // for Writer::kPackedDib
    OptionsDialog options = nullptr; // null: exported without options
    // Where the format records the orientation of the picture; null where it records none
    // or its reader applies it itself.
    OrientationReader orientation = nullptr;
    bool onWorkerThread = false; // made without a window or a device context
};

// Every row, in the order signatures are tried.
std::span<const PictureFormat> PictureFormats();

// The row of an extension (".jpg", with its dot; any case), or null.
const PictureFormat* FormatOfExtension(std::string_view extension);
// The row of a path's extension, or null.
const PictureFormat* FormatOfPath(std::string_view path);
// The row named so ("BMP"), or null.
const PictureFormat* FormatNamed(std::string_view name);

// How many first bytes of a file the signatures look at at most.
inline constexpr std::size_t kSignatureBytes = 4096;
// The first row whose signature the bytes carry, or null.
const PictureFormat* FormatOfSignature(std::span<const std::uint8_t> head);

// The first bytes of a file, up to most; empty when it cannot be read.
std::vector<std::uint8_t> ReadFileHead(std::string_view path, std::size_t most = kSignatureBytes);

// The row whose reader reads a file: the row of its extension when the file carries that
// row's signature, else the row whose signature the file carries (a ".jpg" that is really a
// PNG file), else the row of its extension, whose reader then refuses what it is given. Null
// for an unknown extension and no known signature.
const PictureFormat* FormatToRead(std::string_view path);
