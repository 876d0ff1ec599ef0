// The abstract bitmap picture: a DIB (header, colour table, rows) inside the image block of
// a derived class, the device bitmap made from it, and its palette; drawing at natural size
// and stretched, erasing, moving, and the palette messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "picture/palette_holder.h"
#include "picture/picture.h"

class Bitmap : public Picture {
public:
    Bitmap() { Bitmap::InitMembers(); }
    ~Bitmap() override;
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;

    void InitMembers() override;

    void Draw(HDC dc, int x, int y) override;
    void DrawStretched(HDC dc, int x, int y, int cx, int cy, int stretchMode, int fitMode, int srcX, int srcY,
                       int srcWidth, int srcHeight) override;
    void Erase(HDC dc) override;
    void Move(HDC dc, int x, int y) override;
    // Draws the picture (or its source rectangle, when srcWidth and srcHeight are not 0) onto
    // pixelCx × pixelCy pixels of dc's target from its pixel (pixelX, pixelY): one picture
    // pixel per screen pixel when the sizes agree, whatever the window's device pixel ratio
    // (GetPixelRatio; units times the ratio are pixels).
    void DrawPixels(HDC dc, int pixelX, int pixelY, int pixelCx, int pixelCy, int stretchMode, int srcX = 0,
                    int srcY = 0, int srcWidth = 0, int srcHeight = 0);

    // Makes the palette and the device bitmap from info and bits; bitsOffset is the BMP
    // file's bfOffBits, or 0 to place the rows right after the colour table. 1 made, 0 failed.
    // With deviceDeferred it only places the rows and takes the size from the DIB.
    int CreateDdb(std::uint32_t bitsOffset);
    // The device bitmap and palette of a picture whose device was deferred, made now from
    // its DIB; 1 when the picture has a device bitmap afterwards.
    int EnsureDevice();
    int QueryNewPalette(HWND window);
    int PaletteChanged(HWND own, HWND changer);

    // The size fit mode makes of a requested cx × cy (5 inside, 3 height from width, 4 width
    // from height, others unchanged).
    void FitSize(int fitMode, int& cx, int& cy) const;

    DWORD rasterOp = 0;
    // The info header inside the image block, the bytes from it to the block's end, and the
    // bottom pixel row; non-owning views of the derived class's block.
    std::uint8_t* info = nullptr;
    std::size_t infoBytes = 0;
    std::uint8_t* bits = nullptr;
    HBITMAP ddb = nullptr;
    std::unique_ptr<PaletteHolder> palette;
    std::int16_t hasPalette = 0;
    std::int16_t bitCount = 0;
    // A picture that is only reduced and stored (a thumbnail, or any picture made away from
    // the window thread) gets no device bitmap and no palette when it is loaded or resized:
    // the first Draw makes them from the DIB. (While only a small part of it is drawn, that
    // part is drawn from the DIB and no device bitmap is made: see DrawPartFromRows.)
    bool deviceDeferred = false;

protected:
    // CreateDdb as it is without deferral: the palette and the device bitmap, always.
    int MakeDevice(std::uint32_t bitsOffset);
    // Deletes the device bitmap and the palette.
    void ReleaseDevice();
    // Converts the DIB's size and the point (0, 0) into logical units of dc.
    void TakeLogicalSize(HDC dc);
    void SelectOwnPalette(HDC dc) const;

private:
    class SourceDc;
    // A deferred picture without a device bitmap of which at most a quarter is drawn (a large
    // photo at 100 % in the full-size view) is drawn from its rows: only the pixels of that
    // part are converted for the screen, where a device bitmap of the whole would cost its
    // conversion and memory first. The source rectangle counts from the top row. False when
    // the picture is not drawn so (it needs its device bitmap).
    bool DrawPartFromRows(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcWidth, int srcHeight);
    // Points bits at the rows: bitsOffset as in CreateDdb, or after a colour table of
    // tableEntries. False when that lies outside the block.
    bool PlaceRows(const BITMAPINFOHEADER& header, std::uint32_t bitsOffset, DWORD tableEntries);
    void MakePalette();
};
