// WriteGifFile: one image, no extension blocks; GIF87a and GIF89a differ only in the signature.
#include <cstring>
#include <vector>

#include "codecs/codec_message.h"
#include "dib/color_reduction.h"
#include "dib/rle_expand.h"
#include "codecs/dib_access.h"
#include "codecs/gif_codec.h"
#include "codecs/gif_interlace.h"
#include "codecs/gif_lzw_encoder.h"
#include "platform/kernel/file_io.h"

namespace {

// Writes 2^depth entries of three bytes, red first, however few colours the DIB has: at 4 bits
// that is 16 entries, 48 bytes. A reader works out the table's length from the size field, depth -
// 1, so a shorter table would make it take image data for colours.
void AppendColourTable(std::vector<std::uint8_t>& file, std::span<const std::uint8_t> dib, const DibLayout& layout,
                       unsigned depth)
{
    for (std::size_t i = 0; i < (std::size_t{1} << depth); ++i) {
        const RGBQUAD q = DibColorOrBlack(dib, layout, i); // entries the DIB does not have are black
        file.push_back(q.rgbRed);
        file.push_back(q.rgbGreen);
        file.push_back(q.rgbBlue);
    }
}

// Low byte first. Higher bits are dropped, so WriteGifFile refuses sizes above 0xFFFF before it
// calls this.
void AppendU16(std::vector<std::uint8_t>& file, std::uint32_t v)
{
    file.push_back(static_cast<std::uint8_t>(v));
    file.push_back(static_cast<std::uint8_t>(v >> 8));
}

// One colour index per byte, rows from the top, in the stream's row order.
std::vector<std::uint8_t> UnpackIndices(std::span<const std::uint8_t> dib, const DibLayout& layout, bool interlaced)
{
    const std::size_t width = layout.width;
    const auto height = static_cast<std::uint32_t>(layout.height);
    const unsigned depth = layout.header.biBitCount;
    std::vector<std::uint8_t> pixels(width * height);
    const std::vector<std::uint32_t> map = interlaced ? GifInterlaceMap(height) : std::vector<std::uint32_t>{};
    // The map gives each picture row its place in the stream. With 10 interlaced rows the stream
    // holds rows 0, 8, 4, 2, 6, 1 and so on, so row 4 lands at place 2.
    for (std::uint32_t r = 0; r < height; ++r) {
        const std::uint8_t* in = DibRowFromTop(dib, layout, r);
        std::uint8_t* out = pixels.data() + (interlaced ? map[r] : r) * width;
        if (depth == 8) {
            std::memcpy(out, in, width);
        } else if (depth == 4) {
            for (std::size_t x = 0; x < width; ++x)
                out[x] = (x & 1) ? (in[x / 2] & 0x0F) : (in[x / 2] >> 4);
        } else {
            // The leftmost pixel is the top bit: x = 10 is read from byte 1, shifted right by 5.
            for (std::size_t x = 0; x < width; ++x)
                out[x] = (in[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return pixels;
}

} // namespace

int WriteGifFile(std::string_view path, const GlobalBlock& packedDib, const GifExportSettings& options)
{
    if (!packedDib) {
        CodecMessage("Keine DIB vorhanden!");
        return 0;
    }
    // Writing an empty file first reports an unusable path before any conversion or coding is
    // done.
    if (!WriteWholeFile(path, {})) {
        CodecMessage("can't create GIF-File!");
        return 0;
    }
    std::vector<std::uint8_t> file;
    if (options.version == 87 || options.version == 89) {
        const char* signature = options.version == 87 ? "GIF87a" : "GIF89a";
        file.assign(signature, signature + 6);
    } else {
        CodecMessage("Unknown GIF-format!");
        return 0;
    }

    // Compressed and 24-bit pictures are written from a converted copy.
    const GlobalBlock* source = &packedDib;
    // These own the converted copies; source and the span taken from it point into them, so they
    // must live until the pixels are coded.
    GlobalBlock uncompressed;
    GlobalBlock reduced;
    if (DibIsCompressed(*source)) {
        uncompressed = ExpandRleDib(*source);
        source = &uncompressed;
    }
    if (DibBitCount(*source) == 24) {
        reduced = ReduceColors(*source, options.grayscale != 0);
        source = &reduced;
    }
    const std::span<const std::uint8_t> bytes = source->bytes();
    const auto dib = MeasureDib(bytes);
    // UnpackIndices takes every depth other than 8 and 4 as 1 bit, so other depths must stop here.
    if (!dib || (dib->header.biBitCount != 1 && dib->header.biBitCount != 4 && dib->header.biBitCount != 8) ||
        dib->width > 0xFFFF || dib->height > 0xFFFF) {
        // A picture that could not be converted, or one that a GIF cannot hold.
        CodecMessage("Error!");
        return 0;
    }
    const unsigned depth = dib->header.biBitCount;
    const bool global = options.globalColourTable != 0;

    AppendU16(file, static_cast<std::uint32_t>(dib->width));
    AppendU16(file, static_cast<std::uint32_t>(dib->height));
    // The size bits are filled in even without a global table, because GifReader takes its bitmap
    // depth from them and refuses a larger local table. A global 8-bit table gives 0xF7, a 4-bit
    // picture without one 0x33.
    file.push_back(static_cast<std::uint8_t>((global ? 0x80 : 0) + (depth - 1) * 16 + (depth - 1)));
    file.push_back(0); // background colour index
    file.push_back(0); // pixel aspect ratio
    if (global)
        AppendColourTable(file, bytes, *dib, depth);

    file.push_back(0x2C);
    AppendU16(file, 0);
    AppendU16(file, 0);
    AppendU16(file, static_cast<std::uint32_t>(dib->width));
    AppendU16(file, static_cast<std::uint32_t>(dib->height));
    // The table flag is the opposite of the screen's, so exactly one colour table is written.
    file.push_back(static_cast<std::uint8_t>((global ? 0 : 0x80) + (options.interlaced ? 0x40 : 0) + (depth - 1)));
    if (!global)
        AppendColourTable(file, bytes, *dib, depth);

    // GIF allows no code size below 2, so 1-bit pictures use 2: the clear code is 4 and pixel
    // codes 2 and 3 never occur.
    const unsigned minCodeSize = depth == 1 ? 2 : depth;
    file.push_back(static_cast<std::uint8_t>(minCodeSize));
    const std::vector<std::uint8_t> pixels = UnpackIndices(bytes, *dib, options.interlaced != 0);
    EncodeGifImageData(minCodeSize, pixels, file);

    file.push_back(0x3B);
    return WriteWholeFile(path, file) ? 1 : 0;
}
