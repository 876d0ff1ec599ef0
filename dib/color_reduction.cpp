#include "dib/color_reduction.h"

#include <algorithm>
#include <array>
#include <memory>
#include <new>

#include "dib/dib_header.h"
#include "dib/median_cut.h"
#include "dib/packed_dib.h"

namespace {

constexpr std::size_t kResultColors = kPaletteSize;
constexpr std::size_t kResultTableEnd = kBitmapInfoHeaderSize + 4 * kResultColors;

// The 24-bit source measured, or nullopt when it cannot be reduced.
std::optional<DibLayout> MeasureTrueColor(const GlobalBlock& dib)
{
    auto layout = MeasureDib(dib.bytes());
    if (!layout || layout->header.biBitCount != 24)
        return std::nullopt;
    return layout;
}

// The 8-bit result block with its header filled in; its rows start at kResultTableEnd.
GlobalBlock AllocateResult(const DibLayout& source)
{
    const auto imageSize = DibImageSize(source.header.biWidth, source.header.biHeight, 8);
    if (!imageSize)
        return {};
    GlobalBlock result = GlobalBlock::Allocate(kResultTableEnd + *imageSize);
    if (result)
        StoreInfoHeader(result.bytes(),
                        MakeInfoHeader(source.header.biWidth, source.header.biHeight, 8, *imageSize, kResultColors));
    return result;
}

// A cell table entry whose palette entry has not been searched yet.
constexpr std::uint32_t kUnchosen = UINT32_MAX;

// The palette entry nearest a cell's representative colour: entry 0 first, a later entry only
// when strictly nearer (the first of equally near entries wins).
class NearestEntry {
public:
    explicit NearestEntry(const Palette& palette)
    {
        for (std::size_t i = 0; i < kResultColors; ++i) {
            red_[i] = palette[i].rgbRed;
            green_[i] = palette[i].rgbGreen;
            blue_[i] = palette[i].rgbBlue;
        }
    }

    std::uint32_t Find(std::size_t cell)
    {
        const std::int32_t r = std::int32_t(cell >> 10) * 8;
        const std::int32_t g = std::int32_t((cell >> 5) & 31) * 8;
        const std::int32_t b = std::int32_t(cell & 31) * 8;
        for (std::size_t i = 0; i < kResultColors; ++i) {
            const std::int32_t dr = r - red_[i];
            const std::int32_t dg = g - green_[i];
            const std::int32_t db = b - blue_[i];
            distance_[i] = dr * dr + dg * dg + db * db;
        }
        std::int32_t nearest = distance_[0];
        for (std::size_t i = 1; i < kResultColors; ++i)
            nearest = std::min(nearest, distance_[i]);
        return std::uint32_t(std::find(distance_.begin(), distance_.end(), nearest) - distance_.begin());
    }

private:
    std::array<std::int32_t, kResultColors> red_{}, green_{}, blue_{}, distance_{};
};

inline void AddError(std::uint8_t& channel, int error)
{
    channel = static_cast<std::uint8_t>(std::clamp(channel + error, 0, 255));
}

// Maps the working copy's pixels through the cell entries in pixel-data order and diffuses each
// pixel's error: 3/8 to the right, 3/8 to the same pixel of the next row, 1/4 diagonally.
void MapWithErrorDiffusion(std::uint8_t* work, const DibLayout& layout, std::uint32_t* cells, const Palette& palette,
                           std::uint8_t* result, std::size_t resultStride)
{
    NearestEntry nearest(palette);
    const std::size_t width = layout.width;
    const std::size_t height = layout.height;
    for (std::size_t y = 0; y < height; ++y) {
        std::uint8_t* row = work + y * layout.stride;
        std::uint8_t* below = y + 1 < height ? row + layout.stride : nullptr;
        std::uint8_t* out = result + y * resultStride;
        for (std::size_t x = 0; x < width; ++x) {
            std::uint8_t* p = row + 3 * x;
            const std::size_t cell = CellOf(p[2], p[1], p[0]);
            if (cells[cell] == kUnchosen)
                cells[cell] = nearest.Find(cell);
            const auto index = static_cast<std::uint8_t>(cells[cell]);
            out[x] = index;
            const RGBQUAD& entry = palette[index];
            const int error[3] = {p[0] - entry.rgbBlue, p[1] - entry.rgbGreen, p[2] - entry.rgbRed};
            const bool hasNext = x + 1 < width;
            for (int ch = 0; ch < 3; ++ch) {
                if (hasNext)
                    AddError(p[3 + ch], 3 * error[ch] / 8);
                if (below) {
                    AddError(below[3 * x + ch], 3 * error[ch] / 8);
                    if (hasNext)
                        AddError(below[3 * x + 3 + ch], error[ch] / 4);
                }
            }
        }
    }
}

} // namespace

GlobalBlock ReduceColors(const GlobalBlock& dib, bool grey)
{
    if (!dib || DibBitCount(dib) != 24)
        return {};
    return grey ? GreyDib(dib) : QuantizeDib(dib);
}

GlobalBlock QuantizeDib(const GlobalBlock& dib)
{
    const auto layout = MeasureTrueColor(dib);
    if (!layout)
        return {};
    // 1. The error diffusion works on a copy.
    GlobalBlock work = CopyDib(dib);
    if (!work)
        return {};

    // 2. Pixel count of every colour cell.
    std::unique_ptr<std::uint32_t[]> cells(new (std::nothrow) std::uint32_t[kCellCount]());
    if (!cells)
        return {};
    const std::uint8_t* pixels = dib.data() + layout->pixelOffset;
    for (std::size_t y = 0; y < layout->height; ++y) {
        const std::uint8_t* p = pixels + y * layout->stride;
        for (std::size_t x = 0; x < layout->width; ++x, p += 3)
            ++cells[CellOf(p[2], p[1], p[0])];
    }

    // 3. The result block.
    GlobalBlock result = AllocateResult(*layout);
    if (!result)
        return {};

    // 4. The palette; entries the cut does not produce stay black.
    Palette palette{};
    MedianCutPalette(std::span<const std::uint32_t, kCellCount>(cells.get(), kCellCount), kResultColors,
                     std::uint64_t{layout->width} * layout->height, palette);
    for (std::size_t i = 0; i < kResultColors; ++i)
        StoreDibColor(result.bytes(), i, palette[i]);

    // 5. and 6. The palette entry of every cell and the mapping. The nearest entry of a cell is
    // searched once, when the first pixel falls into it; cells no pixel reaches are never needed.
    std::fill_n(cells.get(), kCellCount, kUnchosen);
    MapWithErrorDiffusion(work.data() + layout->pixelOffset, *layout, cells.get(), palette,
                          result.data() + kResultTableEnd, *DibRowStride(layout->header.biWidth, 8));
    return result;
}

GlobalBlock GreyDib(const GlobalBlock& dib)
{
    const auto layout = MeasureTrueColor(dib);
    if (!layout)
        return {};
    GlobalBlock result = AllocateResult(*layout);
    if (!result)
        return {};
    for (std::size_t i = 0; i < kResultColors; ++i) {
        const auto level = static_cast<std::uint8_t>(i);
        StoreDibColor(result.bytes(), i, RGBQUAD{level, level, level, 0});
    }
    const std::size_t resultStride = *DibRowStride(layout->header.biWidth, 8);
    for (std::size_t y = 0; y < layout->height; ++y) {
        const std::uint8_t* in = dib.data() + layout->pixelOffset + y * layout->stride;
        std::uint8_t* out = result.data() + kResultTableEnd + y * resultStride;
        for (std::size_t x = 0; x < layout->width; ++x, in += 3)
            out[x] = static_cast<std::uint8_t>((151 * in[1] + 77 * in[2] + 28 * in[0]) / 256);
    }
    return result;
}
