#include "dib/median_cut.h"

namespace {

// A box of colour cells, bounds included, per channel (0 red, 1 green, 2 blue).
struct CellBox {
    std::array<int, 3> low{0, 0, 0};
    std::array<int, 3> high{kCellLevels - 1, kCellLevels - 1, kCellLevels - 1};
};

// The median cut over the cell counts; the produced colours become the palette entries in
// order.
class MedianCut {
public:
    MedianCut(std::span<const std::uint32_t, kCellCount> counts, Palette& palette) : counts_(counts), palette_(palette)
    {
    }

    std::size_t produced() const { return produced_; }

    void Cut(const CellBox& box, unsigned k, std::uint64_t n)
    {
        if (n == 0)
            return;
        if (box.low == box.high) {
            if (counts_[Cell(box.low[0], box.low[1], box.low[2])] != 0)
                Produce(box.low[0] * 8, box.low[1] * 8, box.low[2] * 8);
            return;
        }
        if (k == 1 || n == 1) {
            ProduceMean(box, n);
            return;
        }

        const int axis = SplitAxis(box);
        const auto slices = SliceCounts(box, axis);
        // Slices from the lowest upward until their sum reaches half the box; when only the
        // last slice gets there, it alone forms the upper half.
        const std::uint64_t half = n / 2;
        int lowerEnd = box.low[axis];
        std::uint64_t lowerCount = slices[static_cast<std::size_t>(lowerEnd)];
        while (lowerCount < half && lowerEnd < box.high[axis])
            lowerCount += slices[static_cast<std::size_t>(++lowerEnd)];
        if (lowerEnd == box.high[axis])
            lowerCount -= slices[static_cast<std::size_t>(lowerEnd--)];
        CellBox lower = box;
        CellBox upper = box;
        lower.high[axis] = lowerEnd;
        upper.low[axis] = lowerEnd + 1;
        Cut(lower, k / 2, lowerCount);
        Cut(upper, k / 2, n - lowerCount);
    }

private:
    static std::size_t Cell(int r, int g, int b)
    {
        return (std::size_t(r) << 10) | (std::size_t(g) << 5) | std::size_t(b);
    }

    // Blue when its range is longer than both others, else green when longer than red, else red.
    static int SplitAxis(const CellBox& box)
    {
        const int red = box.high[0] - box.low[0];
        const int green = box.high[1] - box.low[1];
        const int blue = box.high[2] - box.low[2];
        if (blue > red && blue > green)
            return 2;
        if (green > red)
            return 1;
        return 0;
    }

    template <typename Visit>
    void ForEachCell(const CellBox& box, Visit visit) const
    {
        for (int r = box.low[0]; r <= box.high[0]; ++r)
            for (int g = box.low[1]; g <= box.high[1]; ++g)
                for (int b = box.low[2]; b <= box.high[2]; ++b)
                    visit(r, g, b, counts_[Cell(r, g, b)]);
    }

    // Pixel count of every slice of the box along axis, indexed by the slice's coordinate.
    std::array<std::uint64_t, kCellLevels> SliceCounts(const CellBox& box, int axis) const
    {
        std::array<std::uint64_t, kCellLevels> slices{};
        ForEachCell(box, [&](int r, int g, int b, std::uint32_t count) {
            const int coordinate[3] = {r, g, b};
            slices[static_cast<std::size_t>(coordinate[axis])] += count;
        });
        return slices;
    }

    void ProduceMean(const CellBox& box, std::uint64_t n)
    {
        std::uint64_t red = 0, green = 0, blue = 0;
        ForEachCell(box, [&](int r, int g, int b, std::uint32_t count) {
            red += std::uint64_t{count} * unsigned(r);
            green += std::uint64_t{count} * unsigned(g);
            blue += std::uint64_t{count} * unsigned(b);
        });
        Produce(int(red / n) * 8, int(green / n) * 8, int(blue / n) * 8);
    }

    void Produce(int red, int green, int blue)
    {
        if (produced_ < palette_.size())
            palette_[produced_++] = RGBQUAD{std::uint8_t(blue), std::uint8_t(green), std::uint8_t(red), 0};
    }

    std::span<const std::uint32_t, kCellCount> counts_;
    Palette& palette_;
    std::size_t produced_ = 0;
};

} // namespace

std::size_t MedianCutPalette(std::span<const std::uint32_t, kCellCount> counts, unsigned k, std::uint64_t n,
                             Palette& palette)
{
    MedianCut cut(counts, palette);
    cut.Cut(CellBox{}, k, n);
    return cut.produced();
}
