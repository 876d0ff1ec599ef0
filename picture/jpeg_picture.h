// CJpegGroup2Bmp: JPEG pictures. Load decodes with libjpeg straight into the BMP file image
// (8-bit grey or 24-bit colour); Save converts the picture's source file on disk (a BMP or
// GIF file the front end reads), or else the picture in memory, with the JPEG compression
// front end at the quality the export dialog chose.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "picture/quillon_bitmap.h"

struct jpeg_decompress_struct;
struct CompressorImage;

class CJpegGroup2Bmp : public CQuillonBitmap {
public:
    CJpegGroup2Bmp();
    CJpegGroup2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop);
    ~CJpegGroup2Bmp() override;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // 1 written, 6 failed. Without a quality, at the one an export has before its dialog ran.
    int Save(const char* target) override;
    int Save(const char* target, int quality);
    int Load() override;
    // Decodes a JPEG held in memory (a camera's preview) as Load decodes a file; 1 or 0.
    int LoadFromBytes(std::span<const std::uint8_t> bytes);

    std::unique_ptr<jpeg_decompress_struct> decompressor;
    // Thumbnails only: with a box (both > 0) Load decodes at the smallest DCT scale whose
    // output is still larger than the box in both dimensions; 0 decodes at full size.
    std::int16_t scaleBoxCx = 0;
    std::int16_t scaleBoxCy = 0;
    // The full-size view: given the picture's size in the file, the smallest scale the view
    // shows it at; Load then decodes at the smallest DCT scale whose output is still at least
    // that large (at full size from 1 on). Unset (and with a box) it has no effect.
    std::function<double(std::int64_t width, std::int64_t height)> shownScaleFor;
    // The picture's size in the file, whatever scale it was decoded at.
    std::int32_t fileWidth = 0;
    std::int32_t fileHeight = 0;

private:
    // From the file, or from `memory` when there is no file.
    bool Decode(std::FILE* file, std::span<const std::uint8_t> memory = {});
};

// The numerator M of the decoding scale M/8 for a thumbnail of boxCx × boxCy: the smallest
// of 1, 2, 4 and 8 whose output (each side rounded up, as the library scales) is still
// larger than the box in both dimensions; 8 (full size) when none is.
int JpegThumbnailScale(std::int64_t width, std::int64_t height, int boxCx, int boxCy);

// The numerator M of the decoding scale M/8 for a picture shown at scale: the smallest of
// 1, 2, 4 and 8 whose output (each side rounded up, as the library scales) is at least the
// shown size (each side rounded up) in both dimensions.
int JpegViewScale(std::int64_t width, std::int64_t height, double scale);

// True when path ends in one of the given extensions, compared without regard to case (the
// directory search of this platform finds "photo.Jpg" for "*.jpg").
bool HasExtension(std::string_view path, std::initializer_list<std::string_view> extensions);

// Compresses rows already read into target at quality through the compression front end; 1
// written, 6 failed.
int WriteJpegFile(CompressorImage& source, const char* target, int quality);
