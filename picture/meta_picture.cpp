/*
 * Renders a metafile into a bitmap that the picture then owns like any other. SetRenderParams must
 * come before Render, since InitMembers leaves a size of 0 × 0. The MetaFile object exists only
 * while Render runs; what remains is the device bitmap and a DIB holding the same pixels.
 */
#include "picture/meta_picture.h"

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/user/window_paint.h"

CMeta2Bmp::CMeta2Bmp()
{
    CMeta2Bmp::InitMembers();
    CMeta2Bmp::SetClassInfo();
}

std::int32_t CMeta2Bmp::SetClassInfo() { return AssignClassInfo("CMeta2Bmp"); }

// A new default object, or null when memory runs out; the file name and the render settings are
// not carried over.
std::unique_ptr<MObject> CMeta2Bmp::Clone() const { return std::unique_ptr<MObject>(new (std::nothrow) CMeta2Bmp()); }

void CMeta2Bmp::InitMembers()
{
    CJpegGroup2Bmp::InitMembers();
    metaFile.reset();
    renderWidth = 0;
    renderHeight = 0;
    renderBits = 8;
    renderBackground = RGB(255, 255, 255);
}

void CMeta2Bmp::SetRenderParams(int renderW, int renderH, int bitsPerPixel, COLORREF backgroundColour)
{
    renderWidth = static_cast<std::int16_t>(renderW);
    renderHeight = static_cast<std::int16_t>(renderH);
    renderBits = static_cast<std::int16_t>(bitsPerPixel);
    renderBackground = backgroundColour;
}

int CMeta2Bmp::Render()
{
    // 1. The player.
    metaFile = std::make_unique<MetaFile>(hwnd, hInstance, fileName.GetText(), GetRValue(renderBackground),
                                          GetGValue(renderBackground), GetBValue(renderBackground));
    // 2. The bitmap, black until drawn.
    valid = 1;
    if (!CreateBlank(renderWidth, renderHeight, renderBits, true) || !ddb) {
        metaFile.reset();
        return 0;
    }
    // 3, 4. Play into a memory context that holds the device bitmap.
    WindowDc windowDc(hwnd);
    HDC memory = CreateCompatibleDC(windowDc);
    if (memory) {
        HGDIOBJ previous = SelectObject(memory, ddb);
        metaFile->DrawStretched(memory, 0, 0, renderWidth, renderHeight, COLORONCOLOR, 5, 0, 0, 0, 0);
        // The bitmap is taken out of the memory context first, because GetDIBits requires one that
        // is not selected into a context.
        SelectObject(memory, previous);
    }
    // 5. The rendered pixels (and at 8 bits the colour table) back into the DIB.
    const std::size_t headerBytes = static_cast<std::size_t>(bits - info);
    // The bytes between info and bits are the header and colour table, so the span lets GetDIBits
    // rewrite the table that the 8-bit indices refer to.
    GetDIBits(windowDc, ddb, 0, static_cast<UINT>(renderHeight), PixelBytes(), {info, headerBytes}, DIB_RGB_COLORS);
    // 6. Free the memory context and the metafile.
    if (memory)
        DeleteDC(memory);
    metaFile.reset();
    return 1;
}
