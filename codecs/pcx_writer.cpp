// WritePcxFile: version-5 PCX whose scan lines are built one at a time and streamed to the
// file, run-length coded line by line or written raw.
#include <algorithm>
#include <array>
#include <cstring>

#include "codecs/codec_message.h"
#include "codecs/dib_access.h"
#include "codecs/pcx_codec.h"
#include "codecs/pcx_format.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// Run-length codes one scan line into out (room for twice its bytes): runs of at most 63
// equal bytes; a single byte below 0xC0 stands for itself, any other run is a count byte and
// the value. The length of the code.
std::size_t EncodeRuns(std::span<const std::uint8_t> line, std::uint8_t* out)
{
    std::uint8_t* const start = out;
    std::size_t i = 0;
    while (i < line.size()) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == value && run < kPcxMaxRun)
            ++run;
        if (run == 1 && value < kPcxCountMark) {
            *out++ = value;
        } else {
            *out++ = static_cast<std::uint8_t>(kPcxCountMark | run);
            *out++ = value;
        }
        i += run;
    }
    return static_cast<std::size_t>(out - start);
}

// Puts the plane lines of row y into line (planes x bytesPerLine bytes). A 4-bit row ORs its
// bits into a line that must be zero; the other depths overwrite theirs but the fill bytes.
void BuildScanLine(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t y, std::size_t bytesPerLine,
                   std::uint8_t* line)
{
    const std::uint8_t* in = DibRowFromTop(dib, layout, y);
    switch (layout.header.biBitCount) {
    case 1:
    case 8: std::memcpy(line, in, bytesPerLine); break;
    case 4:
        for (std::size_t x = 0; x < layout.width; ++x) {
            const unsigned nibble = (x % 2) ? in[x / 2] & 0x0F : in[x / 2] >> 4;
            for (unsigned p = 0; p < 4; ++p)
                if (nibble & (1u << p))
                    line[p * bytesPerLine + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        break;
    default: {
        std::uint8_t* red = line;
        std::uint8_t* green = line + bytesPerLine;
        std::uint8_t* blue = line + 2 * bytesPerLine;
        for (std::size_t x = 0; x < layout.width; ++x, in += 3) {
            red[x] = in[2];
            green[x] = in[1];
            blue[x] = in[0];
        }
        break;
    }
    }
}

// The scan lines of the picture, rows from the top, a whole multiple of 8 of them (the rows
// below the picture are zero), run-length coded line by line or raw, handed to the file one
// after the other. false when memory for a line is short (after the message).
bool WriteScanLines(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t bytesPerLine,
                    unsigned planes, bool rle, BufferedFileWriter& file)
{
    const std::size_t lineSize = bytesPerLine * planes;
    const std::size_t rows = (layout.height + 7) / 8 * 8;
    GlobalBlock line = GlobalBlock::Allocate(lineSize);
    GlobalBlock code = rle ? GlobalBlock::Allocate(2 * lineSize) : GlobalBlock{};
    if (!line || (rle && !code)) {
        CodecMessage(layout.header.biBitCount == 24 ? "Out of memory" : "Out of memory!");
        return false;
    }
    std::uint8_t* scan = line.data();
    std::uint8_t* coded = code.data();
    for (std::size_t y = 0; y < rows; ++y) {
        // Only a 4-bit row gathers its bits into the line; the other depths overwrite it,
        // and their fill bytes at the plane lines' ends stay zero.
        if (layout.header.biBitCount == 4 || y == layout.height)
            std::memset(scan, 0, lineSize);
        if (y < layout.height)
            BuildScanLine(dib, layout, y, bytesPerLine, scan);
        if (rle)
            file.Put({coded, EncodeRuns({scan, lineSize}, coded)});
        else
            file.Put({scan, lineSize});
    }
    return true;
}

} // namespace

int WritePcxFile(std::string_view path, const GlobalBlock& packedDib, PcxExportSettings& options)
{
    if (!packedDib) {
        CodecMessage("no DIB available!");
        return 0;
    }
    options.depth = DibBitCount(packedDib);
    BufferedFileWriter file(path);
    if (!file.IsOpen()) {
        CodecMessage("can't create PCX-File!");
        return 0;
    }
    const auto info = LoadInfoHeader(packedDib.bytes());
    if (!info || info->biSize != kBitmapInfoHeaderSize) {
        CodecMessage("No support of OS/2-Bitmap!");
        return 0;
    }
    GlobalBlock uncompressed;
    const GlobalBlock* source = UncompressedSource(packedDib, uncompressed);
    if (!source)
        return 0;
    const std::span<const std::uint8_t> dib = source->bytes();
    const unsigned depth = DibBitCount(*source);
    const auto layout = MeasureDib(dib);
    if ((depth != 1 && depth != 4 && depth != 8 && depth != 24) || !layout || layout->width > 0xFFFF ||
        layout->height > 0xFFFF) {
        // Other depths, and pictures whose rows lie outside their block or that a PCX header
        // cannot describe.
        CodecMessage("Unknown color-format in DIB!");
        return 0;
    }

    const unsigned planes = depth == 4 ? 4 : depth == 24 ? 3 : 1;
    // Lines are padded to an even length, except the widest ones: 65536 does not fit the
    // header's 16-bit field.
    const std::size_t bytesPerLine = depth <= 4 ? (layout->width + 15) / 16 * 2
                                                : std::min<std::size_t>((layout->width + 1) / 2 * 2, 0xFFFF);
    std::array<std::uint8_t, kPcxHeaderSize> header{};
    std::uint8_t* h = header.data();
    h[pcx::kManufacturer] = kPcxManufacturer;
    h[pcx::kVersion] = static_cast<std::uint8_t>(options.version);
    h[pcx::kEncoding] = options.rle ? 1 : 0;
    h[pcx::kBitsPerPixel] = depth <= 4 ? 1 : 8;
    StoreU16LE(h + pcx::kXMax, static_cast<std::uint16_t>(layout->width - 1));
    StoreU16LE(h + pcx::kYMax, static_cast<std::uint16_t>(layout->height - 1));
    StoreU16LE(h + pcx::kHorizontalDpi, 640);
    StoreU16LE(h + pcx::kVerticalDpi, 480);
    if (depth < 8) {
        const std::size_t entries = std::min<std::size_t>(layout->colorCount, std::size_t{1} << depth);
        for (std::size_t i = 0; i < entries; ++i) {
            const RGBQUAD q = LoadDibColor(dib, i);
            h[pcx::kColourMap + 3 * i] = q.rgbRed;
            h[pcx::kColourMap + 3 * i + 1] = q.rgbGreen;
            h[pcx::kColourMap + 3 * i + 2] = q.rgbBlue;
        }
    }
    h[pcx::kPlanes] = static_cast<std::uint8_t>(planes);
    StoreU16LE(h + pcx::kBytesPerLine, static_cast<std::uint16_t>(bytesPerLine));
    StoreU16LE(h + pcx::kPaletteInfo, 1);
    file.Put(header);

    if (!WriteScanLines(dib, *layout, bytesPerLine, planes, options.rle != 0, file))
        return 0;
    if (depth == 8) {
        std::array<std::uint8_t, kPcxPaletteTail> tail{};
        tail[0] = kPcxPaletteId;
        for (std::size_t i = 0; i < 256; ++i) {
            const RGBQUAD q = DibColorOrBlack(dib, *layout, i);
            tail[1 + 3 * i] = q.rgbRed;
            tail[2 + 3 * i] = q.rgbGreen;
            tail[3 + 3 * i] = q.rgbBlue;
        }
        file.Put(tail);
    }
    if (!file.Close()) {
        CodecMessage("Error saving PCX-data!");
        return 0;
    }
    return 1;
}
