/*
 * Keeps metafiles as blocks of bytes in a handle table and plays them by turning each record into
 * calls on a device context. A metafile enters through SetMetaFileBits, which checks the header
 * alone; the records are walked and bounds-checked later, by EnumMetaFile. PlayMetaFile is that
 * walk with PlayMetaFileRecord as the callback, which passes a record on to the object, state or
 * drawing player by its function number. Objects made by records live in the HANDLETABLE of one
 * enumeration, and later records name them by index, so records must be played in file order. The
 * enumeration saves the device context before the first record, then restores it and deletes the
 * objects still in the table at the end.
 */
#include "platform/gdi/metafile.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_blit.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/qt/gdi_object_data.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_region.h"
#include "platform/gdi/gdi_text.h"
#include "platform/gdi/metafile_records.h"
#include "platform/gdi/metafile_shapes.h"
#include "platform/kernel/handle_table.h"

// Owned by the table in LiveMetaFiles; callers hold a handle value instead of a pointer to it.
struct MetaFileObject {
    // The data from the metafile header on. Records are read in place from here, so spans handed
    // to callbacks are valid only as long as this object.
    GlobalBlock bits;
};

namespace {

constexpr std::size_t kMetaHeaderSize = 18;
// A 32-bit size and a 16-bit function number: the three words that EnumMetaFile demands as the
// least record size.
constexpr std::size_t kRecordHeaderSize = 6;
// Either of these two option bits tells META_EXTTEXTOUT that a rectangle stands between its four
// fixed words and the text.
constexpr UINT ETO_OPAQUE_FLAG = 0x0002;
constexpr UINT ETO_CLIPPED_FLAG = 0x0004;

// The live metafiles, so that a stale handle is refused instead of followed.
constexpr std::uint8_t kMetaFileHandleTag = 0x4D;

HandleTable<std::unique_ptr<MetaFileObject>>& LiveMetaFiles()
{
    // A local static is built on first use, so the table exists however early another static
    // object asks for it.
    static HandleTable<std::unique_ptr<MetaFileObject>> live(kMetaFileHandleTag);
    return live;
}

// The pointer is borrowed from the table and dangles once DeleteMetaFile has removed the entry. An
// unknown handle gives nullptr.
MetaFileObject* FindLive(HMETAFILE handle)
{
    auto* found = LiveMetaFiles().Find(reinterpret_cast<std::uintptr_t>(handle));
    return found != nullptr ? found->get() : nullptr;
}

// The header of a metafile: type 1 or 2, a header of 9 words inside the data.
bool HasMetaHeader(std::span<const BYTE> bits)
{
    // Also covers EnumMetaFile, which reads the object count at offset 10 without a size check of
    // its own.
    if (bits.size() < kMetaHeaderSize)
        return false;
    const WORD type = LoadU16LE(bits.data());
    const WORD headerWords = LoadU16LE(bits.data() + 2);
    return (type == 1 || type == 2) && headerWords == 9;
}

// Puts a new object into the first free slot; an object without room is deleted.
void Remember(HANDLETABLE* table, UINT objects, HGDIOBJ object)
{
    if (!object)
        return;
    if (table) {
        const std::size_t n = std::min<std::size_t>(objects, table->objectHandle.size());
        for (std::size_t i = 0; i < n; ++i)
            if (table->objectHandle[i] == nullptr) {
                table->objectHandle[i] = object;
                return;
            }
    }
    // Reached when there is no table or no free slot. Remember owns the object it is given, and no
    // record could name it now, so keeping it would leak it.
    DeleteObject(object);
}

// A missing table, an index past the end and an empty slot all give nullptr, so callers need one
// test before they use the object.
HGDIOBJ Slot(HANDLETABLE* table, WORD index)
{
    if (!table || index >= table->objectHandle.size())
        return nullptr;
    return table->objectHandle[index];
}

// The object of a slot when it is of the kind a record asks for; a record naming an object
// of another kind is not played.
template <class Handle>
Handle SlotOf(HANDLETABLE* table, WORD index, GdiKind kind)
{
    HGDIOBJ object = Slot(table, index);
    const auto found = GdiFind(object);
    return found && found->kind == kind ? static_cast<Handle>(object) : nullptr;
}

// A DIB inside a record: its header and colour table, and its rows.
struct RecordDib {
    std::span<const BYTE> info;
    std::span<const BYTE> bits;
};

// Splits a packed DIB where its colour table ends, giving nothing unless it has a 40-byte header
// and a complete table.
std::optional<RecordDib> SplitDib(std::span<const BYTE> dib)
{
    if (dib.size() < 40)
        return std::nullopt;
    const DWORD headerSize = LoadU32LE(dib.data());
    const WORD bitCount = LoadU16LE(dib.data() + 14);
    DWORD colours = LoadU32LE(dib.data() + 32);
    if (headerSize != 40)
        return std::nullopt;
    // A colour count of 0 means the full table for the bit depth. With 4 bits per pixel that is 16
    // entries, so the rows begin at 40 + 4 * 16 = 104; with 24 bits it stays 0 and they begin at
    // 40.
    if (colours == 0 && bitCount <= 8)
        colours = 1u << bitCount;
    // Must come before the size is worked out: the count is taken straight from the data, and the
    // limit keeps the product small.
    if (colours > 256)
        return std::nullopt;
    const std::size_t infoSize = headerSize + 4 * std::size_t{colours};
    if (infoSize > dib.size())
        return std::nullopt;
    return RecordDib{dib.first(infoSize), dib.subspan(infoSize)};
}

// Points are stored x first, unlike the parameters of most other records here. The caller must
// have checked that 2 * count words follow first.
std::vector<POINT> ReadPoints(const MetaParams& p, std::size_t first, std::size_t count)
{
    std::vector<POINT> points(count);
    for (std::size_t i = 0; i < count; ++i)
        points[i] = {p.S(first + 2 * i), p.S(first + 2 * i + 1)};
    return points;
}

// The text of a record: count bytes from word first on.
std::string ReadText(const MetaParams& p, std::size_t first, std::size_t count)
{
    const auto bytes = p.From(first);
    return std::string(reinterpret_cast<const char*>(bytes.data()), std::min(count, bytes.size()));
}

// Builds the region by adding one rectangle for each left-right pair of each scan to an empty
// region. A record that ends inside a scan gives the region made of the scans before it. The
// caller owns the result.
HRGN RegionFromRecord(const MetaParams& p)
{
    // nextInChain, objectType, objectCount (2 words), regionSize, scanCount, maxScan, bounding box (4),
    // then each scan: count, top, bottom, count / 2 pairs left-right, count.
    if (!p.Has(11))
        return nullptr;
    const std::size_t scans = p.U(5);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    if (!region)
        return nullptr;
    std::size_t at = 11;
    for (std::size_t s = 0; s < scans; ++s) {
        // Checks the three leading words first, because count has to be read before the full
        // length of the scan is known.
        if (!p.Has(at + 3))
            break;
        const std::size_t count = p.U(at);
        const int top = p.S(at + 1);
        const int bottom = p.S(at + 2);
        if (!p.Has(at + 3 + count + 1))
            break;
        // The test on k + 1 drops an unpaired last word when count is odd.
        for (std::size_t k = 0; k + 1 < count; k += 2) {
            HRGN part = CreateRectRgn(p.S(at + 3 + k), top, p.S(at + 4 + k), bottom);
            CombineRgn(region, region, part, RGN_OR);
            DeleteObject(part);
        }
        // Three leading words, the pairs and the repeated count: a scan with one pair has count 2
        // and takes 6 words, so the next one after word 11 starts at word 17.
        at += 3 + count + 1;
    }
    return region;
}

// Five words of measurements are followed by eight single-byte fields and then the face name,
// which is why the reading changes from words to bytes at word 5.
HFONT FontFromRecord(const MetaParams& p)
{
    // Nine words are 10 bytes of measurements and the 8 byte fields, so bytes[0] to bytes[7]
    // exist. The face name may be missing altogether and is then empty.
    if (!p.Has(9))
        return nullptr;
    LOGFONT font;
    font.lfHeight = p.S(0);
    font.lfWidth = p.S(1);
    font.lfEscapement = p.S(2);
    font.lfOrientation = p.S(3);
    font.lfWeight = p.S(4);
    const auto bytes = p.From(5);
    font.lfItalic = bytes[0];
    font.lfUnderline = bytes[1];
    font.lfStrikeOut = bytes[2];
    font.lfCharSet = bytes[3];
    font.lfOutPrecision = bytes[4];
    font.lfClipPrecision = bytes[5];
    font.lfQuality = bytes[6];
    font.lfPitchAndFamily = bytes[7];
    const auto face = bytes.subspan(8);
    // Leaves room for the terminator. The name in the record may fill its space without a zero, so
    // the search is bounded by both the record and the field.
    const std::size_t n = std::min<std::size_t>(face.size(), LF_FACESIZE - 1);
    std::size_t len = 0;
    while (len < n && face[len] != 0)
        ++len;
    std::memcpy(font.lfFaceName, face.data(), len);
    font.lfFaceName[len] = '\0';
    return CreateFontIndirect(&font);
}

// Word 1 holds the number of entries, each four bytes long, starting at word 2. An empty palette
// or a cut-off entry list gives no palette at all.
HPALETTE PaletteFromRecord(const MetaParams& p)
{
    if (!p.Has(2))
        return nullptr;
    const std::size_t count = p.U(1);
    if (count == 0 || !p.Has(2 + 2 * count))
        return nullptr;
    LOGPALETTE palette;
    palette.palVersion = 0x300;
    palette.palNumEntries = static_cast<WORD>(count);
    const auto bytes = p.From(2);
    for (std::size_t i = 0; i < count; ++i)
        palette.palPalEntry.push_back({bytes[4 * i], bytes[4 * i + 1], bytes[4 * i + 2], bytes[4 * i + 3]});
    return CreatePalette(palette);
}

// The bitmap of an old BitBlt or StretchBlt record (a device-dependent bitmap stored in the
// record: type, width, height, bytes per row, planes and bits per pixel, then the rows).
HBITMAP BitmapFromRecord(std::span<const BYTE> bytes)
{
    if (bytes.size() < 10)
        return nullptr;
    // Sizes are read as signed 16-bit values, so 0x8000 and above turn negative and are refused
    // below along with zero.
    const int w = static_cast<std::int16_t>(LoadU16LE(bytes.data() + 2));
    const int h = static_cast<std::int16_t>(LoadU16LE(bytes.data() + 4));
    const int rowBytes = static_cast<std::int16_t>(LoadU16LE(bytes.data() + 6));
    const int planes = bytes[8];
    const int bitsPixel = bytes[9];
    if (w <= 0 || h <= 0 || rowBytes <= 0 || (planes * bitsPixel != 1 && planes * bitsPixel != 24))
        return nullptr;
    // Rows are padded to whole 16-bit words. A monochrome row 10 pixels wide takes (10 + 15) / 16
    // = 1 word, or 2 bytes; a 24-bit row of 5 pixels takes (120 + 15) / 16 = 8 words, or 16 bytes.
    // Any other row length is refused.
    const int needed = ((w * planes * bitsPixel + 15) / 16) * 2;
    if (rowBytes != needed)
        return nullptr;
    const auto rows = bytes.subspan(10);
    if (rows.size() < static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h))
        return nullptr;
    return CreateBitmap(w, h, static_cast<UINT>(planes), static_cast<UINT>(bitsPixel),
                        rows.first(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(h)));
}

// Draws a bitmap held in a record with StretchBlt through a memory context.
void BlitBitmap(HDC dc, HBITMAP bitmap, int x, int y, int w, int h, int sx, int sy, int sw, int sh, DWORD rop)
{
    HDC memory = CreateCompatibleDC(dc);
    if (!memory)
        return;
    HGDIOBJ previous = SelectObject(memory, bitmap);
    StretchBlt(dc, x, y, w, h, memory, sx, sy, sw, sh, rop);
    // The bitmap has to leave the memory context before the context goes and the caller deletes
    // the bitmap, since GDI does not delete a bitmap that is still selected.
    SelectObject(memory, previous);
    DeleteDC(memory);
}

// Creating records put their object into the table through Remember, and the others look it up by
// index. An empty slot is no error: the record then gives TRUE without selecting or deleting
// anything. Font, palette and region records also give TRUE when no object could be made.
BOOL PlayObjectRecord(HDC dc, HANDLETABLE* table, const METARECORD& r, const MetaParams& p, UINT objects)
{
    switch (r.rdFunction) {
    case META_CREATEPENINDIRECT: {
        if (!p.Has(5))
            return FALSE;
        LOGPEN pen;
        pen.lopnStyle = p.U(0);
        // The width is stored as a point of two words, so the colour begins at word 3.
        pen.lopnWidth = {p.S(1), p.S(2)};
        pen.lopnColor = p.U32(3);
        Remember(table, objects, CreatePenIndirect(&pen));
        return TRUE;
    }
    case META_CREATEBRUSHINDIRECT: {
        if (!p.Has(4))
            return FALSE;
        LOGBRUSH brush;
        brush.lbStyle = p.U(0);
        brush.lbColor = p.U32(1);
        brush.lbHatch = p.S(3);
        Remember(table, objects, CreateBrushIndirect(&brush));
        return TRUE;
    }
    case META_DIBCREATEPATTERNBRUSH: {
        if (!p.Has(2))
            return FALSE;
        // Both styles carry a packed DIB; a BS_PATTERN one always has RGB colours.
        const UINT usage = p.U(0) == BS_PATTERN ? DIB_RGB_COLORS : p.U(1);
        // A pattern that cannot be read still takes its slot, as a black brush.
        HBRUSH brush = CreateDIBPatternBrushPt(p.From(2), usage);
        // Remember ignores a null handle. Without the black brush the slot would stay free for the
        // next object, and later records would find other objects under their indexes.
        Remember(table, objects, brush != nullptr ? brush : CreateSolidBrush(RGB(0, 0, 0)));
        return TRUE;
    }
    case META_CREATEFONTINDIRECT: Remember(table, objects, FontFromRecord(p)); return TRUE;
    case META_CREATEPALETTE: Remember(table, objects, PaletteFromRecord(p)); return TRUE;
    case META_CREATEREGION: Remember(table, objects, RegionFromRecord(p)); return TRUE;
    case META_SELECTOBJECT:
        if (!p.Has(1))
            return FALSE;
        if (HGDIOBJ object = Slot(table, p.U(0)))
            SelectObject(dc, object);
        return TRUE;
    case META_SELECTPALETTE:
        if (!p.Has(1))
            return FALSE;
        if (HPALETTE palette = SlotOf<HPALETTE>(table, p.U(0), GdiKind::Palette))
            SelectPalette(dc, palette, FALSE);
        return TRUE;
    case META_DELETEOBJECT:
        if (!p.Has(1))
            return FALSE;
        if (HGDIOBJ object = Slot(table, p.U(0))) {
            DeleteObject(object);
            // Emptying the slot lets Remember use it again and keeps EnumMetaFile from deleting
            // the same object a second time at the end. The table is known to exist here because
            // Slot found an object in it.
            table->objectHandle[p.U(0)] = nullptr;
        }
        return TRUE;
    case META_REALIZEPALETTE: RealizePalette(dc); return TRUE;
    case META_SELECTCLIPREGION:
        if (!p.Has(1))
            return FALSE;
        // An empty slot removes the clip region; an object of another kind is no region.
        if (!Slot(table, p.U(0)) || SlotOf<HRGN>(table, p.U(0), GdiKind::Region))
            SelectClipRgn(dc, SlotOf<HRGN>(table, p.U(0), GdiKind::Region));
        return TRUE;
    default: return TRUE;
    }
}

// The parameter words a state record needs.
std::size_t StateRecordWords(WORD function)
{
    switch (function) {
    case META_SAVEDC: return 0;
    case META_SETBKMODE:
    case META_SETTEXTALIGN:
    case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE:
    case META_SETROP2:
    case META_SETMAPMODE:
    case META_RESTOREDC: return 1;
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT: return 4;
    // Colours fill two words as one 32-bit value; origins, extents and offsets have a y and an x
    // word. A new state record with another length needs its own case, because PlayStateRecord
    // relies on this count for its only size check.
    default: return 2;
    }
}

// Parameters lie in the record in reverse order of the GDI call, last one first. So word 1 is x
// and word 0 is y, and a rectangle reads left, top, right, bottom from words 3, 2, 1, 0.
BOOL PlayStateRecord(HDC dc, const METARECORD& r, const MetaParams& p)
{
    if (!p.Has(StateRecordWords(r.rdFunction)))
        return FALSE;
    switch (r.rdFunction) {
    case META_SETBKCOLOR: SetBkColor(dc, p.U32(0)); return TRUE;
    case META_SETTEXTCOLOR: SetTextColor(dc, p.U32(0)); return TRUE;
    case META_SETBKMODE: SetBkMode(dc, p.U(0)); return TRUE;
    case META_SETTEXTALIGN: SetTextAlign(dc, p.U(0)); return TRUE;
    case META_SETPOLYFILLMODE: SetPolyFillMode(dc, p.U(0)); return TRUE;
    case META_SETSTRETCHBLTMODE: SetStretchBltMode(dc, p.U(0)); return TRUE;
    case META_SETROP2: SetROP2(dc, p.U(0)); return TRUE;
    case META_SETMAPMODE: SetMapMode(dc, p.U(0)); return TRUE;
    case META_SAVEDC: SaveDC(dc); return TRUE;
    // Read as signed, since a negative level counts back from the current state: -1 restores the
    // most recently saved one.
    case META_RESTOREDC: RestoreDC(dc, p.S(0)); return TRUE;
    case META_SETWINDOWORG: SetWindowOrg(dc, p.S(1), p.S(0)); return TRUE;
    case META_SETWINDOWEXT: SetWindowExt(dc, p.S(1), p.S(0)); return TRUE;
    case META_SETVIEWPORTORG: SetViewportOrg(dc, p.S(1), p.S(0)); return TRUE;
    case META_SETVIEWPORTEXT: SetViewportExt(dc, p.S(1), p.S(0)); return TRUE;
    case META_OFFSETWINDOWORG: {
        POINT o{};
        GetWindowOrgEx(dc, &o);
        // The offset is added to the present origin: from (10, 20), a record with words 5 and 3
        // moves it to (13, 25).
        SetWindowOrg(dc, o.x + p.S(1), o.y + p.S(0));
        return TRUE;
    }
    case META_OFFSETVIEWPORTORG: {
        POINT o{};
        GetViewportOrgEx(dc, &o);
        SetViewportOrg(dc, o.x + p.S(1), o.y + p.S(0));
        return TRUE;
    }
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT: {
        // yDenom, yNum, xDenom, xNum; a zero denominator leaves the extent.
        if (p.S(0) == 0 || p.S(2) == 0)
            return TRUE;
        SIZE e{};
        if (r.rdFunction == META_SCALEWINDOWEXT) {
            GetWindowExtEx(dc, &e);
            // Multiplies before dividing, so that the fraction is not lost early: an extent of 100
            // scaled by 3 / 2 becomes 300 / 2 = 150, while 3 / 2 taken first would leave 100.
            SetWindowExt(dc, e.cx * p.S(3) / p.S(2), e.cy * p.S(1) / p.S(0));
        } else {
            GetViewportExtEx(dc, &e);
            SetViewportExt(dc, e.cx * p.S(3) / p.S(2), e.cy * p.S(1) / p.S(0));
        }
        return TRUE;
    }
    case META_INTERSECTCLIPRECT: IntersectClipRect(dc, p.S(3), p.S(2), p.S(1), p.S(0)); return TRUE;
    case META_EXCLUDECLIPRECT: ExcludeClipRect(dc, p.S(3), p.S(2), p.S(1), p.S(0)); return TRUE;
    case META_OFFSETCLIPRGN: OffsetClipRgn(dc, p.S(1), p.S(0)); return TRUE;
    default: return TRUE;
    }
}

// Plays the records that carry pixels, either as a packed DIB or as an old device-dependent
// bitmap. It is the last player in the chain, so a function number that none of them handles ends
// in its default and counts as played.
BOOL PlayDibRecord(HDC dc, const METARECORD& r, const MetaParams& p)
{
    switch (r.rdFunction) {
    case META_DIBBITBLT: {
        // Without a DIB (7 words) the record is a pattern operation on the destination.
        if (p.Words() == 7) {
            PatBlt(dc, p.S(6), p.S(5), p.S(4), p.S(3), p.U32(0));
            return TRUE;
        }
        if (!p.Has(8))
            return FALSE;
        const auto dib = SplitDib(p.From(8));
        if (!dib)
            return FALSE;
        // One width and height serve for source and destination, because this record stores a
        // single size.
        const int w = p.S(5);
        const int h = p.S(4);
        StretchDIBits(dc, p.S(7), p.S(6), w, h, p.S(3), p.S(2), w, h, dib->bits, dib->info, DIB_RGB_COLORS, p.U32(0));
        return TRUE;
    }
    case META_DIBSTRETCHBLT: {
        // Eleven words mean that no DIB follows; a record with one is longer, as the DIB header
        // alone takes 20 words after word 10. In this short form word 6 is skipped, so height,
        // width, y and x are at words 7 to 10 instead of 6 to 9.
        if (p.Words() == 11) {
            PatBlt(dc, p.S(10), p.S(9), p.S(8), p.S(7), p.U32(0));
            return TRUE;
        }
        if (!p.Has(10))
            return FALSE;
        const auto dib = SplitDib(p.From(10));
        if (!dib)
            return FALSE;
        StretchDIBits(dc, p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), dib->bits, dib->info,
                      DIB_RGB_COLORS, p.U32(0));
        return TRUE;
    }
    case META_STRETCHDIB: {
        if (!p.Has(11))
            return FALSE;
        const auto dib = SplitDib(p.From(11));
        if (!dib)
            return FALSE;
        // The colour use in word 2 moves the sizes and positions one word further than in
        // META_DIBSTRETCHBLT.
        StretchDIBits(dc, p.S(10), p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), dib->bits, dib->info, p.U(2),
                      p.U32(0));
        return TRUE;
    }
    case META_SETDIBTODEV: {
        // colour use, scan count, start scan, y and x in the DIB, height, width, y and x on the device.
        if (!p.Has(9))
            return FALSE;
        const auto dib = SplitDib(p.From(9));
        if (!dib)
            return FALSE;
        const int w = p.S(6);
        const int h = p.S(5);
        StretchDIBits(dc, p.S(8), p.S(7), w, h, p.S(4), p.S(3), w, h, dib->bits, dib->info, p.U(0), SRCCOPY);
        return TRUE;
    }
    case META_BITBLT: {
        if (p.Words() == 7) {
            PatBlt(dc, p.S(6), p.S(5), p.S(4), p.S(3), p.U32(0));
            return TRUE;
        }
        if (!p.Has(8))
            return FALSE;
        HBITMAP bitmap = BitmapFromRecord(p.From(8));
        if (!bitmap)
            return FALSE;
        const int w = p.S(5);
        const int h = p.S(4);
        BlitBitmap(dc, bitmap, p.S(7), p.S(6), w, h, p.S(3), p.S(2), w, h, p.U32(0));
        // The bitmap was made for this one record and never enters the handle table, so it must be
        // deleted here.
        DeleteObject(bitmap);
        return TRUE;
    }
    case META_STRETCHBLT: {
        // As with the DIB form, eleven words leave no room for a bitmap: its header alone would
        // take five words after word 10.
        if (p.Words() == 11) {
            PatBlt(dc, p.S(10), p.S(9), p.S(8), p.S(7), p.U32(0));
            return TRUE;
        }
        if (!p.Has(10))
            return FALSE;
        HBITMAP bitmap = BitmapFromRecord(p.From(10));
        if (!bitmap)
            return FALSE;
        BlitBitmap(dc, bitmap, p.S(9), p.S(8), p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), p.U32(0));
        DeleteObject(bitmap);
        return TRUE;
    }
    default: return TRUE;
    }
}

// Plays lines, shapes, text and pattern fills, and hands everything else to PlayDibRecord. Each
// case checks the record's length before it reads; counts inside the record are checked in a
// second step, once they can be read.
BOOL PlayDrawingRecord(HDC dc, const METARECORD& r, const MetaParams& p)
{
    switch (r.rdFunction) {
    case META_MOVETO:
        if (!p.Has(2))
            return FALSE;
        MoveTo(dc, p.S(1), p.S(0));
        return TRUE;
    case META_LINETO:
        if (!p.Has(2))
            return FALSE;
        LineTo(dc, p.S(1), p.S(0));
        return TRUE;
    case META_RECTANGLE:
    case META_ELLIPSE:
        if (!p.Has(4))
            return FALSE;
        if (r.rdFunction == META_RECTANGLE)
            Rectangle(dc, p.S(3), p.S(2), p.S(1), p.S(0));
        else
            Ellipse(dc, p.S(3), p.S(2), p.S(1), p.S(0));
        return TRUE;
    case META_ROUNDRECT:
        if (!p.Has(6))
            return FALSE;
        RoundRect(dc, p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0));
        return TRUE;
    case META_ARC:
    case META_CHORD:
    case META_PIE: {
        if (!p.Has(8))
            return FALSE;
        const ArcKind kind = r.rdFunction == META_ARC     ? ArcKind::Arc
                             : r.rdFunction == META_CHORD ? ArcKind::Chord
                                                          : ArcKind::Pie;
        // Passes on the result of the drawing call, where the other shapes give TRUE whatever
        // their call returns.
        return DrawArcShape(dc, kind, p.S(7), p.S(6), p.S(5), p.S(4), p.S(3), p.S(2), p.S(1), p.S(0));
    }
    case META_SETPIXEL:
        if (!p.Has(4))
            return FALSE;
        SetPixel(dc, p.S(3), p.S(2), p.U32(0));
        return TRUE;
    case META_POLYGON:
    case META_POLYLINE: {
        if (!p.Has(1))
            return FALSE;
        const std::size_t count = p.U(0);
        // One word for the count and two for each point: a triangle needs 7 words.
        if (!p.Has(1 + 2 * count))
            return FALSE;
        const auto points = ReadPoints(p, 1, count);
        if (r.rdFunction == META_POLYGON)
            Polygon(dc, points.data(), static_cast<int>(count));
        else
            Polyline(dc, points.data(), static_cast<int>(count));
        return TRUE;
    }
    // The number of polygons comes first, then the point count of each, then all points in one
    // run. Two polygons of 3 and 4 points need 1 + 2 + 2 * 7 = 17 words.
    case META_POLYPOLYGON: {
        if (!p.Has(1))
            return FALSE;
        const std::size_t polygons = p.U(0);
        // The counts must be known to lie inside the record before they are summed; the sum then
        // gives the length to check for the points.
        if (!p.Has(1 + polygons))
            return FALSE;
        std::vector<int> counts(polygons);
        std::size_t total = 0;
        for (std::size_t i = 0; i < polygons; ++i)
            total += counts[i] = p.U(1 + i);
        if (!p.Has(1 + polygons + 2 * total))
            return FALSE;
        const auto points = ReadPoints(p, 1 + polygons, total);
        PolyPolygon(dc, points.data(), counts.data(), static_cast<int>(polygons));
        return TRUE;
    }
    case META_TEXTOUT: {
        if (!p.Has(1))
            return FALSE;
        const std::size_t count = p.U(0);
        // Text is padded to whole words, and the position comes after it. Five characters take 3
        // words, from word 1 to word 3, so y is word 4 and x is word 5.
        const std::size_t textWords = (count + 1) / 2;
        if (!p.Has(1 + textWords + 2))
            return FALSE;
        const std::string text = ReadText(p, 1, count);
        TextOut(dc, p.S(2 + textWords), p.S(1 + textWords), text.data(), static_cast<int>(count));
        return TRUE;
    }
    case META_EXTTEXTOUT: {
        if (!p.Has(4))
            return FALSE;
        const int y = p.S(0);
        const int x = p.S(1);
        const std::size_t count = p.U(2);
        const UINT options = p.U(3);
        std::size_t at = 4;
        RECT rect{};
        // Only the option bits tell whether the rectangle is there. Without it the text starts at
        // word 4, with it at word 8.
        const bool hasRect = (options & (ETO_OPAQUE_FLAG | ETO_CLIPPED_FLAG)) != 0;
        if (hasRect) {
            if (!p.Has(8))
                return FALSE;
            // This rectangle is stored left, top, right, bottom, not reversed like the other
            // parameters.
            rect = {p.S(4), p.S(5), p.S(6), p.S(7)};
            at = 8;
        }
        const std::size_t textWords = (count + 1) / 2;
        if (!p.Has(at + textWords))
            return FALSE;
        const std::string text = ReadText(p, at, count);
        std::vector<int> dx;
        // Character distances are optional and used only when there is one for each character.
        // With a rectangle and 5 characters the text takes words 8 to 10 and the distances words
        // 11 to 15; a shorter record passes no distances.
        if (p.Has(at + textWords + count)) {
            for (std::size_t i = 0; i < count; ++i)
                dx.push_back(p.S(at + textWords + i));
        }
        ExtTextOut(dc, x, y, options, hasRect ? &rect : nullptr, text.data(), static_cast<UINT>(count),
                   dx.empty() ? nullptr : dx.data());
        return TRUE;
    }
    case META_PATBLT:
        if (!p.Has(6))
            return FALSE;
        PatBlt(dc, p.S(5), p.S(4), p.S(3), p.S(2), p.U32(0));
        return TRUE;
    default: return PlayDibRecord(dc, r, p);
    }
}

} // namespace

// Checks only the header, so a handle does not mean that the records are sound; EnumMetaFile finds
// damage when it reaches it. When the header is refused, the block passed in is released with the
// parameter.
HMETAFILE SetMetaFileBits(GlobalBlock bits)
{
    if (!HasMetaHeader(bits.bytes()))
        return nullptr;
    auto object = std::make_unique<MetaFileObject>();
    object->bits = std::move(bits);
    return reinterpret_cast<HMETAFILE>(LiveMetaFiles().Insert(std::move(object)));
}

// FALSE when the handle names no live metafile, as on a second deletion.
BOOL DeleteMetaFile(HMETAFILE metafile)
{
    return LiveMetaFiles().Remove(reinterpret_cast<std::uintptr_t>(metafile)) != nullptr ? TRUE : FALSE;
}

BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, const MFENUMPROC& proc, LPARAM data)
{
    const MetaFileObject* live = FindLive(metafile);
    if (live == nullptr)
        return FALSE;
    // This is a view of the metafile's own data, so proc must not delete the metafile while the
    // enumeration runs.
    const std::span<const BYTE> bits = live->bits.bytes();
    const WORD objects = LoadU16LE(bits.data() + 10);
    HANDLETABLE table;
    // The header's object count fixes the table size for the whole run; Remember fills free slots
    // but does not add any.
    table.objectHandle.assign(objects, nullptr);
    const int level = SaveDC(dc);

    BOOL result = TRUE;
    // The header length is in words. SetMetaFileBits accepts only 9, so the first record starts at
    // byte 18.
    std::size_t at = std::size_t{LoadU16LE(bits.data() + 2)} * 2;
    for (;;) {
        // Every record must hold its own header and lie inside the data.
        if (at + kRecordHeaderSize > bits.size()) {
            result = FALSE;
            break;
        }
        const DWORD words = LoadU32LE(bits.data() + at);
        const WORD function = LoadU16LE(bits.data() + at + 4);
        // Fewer than 3 words could not hold the record's own header, and a size of 0 would keep
        // the loop in place forever. Dividing the remaining bytes avoids doubling a 32-bit size
        // that could wrap: with 30 bytes of data and at = 18, up to 6 words are accepted.
        if (words < 3 || words > (bits.size() - at) / 2) {
            result = FALSE;
            break;
        }
        // Tested after the size, so the end record must be well formed too. It is not passed to
        // proc.
        if (function == META_EOF)
            break;
        const std::size_t bytes = std::size_t{words} * 2;
        // The parameters are what remains after the six header bytes: a record of 5 words has 10
        // bytes and so 4 bytes of parameters.
        METARECORD record{words, function, bits.subspan(at + kRecordHeaderSize, bytes - kRecordHeaderSize)};
        if (!proc(dc, &table, &record, objects, data)) {
            result = FALSE;
            break;
        }
        at += bytes;
    }

    // Restoring comes before the deletions because it deselects the objects the records selected,
    // and GDI objects should not be deleted while in use. A level of 0 means that SaveDC failed
    // and there is nothing to go back to.
    if (level)
        RestoreDC(dc, level);
    for (HGDIOBJ object : table.objectHandle)
        if (object)
            DeleteObject(object);
    return result;
}

// Can be called for a single record from any enumeration callback, with the table and count that
// callback received. Without a table, created objects are deleted at once and selecting by index
// does nothing.
BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT objects)
{
    if (!record)
        return FALSE;
    const MetaParams p(record->rdParm);
    switch (record->rdFunction) {
    case META_CREATEPENINDIRECT:
    case META_CREATEBRUSHINDIRECT:
    case META_DIBCREATEPATTERNBRUSH:
    case META_CREATEFONTINDIRECT:
    case META_CREATEPALETTE:
    case META_CREATEREGION:
    case META_SELECTOBJECT:
    case META_SELECTPALETTE:
    case META_DELETEOBJECT:
    case META_REALIZEPALETTE:
    case META_SELECTCLIPREGION: return PlayObjectRecord(dc, table, *record, p, objects);
    case META_SETBKCOLOR:
    case META_SETTEXTCOLOR:
    case META_SETBKMODE:
    case META_SETTEXTALIGN:
    case META_SETPOLYFILLMODE:
    case META_SETSTRETCHBLTMODE:
    case META_SETROP2:
    case META_SETMAPMODE:
    case META_SAVEDC:
    case META_RESTOREDC:
    case META_SETWINDOWORG:
    case META_SETWINDOWEXT:
    case META_SETVIEWPORTORG:
    case META_SETVIEWPORTEXT:
    case META_OFFSETWINDOWORG:
    case META_OFFSETVIEWPORTORG:
    case META_SCALEWINDOWEXT:
    case META_SCALEVIEWPORTEXT:
    case META_INTERSECTCLIPRECT:
    case META_EXCLUDECLIPRECT:
    case META_OFFSETCLIPRGN: return PlayStateRecord(dc, *record, p);
    // These records are accepted without effect, so a metafile that contains them plays on.
    case META_ESCAPE:
    case META_SETRELABS:
    case META_SETTEXTCHAREXTRA:
    case META_SETPALENTRIES: return TRUE;
    default: return PlayDrawingRecord(dc, *record, p);
    }
}

BOOL PlayMetaFile(HDC dc, HMETAFILE metafile)
{
    return EnumMetaFile(
        dc, metafile,
        [](HDC target, HANDLETABLE* table, const METARECORD* record, int objects, LPARAM) {
            // The result is dropped and 1 returned, so a record too short for its parameters is
            // passed over and playback goes on. PlayMetaFile gives FALSE only for a handle that is
            // not live or a record whose size does not fit the data.
            PlayMetaFileRecord(target, table, record, static_cast<UINT>(objects));
            return 1;
        },
        0);
}
