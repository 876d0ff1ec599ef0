// WritePngFile: the rows of the DIB, top row first, through libpng into memory, then the
// whole file written at once. Palette pictures keep their depth; a 24-bit picture of at most
// 256 colours gets a palette of its colours; other pictures are stored as RGB.
#include <algorithm>
#include <new>
#include <unordered_map>
#include <vector>

#include "codecs/dib_access.h"
#include "codecs/png_codec.h"
#include "codecs/png_library.h"
#include "dib/rle_expand.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr std::size_t kMaxPaletteColours = 256;

void AppendToMemory(png_structp png, png_bytep data, png_size_t count)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    try {
        out->insert(out->end(), data, data + count);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void FlushNothing(png_structp) {}

struct PngWriteHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngWriteHandles(const PngWriteHandles&) = delete;
    PngWriteHandles& operator=(const PngWriteHandles&) = delete;
    PngWriteHandles()
    {
        png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLeaveOnError, PngIgnoreWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngWriteHandles()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }
};

// What is written: the PNG palette (empty for RGB), its bit depth, and for a 24-bit picture
// of few colours the index of each colour (0xRRGGBB).
struct PngPlan {
    std::vector<png_color> palette;
    int bitDepth = 8;
    std::unordered_map<std::uint32_t, std::uint8_t> indexOf;
};

std::uint32_t RgbAt(const std::uint8_t* row, std::size_t x)
{
    return static_cast<std::uint32_t>(row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x]);
}

// The palette of a 24-bit picture with at most 256 colours, in the order they first appear;
// false when it has more.
bool CollectColours(std::span<const std::uint8_t> dib, const DibLayout& layout, PngPlan& plan)
{
    for (std::size_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = DibRowFromTop(dib, layout, y);
        for (std::size_t x = 0; x < layout.width; ++x) {
            const std::uint32_t c = RgbAt(row, x);
            if (plan.indexOf.count(c))
                continue;
            if (plan.indexOf.size() == kMaxPaletteColours)
                return false;
            plan.indexOf.emplace(c, static_cast<std::uint8_t>(plan.indexOf.size()));
            plan.palette.push_back(
                png_color{static_cast<png_byte>(c >> 16), static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
        }
    }
    return true;
}

// The colour table of a palette DIB, long enough for every index the rows use.
void TablePalette(std::span<const std::uint8_t> dib, const DibLayout& layout, PngPlan& plan)
{
    const unsigned bits = layout.header.biBitCount;
    std::size_t used = std::min<std::size_t>(layout.colorCount, std::size_t{1} << bits);
    for (std::size_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* row = DibRowFromTop(dib, layout, y);
        for (std::size_t x = 0; x < layout.width; ++x) {
            const unsigned shift = 8 - bits - static_cast<unsigned>((x * bits) % 8);
            const std::size_t index = (row[x * bits / 8] >> shift) & ((1u << bits) - 1);
            used = std::max(used, index + 1);
        }
    }
    for (std::size_t i = 0; i < used; ++i) {
        const RGBQUAD q = DibColorOrBlack(dib, layout, i);
        plan.palette.push_back(png_color{q.rgbRed, q.rgbGreen, q.rgbBlue});
    }
    plan.bitDepth = static_cast<int>(bits);
}

// The encoding proper; libpng leaves through longjmp on an error, so nothing here owns
// memory (the row buffer and the output belong to the caller).
bool Encode(png_structp png, png_infop info, std::span<const std::uint8_t> dib, const DibLayout& layout,
            const PngPlan& plan, std::span<png_text> texts, std::vector<std::uint8_t>& row,
            std::vector<std::uint8_t>& out)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, &out, AppendToMemory, FlushNothing);
    const bool palette = !plan.palette.empty();
    png_set_IHDR(png, info, static_cast<png_uint_32>(layout.width), static_cast<png_uint_32>(layout.height),
                 plan.bitDepth, palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (palette)
        png_set_PLTE(png, info, plan.palette.data(), static_cast<int>(plan.palette.size()));
    // The resolution in pixels per metre, as the DIB holds it.
    if (layout.header.biXPelsPerMeter > 0 && layout.header.biYPelsPerMeter > 0)
        png_set_pHYs(png, info, static_cast<png_uint_32>(layout.header.biXPelsPerMeter),
                     static_cast<png_uint_32>(layout.header.biYPelsPerMeter), PNG_RESOLUTION_METER);
    if (!texts.empty())
        png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
    png_write_info(png, info);
    const bool mapped = !plan.indexOf.empty();
    if (!palette)
        png_set_bgr(png);
    for (std::size_t y = 0; y < layout.height; ++y) {
        const std::uint8_t* source = DibRowFromTop(dib, layout, y);
        if (mapped) {
            for (std::size_t x = 0; x < layout.width; ++x)
                row[x] = plan.indexOf.find(RgbAt(source, x))->second;
            source = row.data();
        }
        png_write_row(png, source);
    }
    png_write_end(png, nullptr);
    return true;
}

} // namespace

std::vector<std::uint8_t> EncodePng(const GlobalBlock& packedDib, std::span<const PngText> texts, PngEffort effort)
{
    std::vector<png_text> chunks;
    for (const auto& [key, value] : texts) {
        if (key.empty() || key.size() > 79)
            return {};
        png_text chunk{};
        chunk.compression = PNG_TEXT_COMPRESSION_NONE;
        chunk.key = const_cast<char*>(key.c_str());
        chunk.text = const_cast<char*>(value.c_str());
        chunk.text_length = value.size();
        chunks.push_back(chunk);
    }
    GlobalBlock expanded;
    if (DibIsCompressed(packedDib))
        expanded = ExpandRleDib(packedDib);
    const GlobalBlock& dib = expanded ? expanded : packedDib;
    const auto layout = MeasureDib(dib.bytes());
    if (!layout)
        return {};
    const unsigned bits = layout->header.biBitCount;
    PngPlan plan;
    if (bits == 1 || bits == 4 || bits == 8)
        TablePalette(dib.bytes(), *layout, plan);
    else if (bits != 24)
        return {};
    else if (!CollectColours(dib.bytes(), *layout, plan))
        plan = PngPlan{};

    PngWriteHandles handles;
    if (!handles.png || !handles.info)
        return {};
    if (effort == PngEffort::kQuick) {
        // The rows stored as they are (deflate's stored blocks), unfiltered: a small
        // thumbnail of a photograph gains some 15 % from Huffman coding, which cost most of
        // the time its making added to a thumbnail.
        png_set_compression_level(handles.png, 0);
        png_set_filter(handles.png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    }
    std::vector<std::uint8_t> row(plan.indexOf.empty() ? 0 : layout->width);
    std::vector<std::uint8_t> out;
    // A quick file is a small one, not compressed: room for its rows as they are (a filter
    // byte and three bytes a pixel) and the chunks around them, so the output never moves.
    if (effort == PngEffort::kQuick)
        out.reserve(layout->height * (3 * layout->width + 1) + 1024);
    if (!Encode(handles.png, handles.info, dib.bytes(), *layout, plan, chunks, row, out))
        return {};
    return out;
}

int WritePngFile(std::string_view path, const GlobalBlock& packedDib)
{
    const std::vector<std::uint8_t> out = EncodePng(packedDib);
    return !out.empty() && WriteWholeFile(path, out) ? 1 : 0;
}
