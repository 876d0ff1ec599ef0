// ReadPngFile: libpng decodes the rows, already turned into 8-bit grey, palette indices or
// blue-green-red by its transformations; rows with alpha are composed over white here.
#include <cstring>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/dib_access.h"
#include "codecs/png_codec.h"
#include "codecs/png_library.h"
#include "dib/alpha_over_white.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// Ancillary chunks (text, profiles) larger than this, once decompressed, are refused, so
// that a compressed text chunk cannot ask for unbounded memory.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;
constexpr int kGreyLevels = 256;

struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (count > in->bytes.size() - in->at)
        png_error(png, "the file ends early");
    std::memcpy(out, in->bytes.data() + in->at, count);
    in->at += count;
}

// The chunks the reader has no use for. libpng skips them unread instead of keeping them, so
// that compressed text chunks can never add up to unbounded memory. (The colour chunks are
// read: iCCP within the chunk bound.)
constexpr png_byte kIgnoredChunks[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";
constexpr int kIgnoredChunkCount = 13;

// A file gamma this near 1/2.2, with sRGB's primaries or none recorded, is what sRGB
// pictures record: they are shown as they stand.
bool NearlySrgb(double fileGamma, const Chromaticities* recorded)
{
    if (fileGamma < 0.44 || fileGamma > 0.46)
        return false;
    if (!recorded)
        return true;
    const Chromaticities& s = kSrgbChromaticities;
    const double pairs[][2] = {{recorded->whiteX, s.whiteX}, {recorded->whiteY, s.whiteY}, {recorded->redX, s.redX},
                               {recorded->redY, s.redY},     {recorded->greenX, s.greenX}, {recorded->greenY, s.greenY},
                               {recorded->blueX, s.blueX},   {recorded->blueY, s.blueY}};
    for (const auto& p : pairs)
        if (p[0] < p[1] - 0.01 || p[0] > p[1] + 0.01)
            return false;
    return true;
}

// The colour space the file records, as an ICC profile: its iCCP profile, or one built from
// gAMA (and for colour cHRM); none for an sRGB chunk, for no colour chunk at all, and for a
// gamma and primaries that are sRGB's.
std::vector<std::uint8_t> ColourProfileOf(png_structp png, png_infop info, bool grey)
{
    if (png_get_valid(png, info, PNG_INFO_sRGB))
        return {};
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0 &&
        length <= kMaxColourProfileBytes)
        return {profile, profile + length};
    double fileGamma = 0;
    if (!png_get_gAMA(png, info, &fileGamma) || fileGamma <= 0)
        return {};
    Chromaticities space = kSrgbChromaticities;
    const bool hasPrimaries = !grey && png_get_cHRM(png, info, &space.whiteX, &space.whiteY, &space.redX, &space.redY,
                                                    &space.greenX, &space.greenY, &space.blueX, &space.blueY);
    if (NearlySrgb(fileGamma, hasPrimaries ? &space : nullptr))
        return {};
    const TransferCurve curve = TransferCurve::Power(1.0 / fileGamma);
    return grey ? MakeGreyProfile(curve) : MakeRgbProfile(space, curve);
}

// Every chunk lies inside the file. libpng allocates a chunk's stated length before it
// reads the chunk, so a file that claims a chunk longer than itself is refused here.
bool ChunksFitTheFile(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = LoadU32BE(bytes.data() + at);
        if (length > bytes.size() - at - 12)
            return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + std::size_t{length};
    }
    return true;
}

// Owns libpng's read structures.
struct PngReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReadHandles(const PngReadHandles&) = delete;
    PngReadHandles& operator=(const PngReadHandles&) = delete;
    PngReadHandles()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLeaveOnError, PngIgnoreWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReadHandles()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// What libpng delivers per pixel after the transformations.
enum class RowKind {
    kIndex,     // palette index, straight into the DIB
    kGrey,      // grey level, straight into the DIB
    kGreyAlpha, // grey and alpha, composed into a grey level
    kBgr,       // blue, green, red, straight into the DIB
    kBgra,      // blue, green, red and alpha, composed into blue, green, red
};

std::uint8_t* DibRowFromTop(GlobalBlock& dib, std::size_t pixelOffset, std::size_t stride, std::size_t height,
                            std::size_t y)
{
    return dib.data() + pixelOffset + (height - 1 - y) * stride;
}

void ComposeRow(RowKind kind, const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    if (kind == RowKind::kGreyAlpha) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = ComposeOverWhite(in[2 * x], in[2 * x + 1]);
        return;
    }
    for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = ComposeOverWhite(in[0], in[3]);
        out[1] = ComposeOverWhite(in[1], in[3]);
        out[2] = ComposeOverWhite(in[2], in[3]);
    }
}

// The palette, its transparency composed over white, as the DIB's colour table.
void StorePalette(png_structp png, png_infop info, GlobalBlock& dib)
{
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    for (int i = 0; i < count && i < kGreyLevels; ++i) {
        const unsigned a = i < alphaCount ? alpha[i] : 255;
        StoreDibColor(dib.bytes(), static_cast<std::size_t>(i),
                      RGBQUAD{ComposeOverWhite(palette[i].blue, a), ComposeOverWhite(palette[i].green, a),
                              ComposeOverWhite(palette[i].red, a), 0});
    }
}

int PaletteSize(png_structp png, png_infop info)
{
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count) || count < 1 || count > kGreyLevels)
        png_error(png, "no usable palette");
    return count;
}

// The decoding proper. libpng leaves through longjmp on an error, so nothing here owns
// memory: the DIB, the row buffer and the colour profile belong to the caller, who drops them
// on failure.
bool Decode(png_structp png, png_infop info, MemoryInput& in, GlobalBlock& dib, GlobalBlock& rows,
            std::vector<std::uint8_t>& profile)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, &in, ReadFromMemory);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    RowKind kind = RowKind::kBgr;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        kind = RowKind::kIndex;
        png_set_packing(png);
    } else if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        kind = (colorType & PNG_COLOR_MASK_ALPHA) || transparentColour ? RowKind::kGreyAlpha : RowKind::kGrey;
        png_set_expand_gray_1_2_4_to_8(png);
    } else {
        kind = (colorType & PNG_COLOR_MASK_ALPHA) || transparentColour ? RowKind::kBgra : RowKind::kBgr;
        png_set_bgr(png);
    }
    profile = ColourProfileOf(png, info, (colorType & PNG_COLOR_MASK_COLOR) == 0);
    if (colorType != PNG_COLOR_TYPE_PALETTE && transparentColour)
        png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The DIB, refused above 1 GiB before anything of the picture's size is allocated.
    const int dibBits = kind == RowKind::kBgr || kind == RowKind::kBgra ? 24 : 8;
    const std::size_t stride = DibStride(width, static_cast<unsigned>(dibBits));
    if (std::uint64_t{stride} * height > GlobalBlock::kMaxSize)
        return false;
    const int colours = kind == RowKind::kIndex ? PaletteSize(png, info) : dibBits == 8 ? kGreyLevels : 0;
    const std::size_t slots = static_cast<std::size_t>(colours);
    dib = AllocateDib(MakeInfoHeader(static_cast<LONG>(width), static_cast<LONG>(height), static_cast<WORD>(dibBits),
                                     static_cast<DWORD>(stride * height), static_cast<DWORD>(colours)),
                      slots);
    if (!dib)
        return false;
    if (kind == RowKind::kIndex) {
        StorePalette(png, info, dib);
    } else if (dibBits == 8) {
        for (int i = 0; i < kGreyLevels; ++i) {
            const auto g = static_cast<BYTE>(i);
            StoreDibColor(dib.bytes(), static_cast<std::size_t>(i), RGBQUAD{g, g, g, 0});
        }
    }

    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const bool straight = kind == RowKind::kIndex || kind == RowKind::kGrey || kind == RowKind::kBgr;
    const std::size_t pixelOffset = kBitmapInfoHeaderSize + 4 * slots;
    if (straight && rowBytes > stride)
        return false;
    // Rows with alpha are read into a buffer first: one row, or all of them when the rows
    // come in interlace passes.
    if (!straight) {
        const std::uint64_t buffered = std::uint64_t{rowBytes} * (passes > 1 ? height : 1);
        if (buffered > GlobalBlock::kMaxSize)
            return false;
        rows = GlobalBlock::Allocate(static_cast<std::size_t>(buffered));
        if (!rows)
            return false;
    }
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* target = straight ? DibRowFromTop(dib, pixelOffset, stride, height, y)
                                            : rows.data() + (passes > 1 ? y * rowBytes : 0);
            png_read_row(png, target, nullptr);
            if (!straight && pass == passes - 1)
                ComposeRow(kind, target, DibRowFromTop(dib, pixelOffset, stride, height, y), width);
        }
    // Indices beyond a short palette show its first colour.
    if (kind == RowKind::kIndex && colours < kGreyLevels)
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* row = DibRowFromTop(dib, pixelOffset, stride, height, y);
            for (std::size_t x = 0; x < width; ++x)
                if (row[x] >= colours)
                    row[x] = 0;
        }
    return true;
}

} // namespace

GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !ChunksFitTheFile(bytes))
        return {};
    PngReadHandles handles;
    if (!handles.png || !handles.info)
        return {};
    MemoryInput in{bytes};
    GlobalBlock dib;
    GlobalBlock rows;
    std::vector<std::uint8_t> profile;
    if (!Decode(handles.png, handles.info, in, dib, rows, profile))
        return {};
    ConvertDibToSrgb(dib, profile);
    return dib;
}

GlobalBlock ReadPngFile(std::string_view path)
{
    const auto file = ReadWholeFile(path);
    if (!file)
        return {};
    return ReadPngFromBytes(*file);
}
