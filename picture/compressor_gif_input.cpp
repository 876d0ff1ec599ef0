// GIF input of the JPEG compressor: the first image of the file, decoded with the GIF
// picture class's LZW decoder, through its colour map into RGB.
#include "picture/compressor_input.h"
#include "picture/gif_decode.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_messages.h"

namespace {

// Overwrites the first count entries and leaves the others as they were. The caller must keep
// count within 256.
bool ReadColorMap(ByteReader& in, int count, std::array<std::array<std::uint8_t, 3>, 256>& map)
{
    for (int i = 0; i < count; ++i) {
        const auto rgb = in.view(3);
        if (!rgb)
            return false;
        map[static_cast<std::size_t>(i)] = {(*rgb)[0], (*rgb)[1], (*rgb)[2]};
    }
    return true;
}

} // namespace

// Walks the blocks up to the first image, decodes it into a temporary block of colour indices and
// then turns those into RGB samples.
bool ReadGifInput(ByteReader& in, CompressorImage& image, CompressorInputError& error)
{
    const auto signature = in.view(6);
    if (!signature)
        return Refuse(error, JERR_INPUT_EOF);
    // The three version characters that follow are not checked.
    if ((*signature)[0] != 'G' || (*signature)[1] != 'I' || (*signature)[2] != 'F')
        return Refuse(error, JERR_GIF_NOT);
    const auto screen = in.view(7);
    if (!screen)
        return Refuse(error, JERR_INPUT_EOF);
    std::array<std::array<std::uint8_t, 3>, 256> map{};
    const std::uint8_t screenFlags = (*screen)[4];
    if (screenFlags & 0x80) {
        // The low three bits give the map size, from 2 << 0 = 2 to 2 << 7 = 256 entries, so it
        // always fits map.
        if (!ReadColorMap(in, 2 << (screenFlags & 7), map))
            return Refuse(error, JERR_INPUT_EOF);
    }

    for (;;) {
        const auto introducer = in.u8();
        if (!introducer)
            return Refuse(error, JERR_INPUT_EOF);
        if (*introducer == ';')
            return Refuse(error, JERR_GIF_IMAGENOTFOUND);
        if (*introducer == '!') {
            // An extension is a label byte followed by sub-blocks. Its content is passed over,
            // whatever the label.
            if (!in.skip(1) || !SkipGifSubBlocks(in))
                return Refuse(error, JERR_INPUT_EOF);
            continue;
        }
        if (*introducer != ',')
            return Refuse(error, JWRN_GIF_CHAR, *introducer);
        break;
    }

    const auto descriptor = in.view(9);
    if (!descriptor)
        return Refuse(error, JERR_INPUT_EOF);
    // The first four bytes of the descriptor place the image on the screen. They are ignored, and
    // the output has the size of the image alone.
    const int width = LoadU16LE(descriptor->data() + 4);
    const int height = LoadU16LE(descriptor->data() + 6);
    const std::uint8_t flags = (*descriptor)[8];
    if (flags & 0x80) {
        // The image's own map is laid over the screen's map. If it is shorter, the screen's
        // entries remain behind it.
        if (!ReadColorMap(in, 2 << (flags & 7), map))
            return Refuse(error, JERR_INPUT_EOF);
    }
    if (width == 0 || height == 0)
        return Refuse(error, JERR_GIF_NOT);
    if (in.atEnd())
        return Refuse(error, JERR_INPUT_EOF);
    // The code size is only looked at, not consumed, because the decoder's data must begin with
    // this byte.
    const int codeSize = in.data()[in.position()];
    if (codeSize < 2 || codeSize > 8)
        return Refuse(error, JERR_GIF_CODESIZE, codeSize);

    // Width and height come straight from the file, so this test comes before any memory of that
    // size is taken.
    if (!LzwCanFill(in.remaining(), std::uint64_t(width) * std::uint64_t(height)))
        return Refuse(error, JWRN_GIF_NOMOREDATA);
    if (!AllocateSamples(image, width, height, 3))
        return Refuse(error, JERR_GIF_NOT);
    // Index rows are padded to 4 bytes, so a width of 5 takes 8. The decoder and the loop below
    // must use the same stride.
    const std::uint32_t stride = (static_cast<std::uint32_t>(width) + 3) & ~3u;
    GlobalBlock indices = GlobalBlock::Allocate(std::size_t{stride} * static_cast<std::size_t>(height));
    if (!indices)
        return Refuse(error, JERR_GIF_NOT);
    CGifDecode decoder(in.data().subspan(in.position()), indices.bytes(), width, height, stride, (flags & 0x40) != 0,
                       8);
    const int result = decoder.Decode();
    // Data that ends early refuses the whole file; no partly decoded picture is delivered.
    if (result == CGifDecode::kDataEnded)
        return Refuse(error, JWRN_GIF_NOMOREDATA);
    if (result != CGifDecode::kOk)
        return Refuse(error, JWRN_GIF_BADDATA);

    std::uint8_t* out = image.samples.data();
    for (int y = 0; y < height; ++y) {
        // The decoder leaves its rows bottom-up.
        const std::uint8_t* row = indices.data() + std::size_t{stride} * static_cast<std::size_t>(height - 1 - y);
        for (int x = 0; x < width; ++x) {
            const auto& c = map[row[x]];
            *out++ = c[0];
            *out++ = c[1];
            *out++ = c[2];
        }
    }
    return true;
}
