// CJpegGroup2Bmp: JPEG pictures. Load decodes with libjpeg straight into the BMP file image
// (8-bit grey or 24-bit colour); Save converts the picture's source file on disk (a BMP or
// GIF file) with the JPEG compression front end at the quality of the export dialog.
#pragma once
#include <cstdint>
#include <memory>

#include "picture/quillon_bitmap.h"

struct jpeg_decompress_struct;

// The quality the JPEG export dialog shows and edits, and the one the last dialog returned,
// which every Save uses. Both live while the program runs and are not stored.
extern int dialogQuality;
extern int exportQuality;

class CJpegGroup2Bmp : public CQuillonBitmap {
public:
    CJpegGroup2Bmp();
    CJpegGroup2Bmp(HWND window, HINSTANCE instance, const char* path, DWORD rop);
    ~CJpegGroup2Bmp() override;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    // 1 written, 6 failed.
    int Save(const char* target) override;
    int Load() override;

    std::unique_ptr<jpeg_decompress_struct> decompressor;

private:
    bool Decode(std::FILE* file);
};

// True when path ends in one of the given extensions, compared without regard to case (the
// directory search of this platform finds "photo.Jpg" for "*.jpg").
bool HasExtension(std::string_view path, std::initializer_list<std::string_view> extensions);
