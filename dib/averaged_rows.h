// Reducing a picture for the full-size view while it is decoded: each block of factor ×
// factor source pixels becomes the average of its colours, so that thin lines and fine
// detail stay as visible as when the whole picture is shrunk on the screen, at a fraction
// of its memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dib/row_reduction.h"
#include "platform/kernel/win_types.h"

// The largest whole factor that still leaves a width × height picture at least as large as
// it is shown at scale on both sides (a shown side is side × scale rounded up); 1 from a
// scale of 1 on. The view holds a picture decoded so as long as the shown size stays below it.
int ViewReductionFactor(int width, int height, double scale);

// The factor a reader asked for the view (reduce->shownScale set) averages a stored width ×
// height picture by, so that the screen shows the look of the whole picture shrunk there
// (one-pixel lines included): a factor that gives exactly the shown size (the screen then
// shows the averages as they are), else the one that leaves it at least kViewMargin times the
// shown size, whose further shrinking on the screen stays close; the sides swapped for the
// scale where the orientation turns it; 1 for no view request or where nothing is gained.
inline constexpr double kViewMargin = 2.0;
int ViewReductionFactorFor(int width, int height, const ReducedRead* reduce);

// A side of factor-averaged picture: the source side divided by factor, rounded up (the
// last block may be narrower).
inline int AveragedSide(int side, int factor) { return (side + factor - 1) / factor; }

// Takes whole decoded rows of a picture (in any order, each once; memory stays one
// accumulated row when they come in order) and writes the averaged rows into a DIB, bottom
// row first. Source rows are 1-, 4- or 8-bit indices into a colour table, 8-bit grey levels
// (no table), or 24-bit blue-green-red; the DIB is 8-bit grey for grey levels and 24-bit
// otherwise.
class AveragedRows {
public:
    // table: the colour table of index rows; empty for grey levels (bitCount 8) and for 24-bit rows.
    AveragedRows(int sourceWidth, int sourceHeight, int factor, int bitCount, std::span<const RGBQUAD> table,
                 std::uint8_t* pixels, std::size_t stride);

    int Width() const { return AveragedSide(sourceWidth_, factor_); }
    int Height() const { return AveragedSide(sourceHeight_, factor_); }
    // The DIB's bits per pixel: 8 for grey levels, else 24.
    int OutputBitCount() const { return channels_ * 8; }
    // Source row y counted from the top, sourceWidth pixels.
    void PutRow(std::int64_t y, const std::uint8_t* row);
    // Writes the blocks whose rows did not all come (a file that ends early) from the rows
    // that did; blocks without any stay as they are.
    void Finish();

private:
    struct Block {
        std::vector<std::uint32_t> sums; // per output pixel and channel
        int rowsIn = 0;
        bool written = false;
    };
    int RowsOfSlot(int slot) const;
    void Write(int slot, Block& block);

    int sourceWidth_;
    int sourceHeight_;
    int factor_;
    int bitCount_;
    int channels_;
    std::vector<RGBQUAD> table_;
    std::uint8_t* pixels_;
    std::size_t stride_;
    std::vector<Block> slots_;
};
