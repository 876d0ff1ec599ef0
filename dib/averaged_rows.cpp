/*
 * Chooses how far a picture can be shrunk for the view and shrinks it while its rows arrive. The
 * factor functions turn the shown scale into a whole divisor. AveragedRows then adds each source
 * row to the sums of its slot, one slot per output row, and writes that output row once the slot
 * has all its source rows. Finish must follow the last row, so that incomplete slots are written
 * too.
 */
#include "dib/averaged_rows.h"

#include <algorithm>
#include <cmath>

#include "dib/dib_orientation.h"

namespace {

// Sums of up to this factor squared times 255 stay within 32 bits.
constexpr int kLargestFactor = 1024;

// The small subtraction absorbs floating-point error: 100 × 0.07 comes out just above 7 and would
// otherwise round up to 8.
int ShownSide(int side, double scale) { return static_cast<int>(std::ceil(side * scale - 1e-6)); }

} // namespace

int ViewReductionFactor(int width, int height, double scale)
{
    // Written as a negation so that a NaN scale also gives 1.
    if (width <= 0 || height <= 0 || !(scale > 0.0) || scale >= 1.0)
        return 1;
    const int shownCx = std::max(1, ShownSide(width, scale));
    const int shownCy = std::max(1, ShownSide(height, scale));
    // A side rounded up stays at least shown while the factor is below side / (shown - 1).
    int factor = std::min({width / std::max(shownCx - 1, 1), height / std::max(shownCy - 1, 1), kLargestFactor});
    // The estimate can be one step too far: 9 × 9 shown at 4 × 4 starts at 9 / 3 = 3, which leaves
    // only 3, so it drops to 2, which leaves 5.
    while (factor > 1 && (AveragedSide(width, factor) < shownCx || AveragedSide(height, factor) < shownCy))
        --factor;
    return std::max(factor, 1);
}

int ViewReductionFactorFor(int width, int height, const ReducedRead* reduce)
{
    if (reduce == nullptr || !reduce->shownScale || width <= 0 || height <= 0)
        return 1;
    const bool swaps = OrientationSwapsSides(NormalOrientation(reduce->box.orientation));
    const int uprightCx = swaps ? height : width;
    const int uprightCy = swaps ? width : height;
    const double scale = reduce->shownScale(uprightCx, uprightCy);
    const int exact = ViewReductionFactor(uprightCx, uprightCy, scale);
    // 1000 × 800 at 0.25 divides exactly by 4 into the shown 250 × 200. At 0.15 the factor 6
    // leaves a remainder, so the call below asks at 0.3 and gets 3.
    if (exact > 1 && uprightCx % exact == 0 && uprightCy % exact == 0 &&
        uprightCx / exact == ShownSide(uprightCx, scale) && uprightCy / exact == ShownSide(uprightCy, scale))
        return exact;
    return ViewReductionFactor(uprightCx, uprightCy, kViewMargin * scale);
}

AveragedRows::AveragedRows(int sourceWidth, int sourceHeight, int factor, int bitCount, std::span<const RGBQUAD> table,
                           std::uint8_t* pixels, std::size_t stride)
    : sourceWidth_(std::max(sourceWidth, 0)), sourceHeight_(std::max(sourceHeight, 0)), factor_(std::max(factor, 1)),
      bitCount_(bitCount), channels_(bitCount == 8 && table.empty() ? 1 : 3), table_(table.begin(), table.end()),
      pixels_(pixels), stride_(stride), slots_(static_cast<std::size_t>(Height()))
{
    // Indices beyond a short table show its first colour (black without one).
    if (bitCount_ != 24 && channels_ == 3)
        table_.resize(256, table_.empty() ? RGBQUAD{} : table_.front());
}

// The last slot may be shorter: 10 rows by 4 give slots of 4, 4 and 2.
int AveragedRows::RowsOfSlot(int slot) const { return std::min(factor_, sourceHeight_ - slot * factor_); }

void AveragedRows::PutRow(std::int64_t y, const std::uint8_t* row)
{
    if (y < 0 || y >= sourceHeight_ || row == nullptr)
        return;
    const int slot = static_cast<int>(y / factor_);
    Block& block = slots_[static_cast<std::size_t>(slot)];
    if (block.written || block.rowsIn >= RowsOfSlot(slot))
        return;
    const auto outWidth = static_cast<std::size_t>(Width());
    // Allocated at a slot's first row, so slots not yet begun take no memory for sums.
    if (block.sums.empty())
        block.sums.assign(outWidth * static_cast<std::size_t>(channels_), 0);
    std::uint32_t* sum = block.sums.data();
    const auto f = static_cast<std::size_t>(factor_);
    const auto width = static_cast<std::size_t>(sourceWidth_);
    for (std::size_t bx = 0; bx < outWidth; ++bx, sum += channels_) {
        const std::size_t end = std::min(width, (bx + 1) * f);
        for (std::size_t x = bx * f; x < end; ++x) {
            if (bitCount_ == 24) {
                sum[0] += row[3 * x];
                sum[1] += row[3 * x + 1];
                sum[2] += row[3 * x + 2];
                continue;
            }
            // The leftmost pixel sits in the highest bits: at 1 bit, x = 10 is bit 5 of byte 1.
            const unsigned index = bitCount_ == 8   ? row[x]
                                   : bitCount_ == 4 ? (x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F)
                                                    : (row[x / 8] >> (7 - x % 8)) & 1;
            if (channels_ == 1) {
                sum[0] += index;
                continue;
            }
            const RGBQUAD& c = table_[index];
            sum[0] += c.rgbBlue;
            sum[1] += c.rgbGreen;
            sum[2] += c.rgbRed;
        }
    }
    if (++block.rowsIn == RowsOfSlot(slot))
        Write(slot, block);
}

void AveragedRows::Write(int slot, Block& block)
{
    std::uint8_t* out = pixels_ + static_cast<std::size_t>(Height() - 1 - slot) * stride_;
    const auto f = static_cast<std::size_t>(factor_);
    const auto width = static_cast<std::size_t>(sourceWidth_);
    const std::size_t channels = static_cast<std::size_t>(channels_);
    for (std::size_t bx = 0; bx < static_cast<std::size_t>(Width()); ++bx) {
        const std::size_t columns = std::min(width, (bx + 1) * f) - bx * f;
        // Counts the pixels really added, so a narrow last column or a slot cut short is not
        // darkened; adding half of it below rounds to nearest.
        const std::uint32_t count = static_cast<std::uint32_t>(columns) * static_cast<std::uint32_t>(block.rowsIn);
        for (std::size_t c = 0; c < channels; ++c)
            out[bx * channels + c] = static_cast<std::uint8_t>((block.sums[bx * channels + c] + count / 2) / count);
    }
    block.written = true;
    // The swap releases the memory, which clear() would keep.
    std::vector<std::uint32_t>().swap(block.sums);
}

void AveragedRows::Finish()
{
    for (std::size_t slot = 0; slot < slots_.size(); ++slot) {
        Block& block = slots_[slot];
        // A slot without rows has no sums and would make Write divide by zero.
        if (!block.written && block.rowsIn > 0)
            Write(static_cast<int>(slot), block);
    }
}
