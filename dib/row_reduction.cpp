#include "dib/row_reduction.h"

#include <algorithm>
#include <cstring>

#include "dib/dib_orientation.h"

namespace {

constexpr int kNarrowest = 8; // the narrowest picture that is made reduced or turned

void CopyBits(const std::uint8_t* src, std::int64_t s, std::uint8_t* dst, std::int64_t d, int bitCount)
{
    if (bitCount == 4) {
        const std::uint8_t nibble = (s % 2 == 0) ? (src[s / 2] >> 4) : (src[s / 2] & 0x0F);
        dst[d / 2] = (d % 2 == 0) ? static_cast<std::uint8_t>((dst[d / 2] & 0x0F) | (nibble << 4))
                                  : static_cast<std::uint8_t>((dst[d / 2] & 0xF0) | nibble);
        return;
    }
    const bool on = (src[s / 8] >> (7 - s % 8)) & 1;
    const auto mask = static_cast<std::uint8_t>(0x80 >> (d % 8));
    dst[d / 8] = on ? static_cast<std::uint8_t>(dst[d / 8] | mask) : static_cast<std::uint8_t>(dst[d / 8] & ~mask);
}

} // namespace

std::vector<int> SelectSourceIndices(int oldSize, int newSize)
{
    std::vector<int> chosen;
    if (oldSize <= 0 || newSize <= 0)
        return chosen;
    chosen.reserve(static_cast<std::size_t>(newSize));
    const double step = static_cast<double>(oldSize) / static_cast<double>(newSize);
    double p = 0.0;
    for (int n = 0; n < newSize; ++n) {
        const int i = static_cast<int>(p);
        const int pick = (p - i >= 0.5) ? i + 1 : i;
        chosen.push_back(std::min(pick, oldSize - 1));
        p += step;
    }
    return chosen;
}

ReducedSize ReducedSizeFor(int width, int height, int cx, int cy)
{
    const float fx = static_cast<float>(cx) / static_cast<float>(width);
    const float fy = static_cast<float>(cy) / static_cast<float>(height);
    if (fx > fy)
        return {static_cast<int>(static_cast<float>(width) * fy), cy};
    return {cx, static_cast<int>(static_cast<float>(height) * fx)};
}

std::optional<RowReduction> PlanRowReduction(int width, int height, const ReductionBox& box)
{
    if (width <= 0 || height <= 0 || box.cx <= 0 || box.cy <= 0)
        return std::nullopt;
    const int orientation = NormalOrientation(box.orientation);
    const bool swaps = OrientationSwapsSides(orientation);
    const int uprightWidth = swaps ? height : width;
    const int uprightHeight = swaps ? width : height;
    if (!(box.cx < uprightWidth && box.cy < uprightHeight))
        return std::nullopt;
    const ReducedSize size = ReducedSizeFor(uprightWidth, uprightHeight, box.cx, box.cy);
    // Narrower than the narrowest picture made (or turned): the whole decode decides what it
    // shows.
    if (size.width < kNarrowest || size.height <= 0 || (orientation != 1 && uprightWidth < kNarrowest))
        return std::nullopt;
    const auto uprightColumns = SelectSourceIndices(uprightWidth, size.width);
    // The rows are picked counting from the bottom row, as DIB rows are stored.
    auto uprightRows = SelectSourceIndices(uprightHeight, size.height);
    for (int& y : uprightRows)
        y = uprightHeight - 1 - y;
    RowReduction plan;
    plan.sourceWidth = width;
    plan.sourceHeight = height;
    // Upright columns come from stored columns, or from stored rows when the sides swap.
    for (int x : uprightColumns) {
        const StoredPixel at = StoredPixelOf(orientation, x, 0, width, height);
        (swaps ? plan.rows : plan.columns).push_back(static_cast<int>(swaps ? at.y : at.x));
    }
    for (int y : uprightRows) {
        const StoredPixel at = StoredPixelOf(orientation, 0, y, width, height);
        (swaps ? plan.columns : plan.rows).push_back(static_cast<int>(swaps ? at.x : at.y));
    }
    std::sort(plan.columns.begin(), plan.columns.end());
    std::sort(plan.rows.begin(), plan.rows.end());
    plan.slotOfRow.assign(static_cast<std::size_t>(height), -1);
    for (std::size_t i = 0; i < plan.rows.size(); ++i)
        plan.slotOfRow[static_cast<std::size_t>(plan.rows[i])] = static_cast<int>(i);
    return plan;
}

std::optional<ReducedSize> ScaledDecodeSize(int width, int height, const ReductionBox& box)
{
    if (!PlanRowReduction(width, height, box))
        return std::nullopt;
    const bool swaps = OrientationSwapsSides(NormalOrientation(box.orientation));
    const int cx = swaps ? box.cy : box.cx;
    const int cy = swaps ? box.cx : box.cy;
    // Sides rounded up, as the decoders scale: ceil(side / factor) > box side.
    auto fits = [&](int factor) { return (width + factor - 1) / factor > cx && (height + factor - 1) / factor > cy; };
    int factor = std::max(1, std::min(width / std::max(cx, 1), height / std::max(cy, 1)));
    while (factor > 1 && !fits(factor))
        --factor;
    if (factor <= 1)
        return std::nullopt;
    return ReducedSize{(width + factor - 1) / factor, (height + factor - 1) / factor};
}

ReducedRows::ReducedRows(const RowReduction& plan, int bitCount, std::uint8_t* pixels, std::size_t stride)
    : plan_(plan), bitCount_(bitCount), pixels_(pixels), stride_(stride)
{
}

std::uint8_t* ReducedRows::RowOfSlot(int slot) const
{
    return pixels_ + static_cast<std::size_t>(plan_.Height() - 1 - slot) * stride_;
}

int ReducedRows::ColumnSlotOf(std::int64_t x) const
{
    const auto at = std::lower_bound(plan_.columns.begin(), plan_.columns.end(), x);
    return at != plan_.columns.end() && *at == x ? static_cast<int>(at - plan_.columns.begin()) : -1;
}

void ReducedRows::PutSpan(std::int64_t y, std::int64_t x0, std::int64_t count, const std::uint8_t* pixels)
{
    const int slot = plan_.SlotOf(y);
    if (slot < 0 || count <= 0)
        return;
    std::uint8_t* out = RowOfSlot(slot);
    const auto first = std::lower_bound(plan_.columns.begin(), plan_.columns.end(), x0);
    const std::size_t bytes = static_cast<std::size_t>(bitCount_ / 8);
    for (auto at = first; at != plan_.columns.end() && *at < x0 + count; ++at) {
        const std::int64_t d = at - plan_.columns.begin();
        const std::int64_t s = *at - x0;
        if (bitCount_ >= 8)
            std::memcpy(out + static_cast<std::size_t>(d) * bytes, pixels + static_cast<std::size_t>(s) * bytes, bytes);
        else
            CopyBits(pixels, s, out, d, bitCount_);
    }
}

void ReducedRows::PutPixel(std::int64_t y, std::int64_t x, const std::uint8_t* pixel)
{
    const int slot = plan_.SlotOf(y);
    const int column = slot < 0 ? -1 : ColumnSlotOf(x);
    if (column < 0)
        return;
    const std::size_t bytes = static_cast<std::size_t>(bitCount_ / 8);
    std::memcpy(RowOfSlot(slot) + static_cast<std::size_t>(column) * bytes, pixel, bytes);
}
