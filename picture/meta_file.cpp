/*
 * Loads a placeable Windows metafile and plays it scaled into a target rectangle. Construction
 * reads the file; Load checks the header, keeps the signed size of its bounding box and makes the
 * playable handle. Draw goes through DrawStretched, which works out the scale, to Play, which sets
 * a temporary mapping on the DC, plays the records and restores the mapping. Play also records the
 * target in drawnRect, which Erase and Move rely on.
 */
#include "picture/meta_file.h"

#include <cmath>
#include <string>

#include "foundation/file.h"
#include "platform/kernel/byte_reader.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"

// Decodes the little-endian fields without judging them; Load compares the key. Bytes 4 and 5 and
// whatever follows offset 15 are not read. Only a span that is too short gives nullopt.
std::optional<PlaceableHeader> ReadPlaceableHeader(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < kPlaceableHeaderSize)
        return std::nullopt;
    const std::uint8_t* p = bytes.data();
    PlaceableHeader h;
    h.key = LoadU32LE(p);
    h.left = static_cast<std::int16_t>(LoadU16LE(p + 6));
    h.top = static_cast<std::int16_t>(LoadU16LE(p + 8));
    h.right = static_cast<std::int16_t>(LoadU16LE(p + 10));
    h.bottom = static_cast<std::int16_t>(LoadU16LE(p + 12));
    h.inch = LoadU16LE(p + 14);
    return h;
}

// Play skips these records because each would replace or alter the window and viewport mapping it
// has just set to fit the picture.
bool IsMappingRecord(WORD function)
{
    switch (function) {
    case META_SETMAPMODE:
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: return true;
    default: return false;
    }
}

// InitMembers has to run before the brush is created, since it sets the handles to null without
// deleting them.
MetaFile::MetaFile(HWND window, HINSTANCE instance, const char* path, BYTE red, BYTE green, BYTE blue)
{
    MetaFile::InitMembers();
    MetaFile::SetClassInfo();
    hwnd = window;
    hInstance = instance;
    viewBaseX = 800.0;
    viewBaseY = 600.0;
    scale = 1.0;
    background = RGB(red, green, blue);
    brush = CreateSolidBrush(background);
    fileName.Assign(path);
    if (valid)
        valid = static_cast<std::int16_t>(MetaFile::Load());
}

MetaFile::~MetaFile()
{
    if (metafile)
        DeleteMetaFile(metafile);
    if (brush)
        DeleteObject(brush);
}

std::int32_t MetaFile::SetClassInfo() { return AssignClassInfo("MetaFile"); }

// The copy loads the file again by name and so owns its own metafile and brush; it does not share
// this object's handles.
std::unique_ptr<MObject> MetaFile::Clone() const
{
    return std::unique_ptr<MObject>(new (std::nothrow) MetaFile(
        hwnd, hInstance, fileName.GetText(), GetRValue(background), GetGValue(background), GetBValue(background)));
}

void MetaFile::InitMembers()
{
    Picture::InitMembers();
    windowExtX = windowExtY = fitX = fitY = 0;
    metafile = nullptr;
    brush = nullptr;
    header.reset();
}

int MetaFile::Load()
{
    // 1. The file.
    File file(fileName, File::kReadMode);
    if (file.GetStatus() != File::kReady || file.GetSize() == 0)
        return 0;
    // 2. The placeable header.
    std::array<std::uint8_t, kPlaceableHeaderSize> head{};
    const WORD read = file.Read(head.data(), static_cast<int>(head.size()));
    if (read != File::kReady && read != File::kAtEnd)
        return 0;
    // The array always has the full header size, so the optional is never empty here. After a
    // short read the missing bytes are zero.
    header = std::make_unique<PlaceableHeader>(*ReadPlaceableHeader(head));
    // 3. The key.
    if (header->key != kPlaceableKey) {
        MessageBox(hwnd, "File <" + std::string(fileName.View()) + "> is not a Windows Metafile(WMF)", "KALVER.DLL",
                   MB_OK);
        return 0;
    }
    // 4. The metafile bits.
    const DWORD size = file.GetSize();
    // Guards the unsigned subtraction below, which would wrap to a huge size for a file shorter
    // than the header.
    if (size <= kPlaceableHeaderSize)
        return 0;
    GlobalBlock bits = GlobalBlock::Allocate(size - kPlaceableHeaderSize);
    if (!bits)
        return 0;
    // Reading goes on where the header read stopped, so the block holds the metafile without its
    // placeable header.
    const WORD rest = file.ReadHuge(bits.bytes());
    if (rest != File::kReady && rest != File::kAtEnd)
        return 0;
    file.Close();
    // 5. Size of the bounding box. An empty box or a zero unit cannot be scaled.
    drawnRect = {};
    origin = {};
    // The sign is kept: a box whose right is less than its left gives a negative width, which Play
    // turns into a negative viewport extent.
    width = static_cast<std::int16_t>(header->right - header->left);
    height = static_cast<std::int16_t>(header->bottom - header->top);
    drawnRect.cx = width;
    drawnRect.cy = height;
    if (width == 0 || height == 0 || header->inch == 0)
        return 0;
    // 6. The logical extent that maps onto the base viewport.
    windowExtX = header->inch * 13.6;
    // 13.6 to 10.2 is 4:3, the same ratio as the 800 x 600 base viewport, so both axes get the
    // same scale.
    windowExtY = header->inch * 10.2;
    // 7. The playable metafile.
    metafile = SetMetaFileBits(std::move(bits));
    return metafile ? 1 : 0;
}

// With a window the whole client area is filled and the given rectangle is ignored; the rectangle
// counts only when there is no window.
void MetaFile::FillBackground(HDC dc, int x, int y, int cx, int cy) const
{
    RECT area{x, y, x + cx, y + cy};
    if (hwnd)
        GetClientRect(hwnd, &area);
    FillRect(dc, &area, brush);
}

// The last six arguments are ignored. Without a usable picture only the background is painted, and
// scale and drawnRect stay as they were.
void MetaFile::DrawStretched(HDC dc, int x, int y, int cx, int cy, int, int, int, int, int, int)
{
    if (!valid || width == 0 || height == 0) {
        FillBackground(dc, x, y, cx, cy);
        return;
    }
    fitX = windowExtX / viewBaseX * cx;
    fitY = windowExtY / viewBaseY * cy;
    const double w = std::abs(static_cast<double>(width));
    const double h = std::abs(static_cast<double>(height));
    // The box is fitted by width when it is at least as wide as 4:3, otherwise by height. With
    // inch 1000 and cx 800, fitX is 13600; a box of 6800 x 3400 gives scale 2, so Play maps 13600
    // units to 1600 pixels and the box comes out 800 wide and 400 high.
    if (w / h >= 4.0 / 3.0)
        scale = fitX / w;
    else
        scale = fitY / h;
    Play(dc, x, y, cx, cy);
}

void MetaFile::Play(HDC dc, int x, int y, int cx, int cy)
{
    // 1. The background.
    FillBackground(dc, x, y, cx, cy);
    // 2, 3. The drawing's own mapping: its bounding box from the top-left corner, y growing
    // the way the box grows (down for the usual files).
    const int previousMode = SetMapMode(dc, MM_ANISOTROPIC);
    SIZE previousWindowExt{};
    SIZE previousViewportExt{};
    POINT previousWindowOrg{};
    // GDI ignores extent changes in the fixed mapping modes, so the anisotropic mode has to be set
    // first.
    SetWindowExtEx(dc, static_cast<int>(windowExtX), static_cast<int>(windowExtY), &previousWindowExt);
    const int signX = width < 0 ? -1 : 1;
    const int signY = height < 0 ? -1 : 1;
    // A negative extent flips its axis, so that a box running from a higher to a lower coordinate
    // still grows right and down from its corner.
    SetViewportExtEx(dc, static_cast<int>(signX * viewBaseX * scale), static_cast<int>(signY * viewBaseY * scale),
                     &previousViewportExt);
    // The box's left and top land on the viewport origin the DC already has, which Play does not
    // change.
    SetWindowOrgEx(dc, header->left, header->top, &previousWindowOrg);
    // 4. The records, without those that change the mapping.
    EnumMetaFile(
        dc, metafile,
        [](HDC target, HANDLETABLE* table, const METARECORD* record, int objects, LPARAM) {
            // A skipped record still returns 1, because 0 would end the enumeration.
            if (!IsMappingRecord(record->rdFunction))
                PlayMetaFileRecord(target, table, record, static_cast<UINT>(objects));
            return 1;
        },
        0);
    // 5. Back to the mapping that was in force.
    SetWindowOrgEx(dc, previousWindowOrg.x, previousWindowOrg.y, nullptr);
    // The extents are restored while the DC is still anisotropic; after a return to a fixed mode
    // these calls would have no effect.
    SetWindowExtEx(dc, previousWindowExt.cx, previousWindowExt.cy, nullptr);
    SetViewportExtEx(dc, previousViewportExt.cx, previousViewportExt.cy, nullptr);
    SetMapMode(dc, previousMode);
    drawnRect = {static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), static_cast<std::int16_t>(cx),
                 static_cast<std::int16_t>(cy)};
}

void MetaFile::Draw(HDC dc, int x, int y) { DrawStretched(dc, x, y, width, height, 0, 0, 0, 0, 0, 0); }

// PatBlt paints with the brush selected into dc, not with this object's own brush. Until the first
// drawing, drawnRect is the box's size at 0, 0, as Load left it.
void MetaFile::Erase(HDC dc)
{
    if (valid)
        PatBlt(dc, drawnRect.x, drawnRect.y, drawnRect.cx, drawnRect.cy, PATCOPY);
}

void MetaFile::Move(HDC dc, int x, int y)
{
    // Erasing comes first because drawing overwrites drawnRect, the only record of the old place.
    Erase(dc);
    Draw(dc, x, y);
}
