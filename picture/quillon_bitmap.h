// CQuillonBitmap: the program's own compact QLB format. A small header, a palette, and the
// pixels as a GIF image data stream:
//   "QLB", width (4), height (4), bit count b (2), 2^b RGB triples, interlace flag (2, 0),
//   data length L (4), L bytes of LZW data; all little-endian, rows from the top down.
#pragma once
#include <cstdint>
#include <memory>

#include "picture/gif_picture.h"

class CQuillonBitmap : public CGif2Bmp {
public:
    CQuillonBitmap();
    CQuillonBitmap(HWND window, HINSTANCE instance, const char* path, DWORD rop);
    ~CQuillonBitmap() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    int Load() override;
    // The same for a thumbnail: only the rows and columns of the reduced picture are kept as
    // the image is decoded, where the reduction applies (reduce->reduced tells).
    int LoadReduced(ReducedRead* reduce);

private:
    bool DecodeContents(std::span<const std::uint8_t> data, ReducedRead* reduce);
};
