// A bitmap picture held as a complete BMP file image (file header, info header, colour table,
// bottom-up rows) in one block: BMP files, blank pictures, and reduction in size.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

#include "dib/row_reduction.h"
#include "foundation/mstring.h"
#include "picture/bitmap.h"
#include "platform/kernel/global_block.h"

class BitmapFile : public Bitmap {
public:
    BitmapFile();
    // Copies window, instance, raster operation and file name, then reads the file again: a
    // blank or reduced picture copies as its file on disk.
    BitmapFile(const BitmapFile& other);
    BitmapFile& operator=(const BitmapFile&) = delete;
    ~BitmapFile() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;

    void Resize(int cx, int cy, int mode) override;
    void Scale(float factor) override;
    // 1 written, 3 the file could not be created, 6 writing failed; 0 when not valid.
    int Save(const char* fileName) override;
    // Reads fileName as a BMP file: every file the BMP reader takes, RLE rows expanded.
    int Load() override;
    // The same for a thumbnail: the picture reduced as the reader reads it, where the
    // reduction applies (reduce->reduced tells).
    int LoadReduced(ReducedRead* reduce);
    // Makes the picture from a packed DIB (40-byte header, uncompressed rows at 1, 4, 8 or
    // 24 bits) by putting a file header before it, keeping its header fields; 1 or 0.
    int AdoptPackedDib(GlobalBlock dib);

    // A new zero-filled picture in BMP form; 1 made, 0 failed (narrower than 8 pixels, lower
    // than 1, or no memory). The previous image, if any, is released.
    int CreateBlank(int newWidth, int newHeight, int newBitCount, bool makeDdb);
    // CreateBlank without its 8-pixel minimum, for a picture read from a file, which may
    // be as narrow as one pixel.
    int CreateBlankOfAnyWidth(int newWidth, int newHeight, int newBitCount, bool makeDdb);
    // Image size of width × height pixels at bitCount (0 for another depth, a size beyond
    // the block limit, or when not valid); the row stride goes to *stride.
    DWORD ImageSizeFor(LONG pixelsWide, LONG pixelsHigh, DWORD* stride) const;
    // Picks whole source columns and rows into a picture of the new size.
    void ResampleTo(int newWidth, int newHeight);
    // The BMP file image ResampleTo would make, the picture itself unchanged; empty when it
    // cannot be made.
    GlobalBlock ResampledImage(int newWidth, int newHeight) const;
    // The same for the given source columns and rows (rows counted from the bottom): a
    // picture of as many columns and rows, each pixel the one picked.
    GlobalBlock PickedImage(std::span<const int> columns, std::span<const int> rows) const;
    void PickTo(std::span<const int> columns, std::span<const int> rows);

    // bfOffBits of the image; 0 without one.
    std::uint32_t OffBits() const;
    // The BMP file as Save writes it: the block up to bfSize, beginning with "BM".
    std::span<const std::uint8_t> FileImage();
    // The pixel rows as a span (bits to the end of the block).
    std::span<std::uint8_t> PixelBytes();

    GlobalBlock image;
    std::uint8_t* fileHeader = nullptr;
    MString fileName;

protected:
    // Points fileHeader, info and infoBytes at image.
    void AttachImage();
    // Gives up the image, the device bitmap and the palette.
    void ReleaseImage();

private:
    // Makes a resized BMP file image (from ResampledImage or PickedImage) the picture.
    void TakeResized(GlobalBlock fresh);
};

// Reads the info header of a BMP file without loading it; 1 when the file holds at least 54
// bytes beginning with "BM", otherwise 0.
int ReadBmpInfoHeader(std::string_view path, BITMAPINFOHEADER* header);
