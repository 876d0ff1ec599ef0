/*
 * Hands out cursors as pointers to objects held in two maps, one for stock shapes and one for
 * cursors built from bit planes, and shows the current one as Qt's override cursor. SetCursor
 * checks a handle against both maps before it is followed, records it and brings Qt into line;
 * DestroyCursor and WaitCursor change the current cursor through it too. A third map leads from
 * resource ids to handles for LoadCursor.
 */
#include "platform/user/cursor.h"
#include "platform/user/qt/window_object.h"

#include <QBitmap>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <map>
#include <memory>

struct CursorObject {
    QCursor cursor;
};

namespace {

// Filled on first use and never erased, so a stock handle stays valid once given out.
std::map<int, std::unique_ptr<CursorObject>> stockCursors;
std::map<CursorObject*, std::unique_ptr<CursorObject>> createdCursors;
// Entries are not removed when their cursor is destroyed, so LoadCursor checks the handle it
// finds.
std::map<int, HCURSOR> cursorResources;
// Null has two meanings: nothing set yet while currentIsArrow is true, hidden while it is false.
HCURSOR currentCursor = nullptr;
bool currentIsArrow = true; // the arrow is the cursor of every window class we show
// True while our one entry is on Qt's stack of override cursors.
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
    // Unknown ids share the arrow's slot, so there is a single arrow handle and comparing pointers
    // is enough to recognise it.
    if (StockShape(id) == Qt::ArrowCursor)
        id = IDC_ARROW.id;
    auto& slot = stockCursors[id];
    if (!slot)
        slot = std::make_unique<CursorObject>(CursorObject{QCursor(StockShape(id))});
    return slot.get();
}

// Only addresses are compared, so a stale handle can be tested without reading freed memory. Null
// is not live.
bool IsLiveCursor(HCURSOR cursor)
{
    if (createdCursors.count(cursor) != 0)
        return true;
    for (const auto& [id, stock] : stockCursors)
        if (stock.get() == cursor)
            return true;
    return false;
}

// Shows the current cursor over the whole program, or nothing of ours for the arrow so
// that the windows' own cursors show.
void ShowCurrentCursor()
{
    // Before the application object exists only the state is kept; a later call shows it.
    if (QGuiApplication::instance() == nullptr)
        return;
    if (currentIsArrow) {
        if (overrideActive)
            QGuiApplication::restoreOverrideCursor();
        overrideActive = false;
        return;
    }
    const QCursor shown = currentCursor != nullptr ? currentCursor->cursor : QCursor(Qt::BlankCursor);
    // Replacing the entry instead of pushing another keeps the stack at one, so a single restore
    // brings back the windows' own cursors.
    if (overrideActive) {
        QGuiApplication::changeOverrideCursor(shown);
    } else {
        QGuiApplication::setOverrideCursor(shown);
        overrideActive = true;
    }
}

bool PlaneBit(std::span<const BYTE> plane, int rowBytes, int x, int y)
{
    // The leftmost pixel is the highest bit. With 2-byte rows, x = 10 and y = 1 read byte 1 * 2 +
    // 1 = 3, bit 7 - 2 = 5.
    const BYTE byte = plane[static_cast<std::size_t>(y) * static_cast<std::size_t>(rowBytes) + static_cast<std::size_t>(x / 8)];
    return ((byte >> (7 - x % 8)) & 1) != 0;
}

} // namespace

HCURSOR LoadCursor(HINSTANCE instance, ResourceId id)
{
    if (instance == nullptr)
        return StockCursor(id.id);
    const auto found = cursorResources.find(id.id);
    return found != cursorResources.end() && IsLiveCursor(found->second) ? found->second : nullptr;
}

HCURSOR CreateCursor(HINSTANCE, int xHotSpot, int yHotSpot, int width, int height,
                     std::span<const BYTE> andPlane, std::span<const BYTE> xorPlane)
{
    if (width <= 0 || height <= 0 || width > 256 || height > 256)
        return nullptr;
    // Rows are padded to whole 16-bit words: width 16 takes 2 bytes, width 17 takes 4.
    const int rowBytes = (width + 15) / 16 * 2;
    const auto planeSize = static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height);
    if (andPlane.size() < planeSize || xorPlane.size() < planeSize)
        return nullptr;
    // Qt's cursor bitmap: mask 0 is transparent (bitmap 1 inverts), mask 1 shows the
    // bitmap, 1 black and 0 white.
    QImage bitmap(width, height, QImage::Format_Mono);
    QImage mask(width, height, QImage::Format_Mono);
    const QList<QRgb> colours = {qRgb(255, 255, 255), qRgb(0, 0, 0)};
    bitmap.setColorTable(colours);
    mask.setColorTable(colours);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool a = PlaneBit(andPlane, rowBytes, x, y);
            const bool b = PlaneBit(xorPlane, rowBytes, x, y);
            // Black (0/0) and inverted (1/1) both need bitmap 1, and the mask separates them;
            // white (0/1) and transparent (1/0) both need 0.
            bitmap.setPixel(x, y, a == b ? 1 : 0);
            mask.setPixel(x, y, a ? 0 : 1);
        }
    }
    auto cursor = std::make_unique<CursorObject>(
        CursorObject{QCursor(QBitmap::fromImage(bitmap), QBitmap::fromImage(mask), xHotSpot, yHotSpot)});
    // Taken before the move empties the pointer; the object itself stays at the same address.
    HCURSOR handle = cursor.get();
    createdCursors.emplace(handle, std::move(cursor));
    return handle;
}

BOOL DestroyCursor(HCURSOR cursor)
{
    // Stock cursors are not in this map, so they can't be destroyed.
    const auto found = createdCursors.find(cursor);
    if (found == createdCursors.end())
        return FALSE;
    // Must come before the erase, or currentCursor would point to a freed object.
    if (currentCursor == cursor)
        SetCursor(StockCursor(IDC_ARROW.id));
    createdCursors.erase(found);
    return TRUE;
}

void RegisterCursorResource(ResourceId id, HCURSOR cursor) { cursorResources[id.id] = cursor; }

HCURSOR SetCursor(HCURSOR cursor)
{
    // Makes the first call return the arrow as the previous cursor; a null would hide the cursor
    // when the caller sets it back.
    if (currentCursor == nullptr && currentIsArrow)
        currentCursor = StockCursor(IDC_ARROW.id);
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
// original.
WaitCursor::WaitCursor() : previous_(SetCursor(LoadCursor(nullptr, IDC_WAIT))) {}

WaitCursor::~WaitCursor() { SetCursor(previous_); }

QCursor QtCursor(HCURSOR cursor) { return IsLiveCursor(cursor) ? cursor->cursor : QCursor(Qt::ArrowCursor); }
