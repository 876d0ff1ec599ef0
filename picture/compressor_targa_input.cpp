// Targa input of the JPEG compressor: uncompressed and run-length encoded files,
// colour-mapped (8 bits), grey (8 bits) and true colour (15/16, 24 and 32 bits).
#include "picture/compressor_input.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_messages.h"

namespace {

constexpr std::size_t kHeaderSize = 18;
constexpr int kTypeMapped = 1;
constexpr int kTypeRgb = 2;
constexpr int kTypeGrey = 3;
// Added to one of the three types above, it marks the run-length form: 9, 10 and 11 are the packed
// forms of 1, 2 and 3.
constexpr int kRleFlag = 8;

// Delivers the pixels of the file one after the other, expanding run-length packets.
class PixelSource {
public:
    PixelSource(ByteReader& in, int pixelSize, bool rle) : in_(in), pixelSize_(pixelSize), rle_(rle) {}

    // Gives a view of one pixel's bytes, or nullopt when the file ends inside a packet or pixel.
    // Raw pixels are fetched one per call, while a run hands out the same view until it is used
    // up.
    std::optional<std::span<const std::uint8_t>> Next()
    {
        if (!rle_)
            return in_.view(static_cast<std::size_t>(pixelSize_));
        if (runLeft_ == 0 && rawLeft_ == 0) {
            const auto packet = in_.u8();
            if (!packet)
                return std::nullopt;
            // The low seven bits hold the count less one and the top bit selects a run: 0x83
            // repeats one pixel 4 times, 0x03 announces 4 separate pixels.
            const int count = (*packet & 0x7F) + 1;
            if (*packet & 0x80) {
                const auto value = in_.view(static_cast<std::size_t>(pixelSize_));
                if (!value)
                    return std::nullopt;
                // Only the span is kept, so the bytes it refers to must stay in place until the
                // run ends.
                run_ = *value;
                runLeft_ = count;
            } else {
                rawLeft_ = count;
            }
        }
        // A packet is read only when both counters are zero, so at most one is ever positive; past
        // this test rawLeft_ is at least 1.
        if (runLeft_ > 0) {
            --runLeft_;
            return run_;
        }
        --rawLeft_;
        return in_.view(static_cast<std::size_t>(pixelSize_));
    }

private:
    ByteReader& in_;
    int pixelSize_;
    bool rle_;
    std::span<const std::uint8_t> run_;
    int runLeft_ = 0;
    int rawLeft_ = 0;
};

// Scales 0..31 to 0..255 with rounding: 16 gives 4095 / 31 = 132, and 31 gives exactly 255.
std::uint8_t Expand5(int v) { return static_cast<std::uint8_t>((v * 255 + 15) / 31); }

} // namespace

bool ReadTargaInput(ByteReader& in, CompressorImage& image, CompressorInputError& error)
{
    const auto header = in.view(kHeaderSize);
    if (!header)
        return Refuse(error, in.size() == 0 ? JERR_INPUT_EMPTY : JERR_INPUT_EOF);
    const std::uint8_t* h = header->data();
    const int idLength = h[0];
    const int mapType = h[1];
    int type = h[2];
    const int mapStart = LoadU16LE(h + 3);
    const int mapLength = LoadU16LE(h + 5);
    const int mapEntryBits = h[7];
    const int width = LoadU16LE(h + 12);
    const int height = LoadU16LE(h + 14);
    const int pixelBits = h[16];
    const int pixelSize = pixelBits / 8;
    const int flags = h[17];
    // With this bit clear, the first row in the file is the bottom row of the picture.
    const bool bottomUp = (flags & 0x20) == 0;
    const int interlace = flags >> 6;

    if (mapType > 1 || pixelSize < 1 || pixelSize > 4 || (pixelBits & 7) != 0 || interlace != 0 || width == 0 ||
        height == 0)
        return Refuse(error, JERR_TGA_BADPARMS);
    // Type 10 becomes 2 here; a plain 8 is not above the flag, stays 8 and is refused by the
    // switch.
    const bool rle = type > kRleFlag;
    if (rle)
        type -= kRleFlag;
    int components = 3;
    switch (type) {
    case kTypeMapped:
        if (pixelSize != 1 || mapType != 1)
            return Refuse(error, JERR_TGA_BADPARMS);
        break;
    case kTypeRgb:
        if (pixelSize == 1)
            return Refuse(error, JERR_TGA_BADPARMS);
        break;
    case kTypeGrey:
        if (pixelSize != 1)
            return Refuse(error, JERR_TGA_BADPARMS);
        components = 1;
        break;
    default: return Refuse(error, JERR_TGA_BADPARMS);
    }

    if (!in.skip(static_cast<std::size_t>(idLength)))
        return Refuse(error, JERR_INPUT_EOF);
    // Zero-filled with 256 entries, so any index byte stays inside the table, and one beyond
    // mapLength gives black.
    std::array<std::array<std::uint8_t, 3>, 256> map{};
    // A map is read whatever the type is, since its bytes lie before the pixels and must be
    // consumed.
    if (mapType == 1) {
        if (mapLength > 256 || mapStart != 0 || mapEntryBits != 24)
            return Refuse(error, JERR_TGA_BADCMAP);
        for (int i = 0; i < mapLength; ++i) {
            const auto bgr = in.view(3);
            if (!bgr)
                return Refuse(error, JERR_INPUT_EOF);
            map[static_cast<std::size_t>(i)] = {(*bgr)[2], (*bgr)[1], (*bgr)[0]};
        }
    }

    // Before any memory is taken: raw pixels need their bytes, and a run-length packet of
    // 1 + pixel size bytes gives at most 128 pixels.
    const std::uint64_t pixels = std::uint64_t(width) * std::uint64_t(height);
    const std::uint64_t room = rle ? in.remaining() / std::uint64_t(1 + pixelSize) * 128
                                   : in.remaining() / std::uint64_t(pixelSize);
    // For packed files this is only an upper bound, as raw packets give fewer pixels per byte; the
    // loop therefore still checks each pixel.
    if (room < pixels)
        return Refuse(error, JERR_INPUT_EOF);
    if (!AllocateSamples(image, width, height, components))
        return Refuse(error, JERR_TGA_BADPARMS);
    // One source serves the whole picture, so a packet may run on from one row into the next.
    PixelSource source(in, pixelSize, rle);
    const std::size_t rowSamples = static_cast<std::size_t>(width) * static_cast<std::size_t>(components);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        // In a bottom-up file of 10 rows, file row 0 lands in row 9.
        const int y = bottomUp ? height - 1 - fileRow : fileRow;
        std::uint8_t* out = image.samples.data() + static_cast<std::size_t>(y) * rowSamples;
        for (int x = 0; x < width; ++x) {
            const auto pixel = source.Next();
            if (!pixel)
                return Refuse(error, JERR_INPUT_EOF);
            // Pixels of 3 or 4 bytes are stored blue, green, red; a fourth byte is ignored.
            const std::uint8_t* p = pixel->data();
            if (type == kTypeGrey) {
                *out++ = p[0];
            } else if (type == kTypeMapped) {
                const auto& c = map[p[0]];
                out = std::copy(c.begin(), c.end(), out);
            } else if (pixelSize == 2) {
                // Five bits per colour with red highest and the top bit unused: 0x7C00 gives 255,
                // 0, 0.
                const int v = LoadU16LE(p);
                *out++ = Expand5((v >> 10) & 31);
                *out++ = Expand5((v >> 5) & 31);
                *out++ = Expand5(v & 31);
            } else {
                *out++ = p[2];
                *out++ = p[1];
                *out++ = p[0];
            }
        }
    }
    return true;
}
