// Device contexts: the table of live contexts, creation, selection, colours and modes,
// SaveDC/RestoreDC and the device capabilities.
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_live_objects.h"

#include <QGuiApplication>
#include <QScreen>
#include <cstring>
#include <unordered_map>

#include "platform/gdi/qt/gdi_device_context.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/kernel/handle_table.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

constexpr std::uint8_t kDcHandleTag = 0x44;

// The table owns the contexts and is built on first use. Each context lies behind its own pointer,
// so what FindDC returns stays valid while other contexts come and go, until DeleteDC.
HandleTable<std::unique_ptr<DeviceContext>>& Contexts()
{
    static HandleTable<std::unique_ptr<DeviceContext>> contexts(kDcHandleTag);
    return contexts;
}

// One depth for the whole process: it changes what GetDeviceCaps reports for every context, not
// how pixels are stored.
int g_displayBitsPerPixel = 24;

DcState DefaultState()
{
    DcState state;
    state.pen = GdiFindAs<PenData>(GetStockObject(BLACK_PEN));
    state.brush = GdiFindAs<BrushData>(GetStockObject(WHITE_BRUSH));
    state.font = GdiFindAs<FontData>(GetStockObject(SYSTEM_FONT));
    state.palette = DefaultPalette();
    return state;
}

// Replaces the context's whole state with the defaults, so anything particular to a context must
// be set after this call, as CreateSurfaceDC does with its pixel scale.
HDC Register(std::unique_ptr<DeviceContext> context)
{
    context->state = DefaultState();
    if (context->kind == DeviceContext::Kind::Memory)
        context->state.bitmap = DefaultMemoryBitmap();
    return reinterpret_cast<HDC>(Contexts().Insert(std::move(context)));
}

bool IsDisplayDriver(const char* driver) { return driver != nullptr && std::strcmp(driver, "DISPLAY") == 0; }

// The old handle is read before the slot is overwritten, because the move drops the slot's share
// of the old object.
template <class T>
HGDIOBJ Swap(std::shared_ptr<T>& slot, std::shared_ptr<T> object)
{
    HGDIOBJ previous = HandleOf(slot);
    slot = std::move(object);
    return previous;
}

// An unknown context gives V{}, which can equal a real previous value: SetTextColor returns 0 both
// on failure and when the old colour was black.
template <class T, class V>
V SetValue(HDC dc, T DcState::*member, V value)
{
    DeviceContext* context = FindDC(dc);
    if (context == nullptr)
        return V{};
    const V previous = static_cast<V>(context->state.*member);
    context->state.*member = value;
    return previous;
}

template <class T>
T GetValue(HDC dc, T DcState::*member, T fallback)
{
    DeviceContext* context = FindDC(dc);
    return context != nullptr ? context->state.*member : fallback;
}

QSize ScreenSize()
{
    if (QGuiApplication::instance() != nullptr)
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            return screen->geometry().size();
    // Used when no GUI application is running or it has no primary screen, so the capabilities
    // still have usable sizes.
    return {1024, 768};
}

} // namespace

DeviceContext* FindDC(HDC dc)
{
    auto* found = Contexts().Find(reinterpret_cast<std::uintptr_t>(dc));
    return found != nullptr ? found->get() : nullptr;
}

// A memory context draws into whatever bitmap is selected now, so the pointer must be fetched
// again after SelectObject or RestoreDC. Display and information contexts have no target, and
// drawing code has to expect null.
QImage* DeviceContext::Target()
{
    switch (kind) {
    case Kind::Surface: return surface;
    case Kind::Memory: return state.bitmap ? &state.bitmap->image : nullptr;
    default: return nullptr;
    }
}

QRegion DeviceContext::DrawableRegion()
{
    QImage* target = Target();
    if (target == nullptr || target->isNull())
        return {};
    QRegion region(target->rect());
    // The visible region belongs to the context and not to its state: SaveDC and RestoreDC leave
    // it alone, and no clip selected by a caller can reach beyond it.
    if (visible)
        region &= *visible;
    if (state.clip)
        region &= *state.clip;
    return region;
}

// Monochrome bitmaps are held as 32-bit pixels, so drawing can leave other colours in them. This
// pass turns each touched pixel back into pure black or white, and drawing code must call it with
// the area it wrote.
void DeviceContext::FinishDrawing(const QRect& touched)
{
    if (!Monochrome())
        return;
    QImage& image = state.bitmap->image;
    // Callers may pass a rectangle that reaches past the bitmap, as Transfer does with its
    // unclipped destination.
    const QRect r = touched & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const std::uint32_t p = row[x];
            const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            // The limit is a mean of 128 over the three channels: 200 + 100 + 84 = 384 turns
            // white, 128 + 128 + 127 = 383 turns black.
            row[x] = sum >= 3 * 128 ? 0xFFFFFFFFu : 0xFF000000u;
        }
    }
}

HDC CreateSurfaceDC(QImage* image, const QRegion* visible, double pixelRatio)
{
    // Written as a negated comparison so that a NaN ratio is refused too.
    if (image == nullptr || !(pixelRatio > 0.0))
        return nullptr;
    // The drawing code reads rows as 32-bit words, so the caller's image is converted in place.
    // The context keeps only the pointer, and the image must outlive it.
    if (!image->isNull() && image->format() != QImage::Format_RGB32)
        *image = image->convertToFormat(QImage::Format_RGB32);
    auto context = std::make_unique<DeviceContext>(DeviceContext::Kind::Surface, image);
    HDC dc = Register(std::move(context));
    DeviceContext* registered = FindDC(dc);
    // This has to come after Register, which resets the state, and before UnitsToPixels, which
    // converts the visible region through this mapping.
    registered->state.mapping.pixelScale = pixelRatio;
    if (visible != nullptr)
        registered->visible = registered->state.mapping.UnitsToPixels(*visible);
    return dc;
}

double GetPixelRatio(HDC dc)
{
    const DeviceContext* context = FindDC(dc);
    return context != nullptr ? context->state.mapping.pixelScale : 0.0;
}

HDC CreateCompatibleDC(HDC dc)
{
    // Null is accepted, but a stale handle is not. The given context is only checked; none of its
    // settings are carried over.
    if (dc != nullptr && FindDC(dc) == nullptr)
        return nullptr;
    return Register(std::make_unique<DeviceContext>(DeviceContext::Kind::Memory, nullptr));
}

HDC CreateDC(const char* driver, const char*, const char*, const void*)
{
    if (!IsDisplayDriver(driver))
        return nullptr;
    // This kind has no target, so transfers onto it draw nothing, while its state and capabilities
    // can be used as usual.
    return Register(std::make_unique<DeviceContext>(DeviceContext::Kind::Display, nullptr));
}

HDC CreateIC(const char* driver, const char*, const char*, const void*)
{
    if (!IsDisplayDriver(driver))
        return nullptr;
    return Register(std::make_unique<DeviceContext>(DeviceContext::Kind::Information, nullptr));
}

BOOL DeleteDC(HDC dc) { return Contexts().Remove(reinterpret_cast<std::uintptr_t>(dc)) != nullptr ? TRUE : FALSE; }

HGDIOBJ SelectObject(HDC dc, HGDIOBJ object)
{
    DeviceContext* context = FindDC(dc);
    auto found = GdiFind(object);
    if (context == nullptr || !found)
        return nullptr;
    DcState& s = context->state;
    // The kind decides which cast is valid, since static_pointer_cast checks nothing itself; an
    // object's kind must match its real type.
    switch (found->kind) {
    case GdiKind::Pen: return Swap(s.pen, std::static_pointer_cast<PenData>(found));
    case GdiKind::Brush: return Swap(s.brush, std::static_pointer_cast<BrushData>(found));
    case GdiKind::Font: return Swap(s.font, std::static_pointer_cast<FontData>(found));
    case GdiKind::Palette: return Swap(s.palette, std::static_pointer_cast<PaletteData>(found));
    case GdiKind::Bitmap:
        // Refused before anything changes, so the other kinds of context keep their state.
        if (context->kind != DeviceContext::Kind::Memory)
            return nullptr;
        return Swap(s.bitmap, std::static_pointer_cast<BitmapData>(found));
    // A region has no slot to swap: its area is copied into the clip, which is why
    // GetCurrentObject cannot give it back.
    case GdiKind::Region:
        // The region type, as a handle value, like the system this interface comes from.
        return reinterpret_cast<HGDIOBJ>(static_cast<std::intptr_t>(SelectClipRgn(dc, static_cast<HRGN>(object))));
    case GdiKind::Icon: return nullptr;
    }
    return nullptr;
}

HGDIOBJ GetCurrentObject(HDC dc, UINT type)
{
    DeviceContext* context = FindDC(dc);
    if (context == nullptr)
        return nullptr;
    const DcState& s = context->state;
    switch (type) {
    case OBJ_PEN: return HandleOf(s.pen);
    case OBJ_BRUSH: return HandleOf(s.brush);
    case OBJ_FONT: return HandleOf(s.font);
    case OBJ_PAL: return HandleOf(s.palette);
    case OBJ_BITMAP: return HandleOf(s.bitmap);
    default: return nullptr;
    }
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL)
{
    DeviceContext* context = FindDC(dc);
    // A handle to another kind of object gives null here, and the palette already selected stays.
    auto found = GdiFindAs<PaletteData>(palette);
    if (context == nullptr || !found)
        return nullptr;
    return static_cast<HPALETTE>(Swap(context->state.palette, std::move(found)));
}

UINT RealizePalette(HDC) { return 0; }

int UpdateColors(HDC dc) { return FindDC(dc) != nullptr ? TRUE : FALSE; }

COLORREF SetTextColor(HDC dc, COLORREF color) { return SetValue(dc, &DcState::textColor, color); }
COLORREF GetTextColor(HDC dc) { return GetValue(dc, &DcState::textColor, COLORREF{0}); }
COLORREF SetBkColor(HDC dc, COLORREF color) { return SetValue(dc, &DcState::bkColor, color); }
COLORREF GetBkColor(HDC dc) { return GetValue(dc, &DcState::bkColor, COLORREF{0}); }

int SetBkMode(HDC dc, int mode)
{
    // An unknown mode returns 0 and leaves the current one in place.
    return mode == TRANSPARENT || mode == OPAQUE ? SetValue(dc, &DcState::bkMode, mode) : 0;
}
int GetBkMode(HDC dc) { return GetValue(dc, &DcState::bkMode, 0); }

int SetStretchBltMode(HDC dc, int mode)
{
    // The range test relies on the mode constants being consecutive. HALFTONE is the value that
    // makes Transfer average when shrinking.
    return mode >= BLACKONWHITE && mode <= HALFTONE ? SetValue(dc, &DcState::stretchMode, mode) : 0;
}
int GetStretchBltMode(HDC dc) { return GetValue(dc, &DcState::stretchMode, 0); }

UINT SetTextAlign(HDC dc, UINT align) { return SetValue(dc, &DcState::textAlign, align); }
UINT GetTextAlign(HDC dc) { return GetValue(dc, &DcState::textAlign, UINT{0}); }

int SaveDC(HDC dc)
{
    DeviceContext* context = FindDC(dc);
    if (context == nullptr)
        return 0;
    // The copy shares the selected objects, so they stay alive while the level exists. Levels
    // count from 1: the first save returns 1.
    context->saved.push_back(context->state);
    return static_cast<int>(context->saved.size());
}

BOOL RestoreDC(HDC dc, int level)
{
    DeviceContext* context = FindDC(dc);
    if (context == nullptr)
        return FALSE;
    const int depth = static_cast<int>(context->saved.size());
    // Negative levels count back from the newest. With 3 saved, -1 gives 3 and -3 gives 1, while
    // -4 gives 0 and is refused, as is a level of 0.
    const int target = level < 0 ? depth + level + 1 : level;
    if (target < 1 || target > depth)
        return FALSE;
    context->state = std::move(context->saved[target - 1]);
    // Drops the restored level and all above it: restoring level 2 of 3 leaves only level 1.
    context->saved.resize(target - 1);
    return TRUE;
}

int GetDeviceCaps(HDC dc, int index)
{
    if (FindDC(dc) == nullptr)
        return 0;
    const QSize screen = ScreenSize();
    const bool palettized = g_displayBitsPerPixel <= 8;
    switch (index) {
    case DRIVERVERSION: return 0x030A;
    case TECHNOLOGY: return DT_RASDISPLAY;
    // Millimetres at 96 pixels per inch, as 25.4 / 96 equals 254 / 960: 1920 pixels give 508. The
    // factor has to agree with LOGPIXELSX and LOGPIXELSY below.
    case HORZSIZE: return screen.width() * 254 / 960;
    case VERTSIZE: return screen.height() * 254 / 960;
    case HORZRES: return screen.width();
    case VERTRES: return screen.height();
    case BITSPIXEL: return g_displayBitsPerPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    case NUMCOLORS: return palettized ? 20 : -1;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
               (palettized ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    // The diagonal of the 36 by 36 aspect above: 36 times the square root of 2 is about 50.9.
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return 96;
    // A depth of 8 gives 1 << 8 = 256 entries; above 8 bits there is no palette and the answer is
    // 0.
    case SIZEPALETTE: return palettized ? 1 << g_displayBitsPerPixel : 0;
    case NUMRESERVED: return palettized ? 20 : 0;
    case COLORRES: return palettized ? 18 : 24;
    default: return 0;
    }
}

// The old depth is saved in the initialiser, before the body overwrites it. Nested scopes must end
// in reverse order, as local variables do, for the first depth to come back.
ScopedDisplayBitsPerPixel::ScopedDisplayBitsPerPixel(int bitsPerPixel) : previous_(g_displayBitsPerPixel)
{
    g_displayBitsPerPixel = bitsPerPixel;
}

ScopedDisplayBitsPerPixel::~ScopedDisplayBitsPerPixel() { g_displayBitsPerPixel = previous_; }

// Counts contexts of every kind, each from its creation until DeleteDC.
int LiveDeviceContextCount() { return static_cast<int>(Contexts().size()); }
