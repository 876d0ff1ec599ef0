// CMeta2Bmp: a Windows metafile rendered into the picture's own bitmap, at a chosen size and
// depth on a background colour.
#pragma once
#include <cstdint>
#include <memory>

#include "picture/jpeg_picture.h"
#include "picture/meta_file.h"

class CMeta2Bmp : public CJpegGroup2Bmp {
public:
    CMeta2Bmp();
    ~CMeta2Bmp() override = default;

    std::int32_t SetClassInfo() override;
    std::unique_ptr<MObject> Clone() const override;
    void InitMembers() override;
    int Load() override { return Render(); }

    void SetRenderParams(int renderW, int renderH, int bitsPerPixel, COLORREF backgroundColour);
    // Makes the bitmap from fileName; 1 made (a file that is no metafile gives the background
    // alone), 0 when the bitmap cannot be made.
    int Render();

    std::unique_ptr<MetaFile> metaFile;
    std::int16_t renderWidth = 0;
    std::int16_t renderHeight = 0;
    std::int16_t renderBits = 8;
    COLORREF renderBackground = RGB(255, 255, 255);
};
