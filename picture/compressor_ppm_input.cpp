// PPM/PGM input of the JPEG compressor: binary (P5, P6) and ASCII (P2, P3) files with a
// maximum sample value up to 255, scaled to the full 8-bit range.
#include <cctype>

#include "picture/compressor_input.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_messages.h"

namespace {

// Reads an unsigned decimal number, skipping white space and '#' comments before it; the
// character after the number is consumed. 0 = read, otherwise the message code.
int ReadNumber(ByteReader& in, unsigned& value)
{
    std::optional<std::uint8_t> ch;
    for (;;) {
        ch = in.u8();
        if (!ch)
            return JERR_INPUT_EOF;
        if (*ch == '#') {
            do {
                ch = in.u8();
                if (!ch)
                    return JERR_INPUT_EOF;
            } while (*ch != '\n' && *ch != '\r');
            continue;
        }
        if (!std::isspace(*ch))
            break;
    }
    if (!std::isdigit(*ch))
        return JERR_PPM_NONNUMERIC;
    value = 0;
    while (ch && std::isdigit(*ch)) {
        if (value > 100000000)
            return JERR_PPM_OUTOFRANGE;
        value = value * 10 + static_cast<unsigned>(*ch - '0');
        ch = in.u8();
    }
    return 0;
}

} // namespace

bool ReadPpmInput(ByteReader& in, CompressorImage& image, CompressorInputError& error)
{
    const auto p = in.u8();
    const auto kind = in.u8();
    if (!p || !kind)
        return Refuse(error, JERR_INPUT_EOF);
    if (*p != 'P' || (*kind != '2' && *kind != '3' && *kind != '5' && *kind != '6'))
        return Refuse(error, JERR_PPM_NOT);
    unsigned width = 0;
    unsigned height = 0;
    unsigned maxval = 0;
    for (unsigned* field : {&width, &height, &maxval}) {
        if (const int code = ReadNumber(in, *field))
            return Refuse(error, code);
    }
    if (width == 0 || height == 0 || maxval == 0 || maxval > 255 || width > 65535 || height > 65535)
        return Refuse(error, JERR_PPM_NOT);

    const int components = (*kind == '3' || *kind == '6') ? 3 : 1;
    // Every sample takes at least one byte of the file.
    if (in.remaining() < std::uint64_t{width} * height * static_cast<unsigned>(components))
        return Refuse(error, JERR_INPUT_EOF);
    if (!AllocateSamples(image, static_cast<int>(width), static_cast<int>(height), components))
        return Refuse(error, JERR_PPM_NOT);
    std::array<std::uint8_t, 256> rescale{};
    for (unsigned v = 0; v <= maxval; ++v)
        rescale[v] = static_cast<std::uint8_t>((v * 255 + maxval / 2) / maxval);

    const bool ascii = *kind == '2' || *kind == '3';
    for (std::uint8_t& sample : image.samples) {
        unsigned v = 0;
        if (ascii) {
            if (const int code = ReadNumber(in, v))
                return Refuse(error, code);
        } else {
            const auto byte = in.u8();
            if (!byte)
                return Refuse(error, JERR_INPUT_EOF);
            v = *byte;
        }
        if (v > maxval)
            return Refuse(error, JERR_PPM_OUTOFRANGE);
        sample = rescale[v];
    }
    return true;
}
