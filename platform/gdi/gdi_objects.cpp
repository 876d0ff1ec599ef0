/*
 * Creates, describes and deletes pens, brushes, fonts and palettes, and supplies the stock objects
 * and system colour brushes. The creating functions check and normalise a private copy of the
 * description, wrap it in a shared data object and register it for a handle. Later calls find the
 * object again by handle and expected type, so a wrong kind fails like a dead handle. Stock
 * objects are made on first request, then kept in static tables and handed out again. Their stock
 * flag is what protects them from deletion and palette changes.
 */
#include "platform/gdi/gdi_objects.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <array>
#include <cstring>
#include <map>

#include "platform/gdi/gdi_live_objects.h"
#include "platform/gdi/qt/gdi_object_data.h"

namespace {

constexpr std::size_t kMaxPaletteEntries = 1024;

LOGFONT StockFont(LONG height, BYTE pitchAndFamily, const char* face, LONG weight)
{
    LOGFONT font;
    font.lfHeight = height;
    font.lfWeight = weight;
    font.lfPitchAndFamily = pitchAndFamily;
    std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return font;
}

// Registers a new object on each call for most indices, so GetStockObject has to remember the
// result.
HGDIOBJ MakeStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0}));
    case LTGRAY_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, RGB(192, 192, 192), 0}));
    case GRAY_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0}));
    case DKGRAY_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, RGB(64, 64, 64), 0}));
    case BLACK_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0}));
    case NULL_BRUSH: return GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_NULL, 0, 0}));
    case WHITE_PEN: return GdiRegisterStock(std::make_shared<PenData>(LOGPEN{PS_SOLID, {1, 0}, RGB(255, 255, 255)}));
    case BLACK_PEN: return GdiRegisterStock(std::make_shared<PenData>(LOGPEN{PS_SOLID, {1, 0}, RGB(0, 0, 0)}));
    case NULL_PEN: return GdiRegisterStock(std::make_shared<PenData>(LOGPEN{PS_NULL, {1, 0}, 0}));
    // The display fonts: a sans face for the system and variable fonts, a fixed face for
    // the fixed ones (the text view's font), sized like the fonts of a 96 dpi display.
    case SYSTEM_FONT:
    case DEVICE_DEFAULT_FONT:
        return GdiRegisterStock(
            std::make_shared<FontData>(StockFont(16, VARIABLE_PITCH | FF_SWISS, "System", FW_BOLD)));
    case ANSI_VAR_FONT:
        return GdiRegisterStock(
            std::make_shared<FontData>(StockFont(-11, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif", FW_NORMAL)));
    case SYSTEM_FIXED_FONT:
    case OEM_FIXED_FONT:
        return GdiRegisterStock(
            std::make_shared<FontData>(StockFont(-13, FIXED_PITCH | FF_MODERN, "Fixedsys", FW_NORMAL)));
    case ANSI_FIXED_FONT:
        return GdiRegisterStock(
            std::make_shared<FontData>(StockFont(-13, FIXED_PITCH | FF_MODERN, "Courier", FW_NORMAL)));
    // The default palette already has a handle, so nothing is registered here.
    case DEFAULT_PALETTE: {
        return DefaultPalette()->handle;
    }
    default: return nullptr;
    }
}

// Copies the whole description or nothing: a buffer smaller than Out gives 0 and is not written
// to. Callers name T and Out explicitly, because a lambda converts to the describe pointer only
// when its type need not be deduced.
template <class T, class Out>
int CopyOut(HGDIOBJ handle, int size, Out* out, Out (*describe)(const T&))
{
    auto object = GdiFindAs<T>(handle);
    if (!object || out == nullptr || size < static_cast<int>(sizeof(Out)))
        return 0;
    *out = describe(*object);
    return static_cast<int>(sizeof(Out));
}

} // namespace

HPEN CreatePen(int style, int width, COLORREF color)
{
    // A negative style turns into a huge unsigned value and so fails the range check in
    // CreatePenIndirect.
    LOGPEN pen{static_cast<UINT>(style), {width, 0}, color};
    return CreatePenIndirect(&pen);
}

HPEN CreatePenIndirect(const LOGPEN* pen)
{
    if (pen == nullptr || pen->lopnStyle > static_cast<UINT>(PS_INSIDEFRAME))
        return nullptr;
    LOGPEN copy = *pen;
    // Negative widths become 0, and y is cleared because the pen's width is in x alone. GetObject
    // reports these adjusted values and not the caller's.
    copy.lopnWidth.x = std::max<LONG>(copy.lopnWidth.x, 0);
    copy.lopnWidth.y = 0;
    return GdiRegister(std::make_shared<PenData>(copy));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    LOGBRUSH brush{BS_SOLID, color, 0};
    return CreateBrushIndirect(&brush);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush)
{
    // A pattern brush needs a bitmap, which a LOGBRUSH cannot carry here; it paints solid.
    if (brush == nullptr)
        return nullptr;
    LOGBRUSH copy = *brush;
    // The hatch must be in range too: BS_HATCHED with an lbHatch past HS_DIAGCROSS falls through
    // to solid. BS_NULL is kept so that the brush goes on painting nothing.
    const bool hatched = copy.lbStyle == BS_HATCHED && copy.lbHatch >= HS_HORIZONTAL && copy.lbHatch <= HS_DIAGCROSS;
    if (copy.lbStyle != BS_NULL && !hatched)
        copy.lbStyle = BS_SOLID;
    return GdiRegister(std::make_shared<BrushData>(copy));
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                 BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily,
                 const char* face)
{
    LOGFONT font;
    font.lfHeight = height;
    font.lfWidth = width;
    font.lfEscapement = escapement;
    font.lfOrientation = orientation;
    font.lfWeight = weight;
    font.lfItalic = italic;
    font.lfUnderline = underline;
    font.lfStrikeOut = strikeOut;
    font.lfCharSet = charSet;
    font.lfOutPrecision = outPrecision;
    font.lfClipPrecision = clipPrecision;
    font.lfQuality = quality;
    font.lfPitchAndFamily = pitchAndFamily;
    // At most LF_FACESIZE - 1 characters are copied, so a longer name is cut. A null face leaves
    // the name as LOGFONT initialises it.
    if (face != nullptr)
        std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&font);
}

HFONT CreateFontIndirect(const LOGFONT* font)
{
    if (font == nullptr)
        return nullptr;
    LOGFONT copy = *font;
    // A caller's structure may fill the whole name array without a terminator; ending it here
    // bounds later reads of the name.
    copy.lfFaceName[LF_FACESIZE - 1] = '\0';
    return GdiRegister(std::make_shared<FontData>(copy));
}

HPALETTE CreatePalette(const LOGPALETTE* palette) { return palette != nullptr ? CreatePalette(*palette) : nullptr; }

HPALETTE CreatePalette(const LOGPALETTE& palette)
{
    const std::size_t count = palette.palNumEntries;
    // palNumEntries is only a claim, so it is compared with the entries really present before that
    // many are copied. Surplus entries are ignored.
    if (palette.palVersion != 0x300 || count == 0 || count > kMaxPaletteEntries || palette.palPalEntry.size() < count)
        return nullptr;
    std::vector<PALETTEENTRY> entries(palette.palPalEntry.begin(), palette.palPalEntry.begin() + count);
    return GdiRegister(std::make_shared<PaletteData>(std::move(entries)));
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries)
{
    auto object = GdiFindAs<PaletteData>(palette);
    if (!object)
        return 0;
    const UINT size = static_cast<UINT>(object->entries.size());
    // A null buffer asks for the size, whatever start and count say.
    if (entries == nullptr)
        return size;
    if (start >= size)
        return 0;
    // start is below size here, so the subtraction cannot wrap. With 256 entries, start 250 and
    // count 10, n is 6.
    const UINT n = std::min(count, size - start);
    std::copy_n(object->entries.begin() + start, n, entries);
    return n;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries)
{
    auto object = GdiFindAs<PaletteData>(palette);
    // Stock palettes are shared by the whole program and so are read-only. Others are changed in
    // place under the same handle, and their number of entries stays fixed.
    if (!object || object->stock || entries == nullptr)
        return 0;
    const UINT size = static_cast<UINT>(object->entries.size());
    if (start >= size)
        return 0;
    const UINT n = std::min(count, size - start);
    std::copy_n(entries, n, object->entries.begin() + start);
    return n;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color)
{
    auto object = GdiFindAs<PaletteData>(palette);
    if (!object)
        return CLR_INVALID;
    UINT best = 0;
    int bestDistance = 0x7FFFFFFF;
    for (UINT i = 0; i < object->entries.size(); ++i) {
        const auto& e = object->entries[i];
        const int dr = e.peRed - GetRValue(color);
        const int dg = e.peGreen - GetGValue(color);
        const int db = e.peBlue - GetBValue(color);
        // At most 3 * 255 * 255 = 195075, so it fits an int and lies below the starting
        // bestDistance. For red 200, an entry of red 255 (55 squared, 3025) beats one of red 128
        // (72 squared, 5184).
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return best;
}

BOOL DeleteObject(HGDIOBJ object)
{
    auto found = GdiFind(object);
    // Icons share the handle table but are destroyed through DestroyIcon. Deleting a stock object
    // reports success and leaves it in place, so callers need not know where a handle came from.
    if (!found || found->kind == GdiKind::Icon)
        return FALSE;
    if (!found->stock)
        GdiUnregister(object);
    return TRUE;
}

HGDIOBJ GetStockObject(int index)
{
    // One slot per index up to SYSTEM_FIXED_FONT, the highest accepted. Repeated calls return the
    // same handle; an index without an object stays null and is tried again next time.
    static std::array<HGDIOBJ, SYSTEM_FIXED_FONT + 1> stock{};
    if (index < 0 || index > SYSTEM_FIXED_FONT)
        return nullptr;
    if (stock[index] == nullptr)
        stock[index] = MakeStockObject(index);
    return stock[index];
}

COLORREF GetSysColor(int index)
{
    // The desktop's colour scheme, as Qt's palette has it.
    const QPalette palette = QGuiApplication::instance() != nullptr ? QGuiApplication::palette() : QPalette();
    QColor colour;
    switch (index) {
    case COLOR_WINDOW: colour = palette.color(QPalette::Base); break;
    case COLOR_WINDOWTEXT: colour = palette.color(QPalette::WindowText); break;
    case COLOR_BTNFACE: colour = palette.color(QPalette::Window); break;
    case COLOR_BTNTEXT: colour = palette.color(QPalette::ButtonText); break;
    // An index not listed gives 0, which is also the value of black.
    default: return 0;
    }
    return RGB(colour.red(), colour.green(), colour.blue());
}

HBRUSH GetSysColorBrush(int index)
{
    static std::map<int, HBRUSH> brushes;
    // Checked before the map is touched, so unknown indices add no entries and never get the 0
    // from GetSysColor as a brush.
    if (index != COLOR_WINDOW && index != COLOR_WINDOWTEXT && index != COLOR_BTNFACE && index != COLOR_BTNTEXT)
        return nullptr;
    // A reference into the map, so the assignment below stores the new handle for later calls. The
    // brush keeps the colour in force at its first request, while GetSysColor reads the palette
    // each time.
    HBRUSH& brush = brushes[index];
    if (brush == nullptr)
        brush = GdiRegisterStock(std::make_shared<BrushData>(LOGBRUSH{BS_SOLID, GetSysColor(index), 0}));
    return brush;
}

int GetObject(HPEN pen, int size, LOGPEN* out)
{
    return CopyOut<PenData, LOGPEN>(pen, size, out, [](const PenData& p) { return p.pen; });
}

int GetObject(HBRUSH brush, int size, LOGBRUSH* out)
{
    return CopyOut<BrushData, LOGBRUSH>(brush, size, out, [](const BrushData& b) { return b.brush; });
}

int GetObject(HFONT font, int size, LOGFONT* out)
{
    return CopyOut<FontData, LOGFONT>(font, size, out, [](const FontData& f) { return f.font; });
}

// Gives the number of entries; their colours come from GetPaletteEntries. CreatePalette's limit of
// 1024 keeps its counts within a WORD.
int GetObject(HPALETTE palette, int size, WORD* out)
{
    return CopyOut<PaletteData, WORD>(palette, size, out,
                                      [](const PaletteData& p) { return static_cast<WORD>(p.entries.size()); });
}
