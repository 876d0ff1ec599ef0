/*
 * Chooses which source columns and rows a shrunken picture keeps, and copies or averages the
 * pixels found there. PlanReducedGrid works on the upright picture with rows counted from the
 * bottom, joining the picks of the thumbnail with those of a second copy; PlanRowReduction turns
 * that grid into sorted stored columns and rows plus a row lookup. ReducedRows holds a reference
 * to such a plan and writes into its caller's pixel buffer, so both must outlive it. AveragedCopy
 * works on a finished packed DIB instead.
 */
#include "dib/row_reduction.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dib/dib_header.h"
#include "dib/dib_orientation.h"
#include "dib/packed_dib.h"
#include "platform/kernel/dib_stride.h"

namespace {

constexpr int kNarrowest = 8; // the narrowest picture that is made reduced or turned

// Copies pixel s of one packed row to pixel d of another. The other pixels in the target byte keep
// their value, so pixels may be written in any order. A bitCount other than 4 is handled as 1 bit.
void CopyBits(const std::uint8_t* src, std::int64_t s, std::uint8_t* dst, std::int64_t d, int bitCount)
{
    if (bitCount == 4) {
        // The even pixel of a pair is the high nibble: s = 5 reads the low nibble of byte 2.
        const std::uint8_t nibble = (s % 2 == 0) ? (src[s / 2] >> 4) : (src[s / 2] & 0x0F);
        dst[d / 2] = (d % 2 == 0) ? static_cast<std::uint8_t>((dst[d / 2] & 0x0F) | (nibble << 4))
                                  : static_cast<std::uint8_t>((dst[d / 2] & 0xF0) | nibble);
        return;
    }
    const bool on = (src[s / 8] >> (7 - s % 8)) & 1;
    // The leftmost pixel is the highest bit: d = 10 gives byte 1 and mask 0x20.
    const auto mask = static_cast<std::uint8_t>(0x80 >> (d % 8));
    dst[d / 8] = on ? static_cast<std::uint8_t>(dst[d / 8] | mask) : static_cast<std::uint8_t>(dst[d / 8] & ~mask);
}

// The ascending indices of both lists (each ascending), each once.
std::vector<int> UnionOf(const std::vector<int>& a, const std::vector<int>& b)
{
    std::vector<int> both;
    both.reserve(a.size() + b.size());
    std::set_union(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(both));
    // set_union keeps a value as often as the list that repeats it most, so an index repeated
    // within one list would still be there twice.
    both.erase(std::unique(both.begin(), both.end()), both.end());
    return both;
}

// Where each of the picks lies in all (which holds every one of them).
std::vector<int> PositionsIn(const std::vector<int>& all, const std::vector<int>& picks)
{
    // Found by binary search, so all must be ascending: picks {2, 5} in {0, 2, 3, 5} give {1, 3}.
    std::vector<int> positions;
    positions.reserve(picks.size());
    for (int pick : picks)
        positions.push_back(static_cast<int>(std::lower_bound(all.begin(), all.end(), pick) - all.begin()));
    return positions;
}

} // namespace

std::vector<int> SelectSourceIndices(int oldSize, int newSize)
{
    std::vector<int> chosen;
    if (oldSize <= 0 || newSize <= 0)
        return chosen;
    chosen.reserve(static_cast<std::size_t>(newSize));
    // 10 positions reduced to 4 step by 2.5: p is 0, 2.5, 5 and 7.5, which picks 0, 3, 5 and 8.
    const double step = static_cast<double>(oldSize) / static_cast<double>(newSize);
    double p = 0.0;
    for (int n = 0; n < newSize; ++n) {
        const int i = static_cast<int>(p);
        const int pick = (p - i >= 0.5) ? i + 1 : i;
        // Rounding up can pass the end when enlarging: 2 to 4 has its last p at 1.5, which rounds
        // to 2 and is held at 1.
        chosen.push_back(std::min(pick, oldSize - 1));
        // Computing n * step instead could fall on the other side of a half through rounding error
        // and pick another column than a whole-picture reduction does.
        p += step;
    }
    return chosen;
}

ReducedSize ReducedSizeFor(int width, int height, int cx, int cy)
{
    // 400 × 200 in a box of 100 × 100 gives fx 0.25 and fy 0.5; the smaller scale wins, so the
    // result is 100 × 50. Width and height must not be 0. The free side is truncated and can
    // become 0, which the callers deal with.
    const float fx = static_cast<float>(cx) / static_cast<float>(width);
    const float fy = static_cast<float>(cy) / static_cast<float>(height);
    if (fx > fy)
        return {static_cast<int>(static_cast<float>(width) * fy), cy};
    return {cx, static_cast<int>(static_cast<float>(height) * fx)};
}

ReducedSize SecondCopySize(int uprightWidth, int uprightHeight, int size)
{
    // A picture that already fits is never enlarged.
    if (uprightWidth <= size && uprightHeight <= size)
        return {uprightWidth, uprightHeight};
    const ReducedSize fitted = ReducedSizeFor(uprightWidth, uprightHeight, size, size);
    // A very flat picture loses a side to truncation: 1000 × 1 in 100 gives 100 × 0, which is
    // raised to 100 × 1.
    return {std::max(fitted.width, 1), std::max(fitted.height, 1)};
}

std::vector<int> SecondCopyPicks(int oldSize, int newSize)
{
    // A copy 100 wide takes 200 columns of a picture 300 wide, but just the 150 of one 150 wide.
    // The cap keeps the step at 1 or more, so no column is picked twice.
    return SelectSourceIndices(oldSize, std::min(oldSize, 2 * newSize));
}

std::optional<ReducedGrid> PlanReducedGrid(int uprightWidth, int uprightHeight, const ReductionBox& box)
{
    if (uprightWidth <= 0 || uprightHeight <= 0 || box.cx <= 0 || box.cy <= 0)
        return std::nullopt;
    // Both sides must be larger: 400 × 90 for a box of 100 × 100 gets no grid.
    if (!(box.cx < uprightWidth && box.cy < uprightHeight))
        return std::nullopt;
    const ReducedSize size = ReducedSizeFor(uprightWidth, uprightHeight, box.cx, box.cy);
    // Narrower than the narrowest picture made (or turned): the whole decode decides what it
    // shows.
    if (size.width < kNarrowest || size.height <= 0 ||
        (NormalOrientation(box.orientation) != 1 && uprightWidth < kNarrowest))
        return std::nullopt;
    const std::vector<int> thumbnailColumns = SelectSourceIndices(uprightWidth, size.width);
    const std::vector<int> thumbnailRows = SelectSourceIndices(uprightHeight, size.height);
    ReducedGrid grid;
    std::vector<int> secondColumns;
    std::vector<int> secondRows;
    // Without a second size these lists stay empty, and the union below is the thumbnail's own
    // picks.
    if (box.secondSize > 0) {
        grid.second = SecondCopySize(uprightWidth, uprightHeight, box.secondSize);
        secondColumns = SecondCopyPicks(uprightWidth, grid.second.width);
        secondRows = SecondCopyPicks(uprightHeight, grid.second.height);
    }
    grid.columns = UnionOf(thumbnailColumns, secondColumns);
    grid.rows = UnionOf(thumbnailRows, secondRows);
    // Positions are indices into the joined lists, so the joins must be complete before these
    // lookups.
    grid.thumbnailColumns = PositionsIn(grid.columns, thumbnailColumns);
    grid.thumbnailRows = PositionsIn(grid.rows, thumbnailRows);
    grid.secondColumns = PositionsIn(grid.columns, secondColumns);
    grid.secondRows = PositionsIn(grid.rows, secondRows);
    return grid;
}

std::optional<RowReduction> PlanRowReduction(int width, int height, const ReductionBox& box)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    const int orientation = NormalOrientation(box.orientation);
    const bool swaps = OrientationSwapsSides(orientation);
    // The grid is planned for the picture as it will be seen, so a stored 300 × 200 picture that
    // is turned on its side is planned as 200 × 300.
    const int uprightWidth = swaps ? height : width;
    const int uprightHeight = swaps ? width : height;
    const std::optional<ReducedGrid> grid = PlanReducedGrid(uprightWidth, uprightHeight, box);
    if (!grid)
        return std::nullopt;
    RowReduction plan;
    plan.sourceWidth = width;
    plan.sourceHeight = height;
    // Upright columns come from stored columns, or from stored rows when the sides swap.
    for (int x : grid->columns) {
        // A whole upright column maps to one stored column or row, so looking up its pixel in row
        // 0 is enough.
        const StoredPixel at = StoredPixelOf(orientation, x, 0, width, height);
        (swaps ? plan.rows : plan.columns).push_back(static_cast<int>(swaps ? at.y : at.x));
    }
    // The grid's rows count from the bottom row, the stored picture's from the top.
    for (int y : grid->rows) {
        // With an upright height of 100, grid row 0 is row 99 from the top.
        const StoredPixel at = StoredPixelOf(orientation, 0, uprightHeight - 1 - y, width, height);
        (swaps ? plan.columns : plan.rows).push_back(static_cast<int>(swaps ? at.x : at.y));
    }
    // Mirroring, and the flip from bottom to top above, can deliver the indices in descending
    // order. The binary searches in ReducedRows need ascending columns, and the slots below number
    // the rows from the top.
    std::sort(plan.columns.begin(), plan.columns.end());
    std::sort(plan.rows.begin(), plan.rows.end());
    // Rows {1, 3} of a picture 5 high give -1, 0, -1, 1, -1, so SlotOf answers without a search.
    plan.slotOfRow.assign(static_cast<std::size_t>(height), -1);
    for (std::size_t i = 0; i < plan.rows.size(); ++i)
        plan.slotOfRow[static_cast<std::size_t>(plan.rows[i])] = static_cast<int>(i);
    return plan;
}

std::optional<ReducedSize> ScaledDecodeSize(int width, int height, const ReductionBox& box)
{
    // Only the yes or no of the plan is used here; its picks are dropped.
    if (!PlanRowReduction(width, height, box))
        return std::nullopt;
    const bool swaps = OrientationSwapsSides(NormalOrientation(box.orientation));
    // A second copy is made from the scaled picture too: it needs at least its own size.
    int uprightCx = box.cx;
    int uprightCy = box.cy;
    if (box.secondSize > 0) {
        const ReducedSize second = SecondCopySize(swaps ? height : width, swaps ? width : height, box.secondSize);
        uprightCx = std::max(uprightCx, second.width);
        uprightCy = std::max(uprightCy, second.height);
    }
    // The limits were gathered for the upright picture; width and height are those of the stored
    // one, so they are swapped back.
    const int cx = swaps ? uprightCy : uprightCx;
    const int cy = swaps ? uprightCx : uprightCy;
    // Sides rounded up, as the decoders scale: ceil(side / factor) > box side.
    auto fits = [&](int factor) { return (width + factor - 1) / factor > cx && (height + factor - 1) / factor > cy; };
    // No larger factor can fit, so the search only goes down. 4000 × 3000 for a box of 300 × 300
    // starts at 10, where the height is exactly 300 and not larger; 9 gives 445 × 334.
    int factor = std::max(1, std::min(width / std::max(cx, 1), height / std::max(cy, 1)));
    while (factor > 1 && !fits(factor))
        --factor;
    // A second copy that keeps the picture's own size also ends here, since no factor above 1
    // leaves the sides larger than that.
    if (factor <= 1)
        return std::nullopt;
    return ReducedSize{(width + factor - 1) / factor, (height + factor - 1) / factor};
}

GlobalBlock AveragedCopy(std::span<const std::uint8_t> dib, std::span<const int> columns, std::span<const int> rows,
                         ReducedSize size)
{
    const std::optional<DibLayout> layout = MeasureDib(dib);
    // At least one pick per new pixel keeps every cell filled, so the division by the cell's pixel
    // count below never divides by 0.
    if (!layout || size.width <= 0 || size.height <= 0 || columns.size() < static_cast<std::size_t>(size.width) ||
        rows.size() < static_cast<std::size_t>(size.height))
        return {};
    const int bitCount = layout->header.biBitCount;
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)
        return {};
    auto inside = [](std::span<const int> picks, std::size_t limit) {
        return std::all_of(picks.begin(), picks.end(),
                           [limit](int pick) { return pick >= 0 && static_cast<std::size_t>(pick) < limit; });
    };
    // The loops below index rows and columns without further tests, so each pick is checked here
    // once.
    if (!inside(columns, layout->width) || !inside(rows, layout->height))
        return {};
    const auto width = static_cast<std::size_t>(size.width);
    const auto height = static_cast<std::size_t>(size.height);
    const std::size_t stride = DibStride(static_cast<std::uint32_t>(width), 24);
    // The product is formed in 64 bits and compared before the allocation, so an oversized copy is
    // refused.
    if (std::uint64_t{stride} * height > GlobalBlock::kMaxSize - kBitmapInfoHeaderSize)
        return {};
    GlobalBlock copy = GlobalBlock::Allocate(kBitmapInfoHeaderSize + stride * height);
    if (!copy)
        return {};
    StoreInfoHeader(copy.bytes(), MakeInfoHeader(size.width, size.height, 24, static_cast<DWORD>(stride * height), 0));
    // The colours of a palette picture, black beyond its table.
    std::vector<RGBQUAD> table(bitCount <= 8 ? std::size_t{1} << bitCount : 0, RGBQUAD{});
    for (std::size_t i = 0; i < std::min<std::size_t>(table.size(), layout->colorCount); ++i)
        table[i] = LoadDibColor(dib, i);
    // The cell of new pixel i: picks [i × n / new, (i + 1) × n / new), never empty.
    auto cellStarts = [](std::size_t picks, std::size_t cells) {
        // Five picks for two cells give starts 0, 2, 5: cells of 2 and 3 picks. The extra last
        // entry is the end of the last cell.
        std::vector<std::size_t> starts(cells + 1);
        for (std::size_t i = 0; i <= cells; ++i)
            starts[i] = i * picks / cells;
        return starts;
    };
    const std::vector<std::size_t> columnCells = cellStarts(columns.size(), width);
    const std::vector<std::size_t> rowCells = cellStarts(rows.size(), height);
    // Each picked row as the blue, green and red of its picked columns, summed over the rows
    // of a cell row, then over the columns of each cell.
    std::vector<std::uint8_t> picked(3 * columns.size());
    std::vector<unsigned> sums(3 * columns.size());
    const std::uint8_t* pixels = dib.data() + layout->pixelOffset;
    const std::size_t bytesPerPixel = bitCount >= 24 ? static_cast<std::size_t>(bitCount / 8) : 0;
    const unsigned mask = bitCount <= 8 ? (1u << bitCount) - 1 : 0;
    std::uint8_t* out = copy.data() + kBitmapInfoHeaderSize;
    for (std::size_t y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0u);
        for (std::size_t r = rowCells[y]; r < rowCells[y + 1]; ++r) {
            // The picks count from the bottom, as the rows are stored, so no flip is needed.
            const std::uint8_t* row = pixels + static_cast<std::size_t>(rows[r]) * layout->stride;
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const auto x = static_cast<std::size_t>(columns[c]);
                if (bytesPerPixel) {
                    // The first three bytes are blue, green and red; the fourth byte of a 32-bit
                    // pixel is left out.
                    std::copy_n(row + x * bytesPerPixel, 3, picked.data() + 3 * c);
                } else {
                    // Column 3 at 4 bits starts at bit 12: byte 1, shifted by 8 - 4 - 4 = 0, which
                    // leaves the low nibble. At 8 bits the shift is always 0.
                    const std::size_t bit = x * static_cast<std::size_t>(bitCount);
                    const RGBQUAD colour = table[(row[bit / 8] >> (8 - bitCount - bit % 8)) & mask];
                    picked[3 * c] = colour.rgbBlue;
                    picked[3 * c + 1] = colour.rgbGreen;
                    picked[3 * c + 2] = colour.rgbRed;
                }
            }
            for (std::size_t i = 0; i < picked.size(); ++i)
                sums[i] += picked[i];
        }
        const auto cellRows = static_cast<unsigned>(rowCells[y + 1] - rowCells[y]);
        std::uint8_t* line = out + y * stride;
        for (std::size_t x = 0; x < width; ++x) {
            const std::size_t from = columnCells[x];
            const std::size_t to = columnCells[x + 1];
            const unsigned count = cellRows * static_cast<unsigned>(to - from);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                unsigned total = 0;
                for (std::size_t c = from; c < to; ++c)
                    total += sums[3 * c + channel];
                // Half the count is added to round to nearest: a total of 10 over 4 pixels gives
                // 12 / 4 = 3. The mean of bytes stays at most 255, so the cast loses nothing.
                line[3 * x + channel] = static_cast<std::uint8_t>((total + count / 2) / count);
            }
        }
    }
    return copy;
}

ReducedRows::ReducedRows(const RowReduction& plan, int bitCount, std::uint8_t* pixels, std::size_t stride)
    : plan_(plan), bitCount_(bitCount), pixels_(pixels), stride_(stride)
{
}

std::uint8_t* ReducedRows::RowOfSlot(int slot) const
{
    // Slot 0 is the top row and lies last in the buffer: of 3 rows it starts at 2 * stride_.
    return pixels_ + static_cast<std::size_t>(plan_.Height() - 1 - slot) * stride_;
}

int ReducedRows::ColumnSlotOf(std::int64_t x) const
{
    // lower_bound stops at the first kept column not below x, so the comparison that follows tells
    // a kept column from a dropped one.
    const auto at = std::lower_bound(plan_.columns.begin(), plan_.columns.end(), x);
    return at != plan_.columns.end() && *at == x ? static_cast<int>(at - plan_.columns.begin()) : -1;
}

void ReducedRows::PutSpan(std::int64_t y, std::int64_t x0, std::int64_t count, const std::uint8_t* pixels)
{
    const int slot = plan_.SlotOf(y);
    if (slot < 0 || count <= 0)
        return;
    std::uint8_t* out = RowOfSlot(slot);
    // With columns {0, 3, 5, 8}, x0 = 3 and count = 4, this range holds 3 and 5, which go to
    // reduced columns 1 and 2. The targets come from the plan alone, so a row may arrive in
    // several spans.
    const auto first = std::lower_bound(plan_.columns.begin(), plan_.columns.end(), x0);
    const auto end = std::lower_bound(first, plan_.columns.end(), x0 + count);
    const auto d0 = static_cast<std::size_t>(first - plan_.columns.begin());
    // Pixels of a fixed size, copied as such: a row of a thumbnail keeps hundreds of them.
    auto copyPixels = [&]<std::size_t kBytes>() {
        std::size_t d = d0;
        for (auto at = first; at != end; ++at, ++d)
            std::memcpy(out + d * kBytes, pixels + static_cast<std::size_t>(*at - x0) * kBytes, kBytes);
    };
    switch (bitCount_) {
    case 32: copyPixels.operator()<4>(); break;
    case 24: copyPixels.operator()<3>(); break;
    case 16: copyPixels.operator()<2>(); break;
    case 8: copyPixels.operator()<1>(); break;
    default:
        for (auto at = first; at != end; ++at)
            CopyBits(pixels, *at - x0, out, at - plan_.columns.begin(), bitCount_);
        break;
    }
}

void ReducedRows::PutPixel(std::int64_t y, std::int64_t x, const std::uint8_t* pixel)
{
    const int slot = plan_.SlotOf(y);
    // The row is looked up first, so a dropped row costs no column search.
    const int column = slot < 0 ? -1 : ColumnSlotOf(x);
    if (column < 0)
        return;
    // This would be 0 for depths under 8 bits and nothing would be copied; such pixels go through
    // PutSpan.
    const std::size_t bytes = static_cast<std::size_t>(bitCount_ / 8);
    std::memcpy(RowOfSlot(slot) + static_cast<std::size_t>(column) * bytes, pixel, bytes);
}
