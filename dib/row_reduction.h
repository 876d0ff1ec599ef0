// Reducing a picture while it is decoded: a thumbnail keeps only whole source columns and
// rows (no averaging), so a reader can keep the chosen pixels of each row as it decodes it
// and never hold the picture at full size. The picks are those of the reduction of a whole
// decoded picture, so both ways give the same pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/kernel/global_block.h"

// The source index for each of newSize destination positions: positions step by
// oldSize / newSize, accumulated by repeated addition, rounded half up, and kept inside the
// source. When reducing, these are exactly the marked columns (or rows) in order.
std::vector<int> SelectSourceIndices(int oldSize, int newSize);

// The size a picture of width × height is reduced to for the box cx × cy: the side that
// fits the box tighter becomes the box's, the other keeps the aspect.
struct ReducedSize {
    int width = 0;
    int height = 0;
};
ReducedSize ReducedSizeFor(int width, int height, int cx, int cy);

// What a thumbnail asks of a reader: the box and the orientation the picture is turned
// upright with after it is read (1 to 8). With a second size, the same read also serves a
// second copy of the picture fitted into secondSize × secondSize (the desktop's shared
// thumbnail), averaged from twice as many columns and rows as it has.
struct ReductionBox {
    int cx = 0;
    int cy = 0;
    int orientation = 1;
    int secondSize = 0;
};

// What a thumbnail asks of a reader that can reduce, and what the reader tells back: the
// picture's size in its file when it delivered the reduced copy instead of the whole one.
struct ReducedRead {
    ReductionBox box;
    // The full-size view instead of a thumbnail (box empty): the scale the picture is shown
    // at for its upright size. A reader that can averages it while it decodes
    // (dib/averaged_rows.h) and tells so as scaled.
    std::function<double(int width, int height)> shownScale;
    // The reader delivered the reduced picture (the rows and columns of the plan below).
    bool reduced = false;
    // Or it decoded the picture smaller, but still larger than the box on both sides; the
    // thumbnail is then shrunk from that as from a whole picture.
    bool scaled = false;
    int fileWidth = 0;
    int fileHeight = 0;
};

// The columns and rows of the picture as its file stores it (before it is turned upright)
// that make its reduced copy: the stored grid of these, turned upright, is exactly the
// reduction of the whole upright picture.
struct RowReduction {
    int sourceWidth = 0;
    int sourceHeight = 0;
    std::vector<int> columns; // ascending
    std::vector<int> rows;    // ascending, counted from the top
    // The reduced row that source row y becomes, or -1 for a row that is dropped.
    std::vector<int> slotOfRow;

    int Width() const { return static_cast<int>(columns.size()); }
    int Height() const { return static_cast<int>(rows.size()); }
    int SlotOf(std::int64_t y) const
    {
        return y >= 0 && y < sourceHeight ? slotOfRow[static_cast<std::size_t>(y)] : -1;
    }
};

// What a reduced read keeps of the upright picture: the columns and the rows (counted from
// the bottom, as DIB rows are stored) that the thumbnail picks, joined with the grid the
// second copy is averaged from, each list ascending; and where each copy finds its own
// columns and rows among them (indices into columns and rows, ascending).
struct ReducedGrid {
    std::vector<int> columns;
    std::vector<int> rows;
    std::vector<int> thumbnailColumns;
    std::vector<int> thumbnailRows;
    // The second copy's size (0 × 0 without one) and its grid: the cells of its pixels split
    // these columns and rows evenly among them.
    ReducedSize second;
    std::vector<int> secondColumns;
    std::vector<int> secondRows;
};

// The grid of an upright width × height picture for the box, or nullopt where the thumbnail
// keeps the whole picture: it is not larger than the box on both sides, or its reduced width,
// or its upright width when it is turned, would be under 8 pixels.
std::optional<ReducedGrid> PlanReducedGrid(int uprightWidth, int uprightHeight, const ReductionBox& box);

// The size of the second copy of an upright width × height picture: fitted into size × size
// when it is larger on a side, else its own (sides at least 1).
ReducedSize SecondCopySize(int uprightWidth, int uprightHeight, int size);

// The columns (and rows, bottom first) a second copy of the given size is averaged from: twice
// as many as it has, as far as the picture has them.
std::vector<int> SecondCopyPicks(int oldSize, int newSize);

// The second copy averaged from a packed DIB (uncompressed, 1, 4, 8, 24 or 32 bits): a new
// 24-bit packed DIB of the size whose every pixel is the mean of its cell of the DIB's
// pixels at the given columns and rows (rows counted from the bottom; each list split evenly
// among the new pixels, so twice as many give cells of 2 × 2). Empty when the DIB cannot be
// measured, a pick lies outside it, there are fewer picks than new pixels, or memory is short.
GlobalBlock AveragedCopy(std::span<const std::uint8_t> dib, std::span<const int> columns, std::span<const int> rows,
                         ReducedSize size);

// The reduction of a stored width × height picture for the box: the grid of PlanReducedGrid
// in the stored picture, or nullopt where it has none.
std::optional<RowReduction> PlanRowReduction(int width, int height, const ReductionBox& box);

// For a decoder that scales while it decodes (averaging, so not the same pixels as the
// reduction): the size of the picture divided by the largest whole factor that still leaves
// it larger than the box, and than the second copy, on both sides once upright (sides
// rounded up); nullopt when that factor is 1 or the reduction would not apply.
std::optional<ReducedSize> ScaledDecodeSize(int width, int height, const ReductionBox& box);

// Writes the kept pixels of decoded rows into the reduced rows of a DIB (bottom row first,
// bitCount 1, 4, 8, 24 or 32). The source pixels are in the DIB's own pixel layout.
class ReducedRows {
public:
    ReducedRows(const RowReduction& plan, int bitCount, std::uint8_t* pixels, std::size_t stride);

    const RowReduction& Plan() const { return plan_; }
    bool Keeps(std::int64_t y) const { return plan_.SlotOf(y) >= 0; }
    // Source row y, whole (sourceWidth pixels).
    void PutRow(std::int64_t y, const std::uint8_t* row) { PutSpan(y, 0, plan_.sourceWidth, row); }
    // Pixels x0 to x0 + count - 1 of source row y; `pixels` begins with pixel x0, which lies
    // on a byte boundary for depths under 8 bits.
    void PutSpan(std::int64_t y, std::int64_t x0, std::int64_t count, const std::uint8_t* pixels);
    // One pixel of a depth of 8 bits or more: bytes per pixel from `pixel`.
    void PutPixel(std::int64_t y, std::int64_t x, const std::uint8_t* pixel);
    // The reduced column of source column x, or -1.
    int ColumnSlotOf(std::int64_t x) const;

private:
    std::uint8_t* RowOfSlot(int slot) const;
    const RowReduction& plan_;
    int bitCount_;
    std::uint8_t* pixels_;
    std::size_t stride_;
};
