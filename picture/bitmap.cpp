/*
 * Draws a DIB held in a derived class's block, as a rule through a device bitmap made from it. The
 * derived class sets info and infoBytes, then calls CreateDdb, which finds the rows and makes the
 * palette and device bitmap, or leaves these two for EnsureDevice when deviceDeferred is set. Draw
 * and DrawStretched first try to draw a small part straight from the rows. The drawing methods
 * note the covered area in drawnRect, which Erase fills later.
 */
#include "picture/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "dib/dib_header.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/window_paint.h"

Bitmap::~Bitmap() { ReleaseDevice(); }

// Forgets the device bitmap without deleting it, so this suits an object that has none;
// ReleaseDevice is what deletes it.
void Bitmap::InitMembers()
{
    rasterOp = 0;
    info = nullptr;
    infoBytes = 0;
    bits = nullptr;
    ddb = nullptr;
    palette.reset();
    hasPalette = 0;
}

void Bitmap::ReleaseDevice()
{
    // The DIB pointers are left alone, so EnsureDevice can make the device bitmap again from the
    // same rows.
    palette.reset();
    hasPalette = 0;
    if (ddb) {
        DeleteObject(ddb);
        ddb = nullptr;
    }
}

namespace {

// The colour-table entries a palette is made of: all of them up to 8 bits, biClrUsed at 24.
DWORD PaletteEntries(const BITMAPINFOHEADER& header)
{
    switch (header.biBitCount) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    case 24: return header.biClrUsed;
    default: return 0;
    }
}

} // namespace

void Bitmap::MakePalette()
{
    palette.reset();
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return;
    bitCount = static_cast<std::int16_t>(header->biBitCount);
    const DWORD entries = PaletteEntries(*header);
    // At 24 bits the count comes straight from the header, so it is bounded before it sizes the
    // vector. With 0 entries the picture simply has no palette.
    if (entries == 0 || entries > 1024)
        return;
    LOGPALETTE logPalette;
    logPalette.palVersion = 0x300;
    logPalette.palNumEntries = static_cast<WORD>(entries);
    // An info block of 100 bytes with its 40-byte header has room for 15 colours; the loop then
    // fills entries 0 to 14.
    logPalette.palPalEntry.resize(entries);
    // Entries that the block does not hold stay black.
    for (DWORD i = 0; i < entries && kBitmapInfoHeaderSize + std::size_t{4} * (i + 1) <= infoBytes; ++i) {
        const RGBQUAD c = LoadDibColor({info, infoBytes}, i);
        logPalette.palPalEntry[i] = {c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
    }
    if (HPALETTE handle = CreatePalette(logPalette))
        palette = std::make_unique<PaletteHolder>(handle, static_cast<WORD>(entries));
}

void Bitmap::SelectOwnPalette(HDC dc) const
{
    if (hasPalette && palette) {
        SelectPalette(dc, palette->Handle(), FALSE);
        RealizePalette(dc);
    }
}

void Bitmap::TakeLogicalSize(HDC dc)
{
    const auto header = LoadInfoHeader({info, infoBytes});
    POINT size{header ? header->biWidth : 0, header ? header->biHeight : 0};
    DPtoLP(dc, &size, 1);
    width = static_cast<std::int16_t>(size.x);
    height = static_cast<std::int16_t>(size.y);
    // Where the device context has a shifted origin, device point (0, 0) is not logical (0, 0);
    // the blits use this point as their source corner.
    POINT zero{0, 0};
    DPtoLP(dc, &zero, 1);
    origin = {static_cast<std::int16_t>(zero.x), static_cast<std::int16_t>(zero.y)};
}

bool Bitmap::PlaceRows(const BITMAPINFOHEADER& header, std::uint32_t bitsOffset, DWORD tableEntries)
{
    std::size_t offset;
    if (bitsOffset != 0) {
        if (bitsOffset < kBitmapFileHeaderSize)
            return false;
        // The offset counts from the start of the file, but info begins behind the 14-byte file
        // header: 1078 becomes 1064, which is 40 bytes of header and 1024 of colour table.
        offset = bitsOffset - kBitmapFileHeaderSize;
    } else {
        offset = header.biSize + 4u * std::size_t{tableEntries};
    }
    // bits is changed only when the offset passes this test.
    if (offset > infoBytes)
        return false;
    bits = info + offset;
    return true;
}

int Bitmap::CreateDdb(std::uint32_t bitsOffset)
{
    if (!deviceDeferred)
        return MakeDevice(bitsOffset);
    if (!valid || info == nullptr)
        return 0;
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return 0;
    bitCount = static_cast<std::int16_t>(header->biBitCount);
    const DWORD entries = PaletteEntries(*header);
    // Above 1024 entries the table counts as empty, just as MakePalette makes no palette then.
    if (!PlaceRows(*header, bitsOffset, entries <= 1024 ? entries : 0))
        return 0;
    // The DIB's own size: the window's mapping is applied when the device bitmap is made.
    width = static_cast<std::int16_t>(header->biWidth);
    height = static_cast<std::int16_t>(header->biHeight);
    origin = {};
    return 1;
}

int Bitmap::EnsureDevice()
{
    if (ddb)
        return 1;
    if (!valid || info == nullptr || bits == nullptr || bits < info)
        return 0;
    // Turns the place of the rows back into a file offset, the reverse of PlaceRows: 1064 becomes
    // 1078. The result is not 0, so the rows stay where they were found and are not placed anew
    // behind the table.
    return MakeDevice(static_cast<std::uint32_t>(bits - info) + static_cast<std::uint32_t>(kBitmapFileHeaderSize));
}

int Bitmap::MakeDevice(std::uint32_t bitsOffset)
{
    if (!valid || info == nullptr)
        return 0;
    // The palette comes first: its entry count places the rows when bitsOffset is 0, and it must
    // be selected before the pixels are converted.
    MakePalette();
    hasPalette = palette ? 1 : 0;
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return 0;
    if (!PlaceRows(*header, bitsOffset, palette ? palette->Entries() : 0))
        return 0;
    const std::size_t offset = static_cast<std::size_t>(bits - info);

    WindowDc dc(hwnd);
    SelectOwnPalette(dc);
    if (ddb)
        DeleteObject(ddb);
    ddb = CreateDIBitmap(dc, {info, infoBytes}, CBM_INIT, {info + offset, infoBytes - offset}, DIB_RGB_COLORS);
    // Replaces the DIB's own size by one in the window's logical units, which the blits expect.
    TakeLogicalSize(dc);
    return ddb ? 1 : 0;
}

// A memory context holding the device bitmap, with the palette and the target's mapping,
// for one blit into dc.
class Bitmap::SourceDc {
public:
    SourceDc(const Bitmap& bitmap, HDC target) : dc_(CreateCompatibleDC(target))
    {
        if (!dc_)
            return;
        if (bitmap.hasPalette && bitmap.palette)
            SelectPalette(dc_, bitmap.palette->Handle(), FALSE);
        previous_ = SelectObject(dc_, bitmap.ddb);
        // With the same mapping mode on both sides, width and height mean the same extent in
        // source and target.
        SetMapMode(dc_, GetMapMode(target));
    }
    ~SourceDc()
    {
        if (!dc_)
            return;
        // GDI does not delete a bitmap that is still selected into a context, so it is taken out
        // before ddb can be released.
        SelectObject(dc_, previous_);
        DeleteDC(dc_);
    }
    SourceDc(const SourceDc&) = delete;
    SourceDc& operator=(const SourceDc&) = delete;
    operator HDC() const { return dc_; }

private:
    HDC dc_;
    HGDIOBJ previous_ = nullptr;
};

bool Bitmap::DrawPartFromRows(HDC dc, int x, int y, int cx, int cy, int srcX, int srcY, int srcWidth, int srcHeight)
{
    // For a 4000 x 3000 picture a part of 1600 x 1000 passes, as 6.4 million is not above 12
    // million; 2400 x 1600 gives 15.36 million and is refused. The 64-bit product cannot overflow
    // here for any screen-sized part. MM_TEXT and a ratio of 1 mean that units are pixels.
    if (ddb != nullptr || !deviceDeferred || info == nullptr || bits == nullptr || bits < info ||
        GetMapMode(dc) != MM_TEXT || GetPixelRatio(dc) != 1.0 || srcWidth <= 0 || srcHeight <= 0 ||
        std::int64_t{srcWidth} * srcHeight * 4 > std::int64_t{width} * height)
        return false;
    const auto header = LoadInfoHeader({info, infoBytes});
    if (!header)
        return false;
    SelectOwnPalette(dc);
    // The rows of a bottom-up DIB count from its bottom row.
    const std::int32_t rows = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    // With 3000 rows, a part from row 100 that is 600 high begins at 3000 - 100 - 600 = 2300 from
    // the bottom. A top-down DIB needs no conversion.
    const int dibY = header->biHeight > 0 ? rows - srcY - srcHeight : srcY;
    const auto offset = static_cast<std::size_t>(bits - info);
    StretchDIBits(dc, x, y, cx, cy, srcX, dibY, srcWidth, srcHeight, {bits, infoBytes - offset}, {info, infoBytes},
                  DIB_RGB_COLORS, rasterOp);
    return true;
}

void Bitmap::Draw(HDC dc, int x, int y)
{
    if (!valid)
        return;
    // What lies inside the clip box, cut from the picture when it is drawn from its rows.
    RECT clip{};
    if (ddb == nullptr && deviceDeferred && GetClipBox(dc, &clip) != ERROR) {
        // A picture drawn at x = -500 with the clip box starting at 0 gives left = 0 and a source
        // column of 500.
        const int left = std::max(x, static_cast<int>(clip.left));
        const int top = std::max(y, static_cast<int>(clip.top));
        const int right = std::min(x + width, static_cast<int>(clip.right));
        const int bottom = std::min(y + height, static_cast<int>(clip.bottom));
        if (right > left && bottom > top &&
            DrawPartFromRows(dc, left, top, right - left, bottom - top, left - x + origin.x, top - y + origin.y,
                             right - left, bottom - top)) {
            // The whole picture is noted, not just the clipped part, so that Erase covers all of
            // it.
            drawnRect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), width, height};
            return;
        }
    }
    if (!EnsureDevice())
        return;
    SelectOwnPalette(dc);
    SourceDc memory(*this, dc);
    if (!memory)
        return;
    drawnRect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), width, height};
    BitBlt(dc, x, y, width, height, memory, origin.x, origin.y, rasterOp);
}

void Bitmap::FitSize(int fitMode, int& cx, int& cy) const
{
    if (width == 0 || height == 0)
        return;
    const double w = width;
    const double h = height;
    switch (fitMode) {
    case 5:
        // A 400 x 200 picture asked into 100 x 100 takes this branch (1 < 2) and becomes 100 x 50;
        // asked into 300 x 100 it takes the other and becomes 200 x 100.
        if (cy != 0 && static_cast<double>(cx) / cy < w / h)
            cy = static_cast<int>(cx * h / w);
        else
            cx = static_cast<int>(cy * w / h);
        break;
    case 3: cy = static_cast<int>(cx * h / w); break;
    case 4: cx = static_cast<int>(cy * w / h); break;
    default: break;
    }
}

void Bitmap::DrawStretched(HDC dc, int x, int y, int cx, int cy, int stretchMode, int fitMode, int srcX, int srcY,
                           int srcWidth, int srcHeight)
{
    if (!valid)
        return;
    if (srcWidth != 0 && srcHeight != 0 && ddb == nullptr) {
        // Fitted on copies, so that the path through the device bitmap still starts from the size
        // asked for.
        int partCx = cx;
        int partCy = cy;
        FitSize(fitMode, partCx, partCy);
        SetStretchBltMode(dc, stretchMode);
        if (DrawPartFromRows(dc, x, y, partCx, partCy, srcX, srcY, srcWidth, srcHeight)) {
            drawnRect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(partCx),
                         static_cast<std::int16_t>(partCy)};
            return;
        }
    }
    if (!EnsureDevice())
        return;
    FitSize(fitMode, cx, cy);
    SetStretchBltMode(dc, stretchMode);
    SelectOwnPalette(dc);
    SourceDc memory(*this, dc);
    if (!memory)
        return;
    drawnRect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(cx),
                 static_cast<std::int16_t>(cy)};
    if (srcWidth != 0 && srcHeight != 0)
        StretchBlt(dc, x, y, cx, cy, memory, srcX, srcY, srcWidth, srcHeight, rasterOp);
    else
        StretchBlt(dc, x, y, cx, cy, memory, origin.x, origin.y, width, height, rasterOp);
}

void Bitmap::DrawPixels(HDC dc, int pixelX, int pixelY, int pixelCx, int pixelCy, int stretchMode, int srcX, int srcY,
                        int srcWidth, int srcHeight)
{
    if (!valid || !EnsureDevice())
        return;
    SetStretchBltMode(dc, stretchMode);
    SelectOwnPalette(dc);
    SourceDc memory(*this, dc);
    if (!memory)
        return;
    // What Erase covers: the units the pixels touch.
    const double ratio = GetPixelRatio(dc) > 0.0 ? GetPixelRatio(dc) : 1.0;
    // Rounded outwards: at a ratio of 1.5, 100 pixels from pixel 10 run from unit 6 to unit 74, a
    // width of 68.
    const int left = static_cast<int>(std::floor(pixelX / ratio));
    const int top = static_cast<int>(std::floor(pixelY / ratio));
    drawnRect = {static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                 static_cast<std::int16_t>(std::ceil((pixelX + pixelCx) / ratio) - left),
                 static_cast<std::int16_t>(std::ceil((pixelY + pixelCy) / ratio) - top)};
    if (srcWidth == 0 || srcHeight == 0) {
        srcX = origin.x;
        srcY = origin.y;
        srcWidth = width;
        srcHeight = height;
    }
    StretchBltPixels(dc, pixelX, pixelY, pixelCx, pixelCy, memory, srcX, srcY, srcWidth, srcHeight, rasterOp);
}

void Bitmap::Erase(HDC dc)
{
    if (valid)
        PatBlt(dc, drawnRect.x, drawnRect.y, drawnRect.cx, drawnRect.cy, PATCOPY);
}

void Bitmap::Move(HDC dc, int x, int y)
{
    // Erase has to come first, because Draw overwrites the rectangle it clears.
    Erase(dc);
    Draw(dc, x, y);
}

int Bitmap::QueryNewPalette(HWND window)
{
    if (!hasPalette || !palette)
        return 0;
    WindowDc dc(window);
    SelectPalette(dc, palette->Handle(), FALSE);
    // Counts the palette entries that were mapped anew; only then do the window's pixels need
    // repainting.
    const UINT changed = RealizePalette(dc);
    if (changed != 0) {
        InvalidateRect(window, nullptr, TRUE);
        return 1;
    }
    return 0;
}

int Bitmap::PaletteChanged(HWND own, HWND changer)
{
    // The window that caused the change must not answer it: realizing its palette again could send
    // the same message round without end.
    if (!hasPalette || !palette || (changer == own && own != nullptr))
        return 1;
    WindowDc dc(own);
    SelectPalette(dc, palette->Handle(), FALSE);
    if (RealizePalette(dc) != 0)
        UpdateColors(dc);
    // UpdateColors has matched the pixels on the screen to the new system palette, without a
    // repaint.
    return 0;
}
