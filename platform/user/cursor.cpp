/*
 * Keeps the program's mouse cursors in a handle table and shows the current one through Qt's
 * application-wide override cursor. Stock cursors are made on first request and created ones from
 * bit planes; both end up in the same table, and a registered handle is checked there before it is
 * loaded. Setting a cursor records the new handle and then brings Qt into line by pushing,
 * changing or popping one override. State is held in file-level variables without locks.
 */
#include "platform/user/cursor.h"
#include "platform/user/qt/window_object.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <map>
#include <memory>

#include "platform/kernel/handle_table.h"

struct CursorObject {
    QCursor cursor;
    bool stock = false; // a stock cursor stays for the program's lifetime
};

namespace {

// Cursor handles, stock and created, hold a slot of this table and its generation, so the
// handle of a destroyed cursor never names a newer one.
constexpr std::uint8_t kCursorHandleTag = 0x43;
HandleTable<std::unique_ptr<CursorObject>> liveCursors(kCursorHandleTag);
std::map<int, HCURSOR> stockCursors;
std::map<int, HCURSOR> cursorResources;
// Null has two meanings: with currentIsArrow true nothing has been set yet, with it false the
// cursor is hidden.
HCURSOR currentCursor = nullptr;
bool currentIsArrow = true; // the arrow is the cursor of every window class we show
// True while one override pushed from here lies on Qt's stack, so that it is popped exactly once.
bool overrideActive = false;

Qt::CursorShape StockShape(int id)
{
    switch (id) {
    case IDC_IBEAM.id: return Qt::IBeamCursor;
    case IDC_WAIT.id: return Qt::WaitCursor;
    case IDC_CROSS.id: return Qt::CrossCursor;
    case IDC_UPARROW.id: return Qt::UpArrowCursor;
    case IDC_SIZEALL.id: return Qt::SizeAllCursor;
    case IDC_NO.id: return Qt::ForbiddenCursor;
    default: return Qt::ArrowCursor;
    }
}

HCURSOR StockCursor(int id)
{
    // Ids without a shape of their own share the arrow's entry. That keeps a single arrow handle,
    // which SetCursor relies on when it compares handles.
    if (StockShape(id) == Qt::ArrowCursor)
        id = IDC_ARROW.id;
    // The first lookup of an id inserts a null slot, which is filled at once; later calls return
    // the same handle.
    auto& slot = stockCursors[id];
    if (slot == nullptr)
        slot = reinterpret_cast<HCURSOR>(
            liveCursors.Insert(std::make_unique<CursorObject>(CursorObject{QCursor(StockShape(id)), true})));
    return slot;
}

CursorObject* FindCursor(HCURSOR cursor)
{
    auto* found = liveCursors.Find(reinterpret_cast<std::uintptr_t>(cursor));
    return found != nullptr ? found->get() : nullptr;
}

bool IsLiveCursor(HCURSOR cursor) { return FindCursor(cursor) != nullptr; }

// Shows the current cursor over the whole program, or nothing of ours for the arrow so
// that the windows' own cursors show.
void ShowCurrentCursor()
{
    // Without an application object there is no override to set, so the choice stays recorded in
    // the variables.
    if (QGuiApplication::instance() == nullptr)
        return;
    if (currentIsArrow) {
        if (overrideActive)
            QGuiApplication::restoreOverrideCursor();
        overrideActive = false;
        return;
    }
    const CursorObject* current = FindCursor(currentCursor);
    // A null current cursor is shown as a blank one, which hides the pointer.
    const QCursor shown = current != nullptr ? current->cursor : QCursor(Qt::BlankCursor);
    if (overrideActive) {
        // Replaces the top of Qt's stack. Pushing again would leave an older override behind after
        // the single restore.
        QGuiApplication::changeOverrideCursor(shown);
    } else {
        QGuiApplication::setOverrideCursor(shown);
        overrideActive = true;
    }
}

// The leftmost pixel is the high bit of its byte. With rowBytes 2, x 10 and y 1 read byte 3,
// shifted right by 5. The caller must have checked the plane's size.
bool PlaneBit(std::span<const BYTE> plane, int rowBytes, int x, int y)
{
    const BYTE byte =
        plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(x / 8)];
    return ((byte >> (7 - x % 8)) & 1) != 0;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, ResourceId id)
{
    if (instance == nullptr)
        return StockCursor(id.id);
    const auto found = cursorResources.find(id.id);
    // DestroyCursor leaves the registration in place, so a handle found here may name a cursor
    // that is gone.
    return found != cursorResources.end() && IsLiveCursor(found->second) ? found->second : nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height, std::span<const BYTE> andPlane,
                     std::span<const BYTE> xorPlane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256)
        return nullptr;
    // Rows round up to whole 16-bit words: width 16 gives 2 bytes, width 17 gives 4.
    const int rowBytes = (width + 15) / 16 * 2;
    const auto planeSize = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (andPlane.size() < planeSize || xorPlane.size() < planeSize)
        return nullptr;
    // Qt's cursor bitmap: mask 0 is transparent (bitmap 1 inverts), mask 1 shows the
    // bitmap, 1 black and 0 white.
    QImage bitmap(width, height, QImage::Format_Mono);
    QImage mask(width, height, QImage::Format_Mono);
    // Index 0 white and 1 black is QBitmap's own order, so the pixel values carry over unchanged.
    const QList<QRgb> colours = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    bitmap.setColorTable(colours);
    mask.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool a = PlaneBit(andPlane, rowBytes, x, y);
            const bool b = PlaneBit(xorPlane, rowBytes, x, y);
            // AND 0 / XOR 1 gives bitmap 0 and mask 1, white; AND 1 / XOR 1 gives bitmap 1 and
            // mask 0, inverted.
            bitmap.setPixel(x, y, a == b ? 1 : 0);
            mask.setPixel(x, y, a ? 0 : 1);
        }
    }
    auto cursor = std::make_unique<CursorObject>(
        CursorObject{QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), xHotSpot, yHotSpot)});
    return reinterpret_cast<HCURSOR>(liveCursors.Insert(std::move(cursor)));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    const CursorObject* found = FindCursor(cursor);
    // Stock cursors are refused because stockCursors keeps handing out their handles.
    if (found == nullptr || found->stock)
        return FALSE;
    // Switches to the arrow while the old handle is still live, so the current cursor never names
    // a removed entry.
    if (currentCursor == cursor)
        SetCursor(StockCursor(IDC_ARROW.id));
    liveCursors.Remove(reinterpret_cast<std::uintptr_t>(cursor));
    return TRUE;
}

void RegisterCursorResource(ResourceId id, HCURSOR cursor) { cursorResources[id.id] = cursor; }

HCURSOR SetCursor(HCURSOR cursor)
{
    // Resolves the initial arrow to a real handle. Returning null as the previous cursor would
    // hide the pointer when the caller sets it back.
    if (currentCursor == nullptr && currentIsArrow)
        currentCursor = StockCursor(IDC_ARROW.id);
    // A handle that is no longer live changes nothing, and the caller gets the cursor still in
    // use.
    if (cursor != nullptr && !IsLiveCursor(cursor))
        return currentCursor;
    HCURSOR previous = currentCursor;
    currentCursor = cursor;
    currentIsArrow = cursor == StockCursor(IDC_ARROW.id);
    ShowCurrentCursor();
    return previous;
}

HCURSOR GetCursor()
{
    if (currentCursor == nullptr && currentIsArrow)
        currentCursor = StockCursor(IDC_ARROW.id);
    return currentCursor;
}

// Nested objects unwind in reverse: the inner one sets back the wait cursor, the outer one the
// cursor from before.
WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() { SetCursor(previous_); }

QCursor QtCursor(HCURSOR cursor)
{
    const CursorObject* found = FindCursor(cursor);
    return found != nullptr ? found->cursor : QCursor(Qt::ArrowCursor);
}
