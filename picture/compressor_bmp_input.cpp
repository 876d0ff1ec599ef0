// BMP input of the JPEG compressor: uncompressed 8-bit (colour-mapped) and 24-bit files,
// with Windows (40- and 64-byte) or OS/2 (12-byte) headers.
#include "picture/compressor_input.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_messages.h"

// Reads header, colour map and rows in file order; image is first changed by AllocateSamples,
// after the header checks have passed. Every refusal goes through Refuse, which records the code
// and supplies the false result.
bool ReadBmpInput(ByteReader& in, CompressorImage& image, CompressorInputError& error)
{
    const auto b = in.u8();
    const auto m = in.u8();
    if (!b || !m)
        return Refuse(error, JERR_INPUT_EOF);
    if (*b != 'B' || *m != 'M')
        return Refuse(error, JERR_BMP_NOT);
    // Passes over bfSize and the two reserved words, so a wrong file size in the header does no
    // harm.
    if (!in.skip(8))
        return Refuse(error, JERR_INPUT_EOF);
    const auto offBits = in.u32le();
    const auto headerSize = in.u32le();
    if (!offBits || !headerSize)
        return Refuse(error, JERR_INPUT_EOF);

    std::int64_t width = 0;
    std::int64_t height = 0;
    int bitCount = 0;
    int mapEntrySize = 0;
    std::uint32_t colorsUsed = 0;
    // The 12-byte header has unsigned 16-bit sizes, no compression field and no colour count;
    // colorsUsed stays 0 and is taken as 256 below.
    if (*headerSize == 12) {
        const auto w = in.u16le();
        const auto h = in.u16le();
        const auto planes = in.u16le();
        const auto bits = in.u16le();
        if (!w || !h || !planes || !bits)
            return Refuse(error, JERR_INPUT_EOF);
        width = *w;
        height = *h;
        bitCount = *bits;
        if (*planes != 1)
            return Refuse(error, JERR_BMP_BADPLANES);
        if (bitCount == 8)
            mapEntrySize = 3;
        else if (bitCount != 24)
            return Refuse(error, JERR_BMP_BADDEPTH);
    } else if (*headerSize == 40 || *headerSize == 64) {
        const auto w = in.i32le();
        const auto h = in.i32le();
        const auto planes = in.u16le();
        const auto bits = in.u16le();
        const auto compression = in.u32le();
        const bool skipped = in.skip(12);
        const auto used = in.u32le();
        // 36 header bytes have been read by now, counting the size field itself, so 4 remain of a
        // 40-byte header and 28 of a 64-byte one. Skipping them puts the reader at the colour map.
        if (!w || !h || !planes || !bits || !compression || !skipped || !used || !in.skip(*headerSize - 36))
            return Refuse(error, JERR_INPUT_EOF);
        width = *w;
        height = *h;
        bitCount = *bits;
        colorsUsed = *used;
        if (*planes != 1)
            return Refuse(error, JERR_BMP_BADPLANES);
        if (bitCount == 8)
            mapEntrySize = 4;
        else if (bitCount != 24)
            return Refuse(error, JERR_BMP_BADDEPTH);
        if (*compression != 0)
            return Refuse(error, JERR_BMP_COMPRESSED);
    } else {
        return Refuse(error, JERR_BMP_BADHEADER);
    }
    // A negative height, which marks a top-down BMP, is refused here as well, so the row loop can
    // rely on bottom-up order.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return Refuse(error, JERR_BMP_EMPTY);

    // The colour map: BGR(x) entries; indices beyond it are black.
    std::array<std::array<std::uint8_t, 3>, 256> map{};
    std::size_t mapBytes = 0;
    if (mapEntrySize > 0) {
        // Zero stands for the full table of an 8-bit picture. The limit that follows keeps the
        // loop inside map's 256 entries.
        if (colorsUsed == 0)
            colorsUsed = 256;
        if (colorsUsed > 256)
            return Refuse(error, JERR_BMP_BADCMAP);
        for (std::uint32_t i = 0; i < colorsUsed; ++i) {
            const auto entry = in.view(static_cast<std::size_t>(mapEntrySize));
            if (!entry)
                return Refuse(error, JERR_INPUT_EOF);
            // File entries run blue, green, red, with a fourth byte in the longer headers that is
            // dropped; map holds red first, the order of the samples.
            map[i] = {(*entry)[2], (*entry)[1], (*entry)[0]};
        }
        mapBytes = std::size_t{colorsUsed} * static_cast<std::size_t>(mapEntrySize);
    }
    // The rows may start later than the headers and map end, but not inside them. With a 40-byte
    // header and 256 four-byte entries, offBits must be at least 14 + 40 + 1024 = 1078.
    const std::uint64_t consumed = 14 + std::uint64_t{*headerSize} + mapBytes;
    if (*offBits < consumed)
        return Refuse(error, JERR_BMP_BADHEADER);
    if (!in.seek(*offBits))
        return Refuse(error, JERR_INPUT_EOF);

    const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bitCount / 8);
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits take 15 bytes and a stride
    // of 16.
    const std::size_t stride = (rowBytes + 3) & ~std::size_t{3};
    // A file too short for its rows ends here, before any memory is taken for them.
    if (in.remaining() < stride * static_cast<std::size_t>(height - 1) + rowBytes)
        return Refuse(error, JERR_INPUT_EOF);
    if (!AllocateSamples(image, static_cast<int>(width), static_cast<int>(height), 3))
        return Refuse(error, JERR_BMP_EMPTY);
    // The file's first row is the bottom one, so y runs downwards to leave the samples with the
    // top row first.
    for (std::int64_t y = height - 1; y >= 0; --y) {
        // The view leaves out the padding, which the 8-bit loop would otherwise turn into extra
        // pixels and write past the row's end.
        const auto row = in.view(rowBytes);
        if (!row)
            return Refuse(error, JERR_INPUT_EOF);
        // The padding of the last row may be missing from a file that is otherwise complete.
        in.skip(std::min(stride - rowBytes, in.remaining()));
        std::uint8_t* out = image.samples.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
        if (bitCount == 8) {
            for (std::uint8_t index : *row) {
                const auto& c = map[index];
                *out++ = c[0];
                *out++ = c[1];
                *out++ = c[2];
            }
        } else {
            // The row was checked whole above: plain pointers from here.
            const std::uint8_t* bgr = row->data();
            for (std::size_t x = 0; x < rowBytes; x += 3, out += 3) {
                out[0] = bgr[x + 2];
                out[1] = bgr[x + 1];
                out[2] = bgr[x];
            }
        }
    }
    return true;
}
