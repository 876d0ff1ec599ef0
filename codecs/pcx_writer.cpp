// WritePcxFile: version-5 PCX with the scan lines built whole in memory, run-length coded
// line by line or written raw.
#include <algorithm>
#include <cstring>
#include <vector>

#include "codecs/codec_message.h"
#include "codecs/dib_access.h"
#include "codecs/pcx_codec.h"
#include "codecs/pcx_format.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// Run-length codes one scan line: runs of at most 63 equal bytes; a single byte below 0xC0
// stands for itself, any other run is a count byte and the value.
void EncodeRuns(std::span<const std::uint8_t> line, std::vector<std::uint8_t>& out)
{
    std::size_t i = 0;
    while (i < line.size()) {
        const std::uint8_t value = line[i];
        std::size_t run = 1;
        while (i + run < line.size() && line[i + run] == value && run < kPcxMaxRun)
            ++run;
        if (run == 1 && value < kPcxCountMark) {
            out.push_back(value);
        } else {
            out.push_back(static_cast<std::uint8_t>(kPcxCountMark | run));
            out.push_back(value);
        }
        i += run;
    }
}

// The scan lines of the picture, rows from the top, in a block of whole multiples of 8 rows
// (the rows below the picture stay zero). Empty when memory is short.
GlobalBlock BuildScanLines(std::span<const std::uint8_t> dib, const DibLayout& layout, std::size_t bytesPerLine,
                           unsigned planes)
{
    const std::size_t lineSize = bytesPerLine * planes;
    const std::size_t rows = (layout.height + 7) / 8 * 8;
    GlobalBlock lines = GlobalBlock::Allocate(lineSize * rows);
    if (!lines)
        return lines;
    const unsigned depth = layout.header.biBitCount;
    for (std::size_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* in = DibRowFromTop(dib, layout, y);
        std::uint8_t* out = lines.data() + y * lineSize;
        switch (depth) {
        case 1:
        case 8: std::memcpy(out, in, bytesPerLine); break;
        case 4:
            for (std::size_t x = 0; x < layout.width; ++x) {
                const unsigned nibble = (x % 2) ? in[x / 2] & 0x0F : in[x / 2] >> 4;
                for (unsigned p = 0; p < 4; ++p)
                    if (nibble & (1u << p))
                        out[p * bytesPerLine + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
            break;
        default:
            for (std::size_t x = 0; x < layout.width; ++x) {
                out[x] = in[3 * x + 2];
                out[bytesPerLine + x] = in[3 * x + 1];
                out[2 * bytesPerLine + x] = in[3 * x];
            }
            break;
        }
    }
    return lines;
}

} // namespace

int WritePcxFile(std::string_view path, const GlobalBlock& packedDib, PcxExportSettings& options)
{
    if (!packedDib) {
        CodecMessage("no DIB available!");
        return 0;
    }
    options.depth = DibBitCount(packedDib);
    if (!WriteWholeFile(path, {})) {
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
    std::vector<std::uint8_t> file(kPcxHeaderSize, 0);
    std::uint8_t* h = file.data();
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

    const GlobalBlock lines = BuildScanLines(dib, *layout, bytesPerLine, planes);
    if (!lines) {
        CodecMessage(depth == 24 ? "Out of memory" : "Out of memory!");
        return 0;
    }
    if (options.rle) {
        const std::size_t lineSize = bytesPerLine * planes;
        file.reserve(file.size() + 2 * lines.size());
        for (std::size_t at = 0; at < lines.size(); at += lineSize)
            EncodeRuns(lines.bytes().subspan(at, lineSize), file);
    } else {
        file.insert(file.end(), lines.bytes().begin(), lines.bytes().end());
    }
    if (depth == 8) {
        file.push_back(kPcxPaletteId);
        for (std::size_t i = 0; i < 256; ++i) {
            const RGBQUAD q = DibColorOrBlack(dib, *layout, i);
            file.insert(file.end(), {q.rgbRed, q.rgbGreen, q.rgbBlue});
        }
    }
    if (!WriteWholeFile(path, file)) {
        CodecMessage("Error saving PCX-data!");
        return 0;
    }
    return 1;
}
