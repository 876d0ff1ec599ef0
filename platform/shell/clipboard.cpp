/*
 * Copies bitmaps to the Qt clipboard as images while keeping the Windows rules of opening and
 * ownership in one shared state. OpenClipboard must come before emptying, setting or closing;
 * asking for a format needs no opening. The bitmap handed over stays held after closing, until it
 * is emptied or replaced.
 */
#include "platform/shell/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/qt/gdi_qt.h"

namespace {

struct ClipboardState {
    bool open = false;
    HWND owner = nullptr;
    HBITMAP bitmap = nullptr; // the bitmap the clipboard owns
};

ClipboardState& State()
{
    static ClipboardState state;
    return state;
}

void FreeHeldBitmap()
{
    if (State().bitmap != nullptr)
        DeleteObject(State().bitmap);
    // Clearing the handle keeps a later call from deleting the same bitmap twice.
    State().bitmap = nullptr;
}

} // namespace

BOOL OpenClipboard(HWND owner)
{
    if (State().open)
        return FALSE;
    State().open = true;
    State().owner = owner;
    return TRUE;
}

BOOL EmptyClipboard()
{
    if (!State().open)
        return FALSE;
    FreeHeldBitmap();
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->clear();
    return TRUE;
}

HBITMAP SetClipboardData(UINT format, HBITMAP bitmap)
{
    if (!State().open || format != CF_BITMAP || bitmap == nullptr)
        return nullptr;
    QImage image = BitmapImage(bitmap);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // On this failure the earlier bitmap stays held and the new one still belongs to the caller.
    if (image.isNull() || clipboard == nullptr)
        return nullptr;
    clipboard->setImage(image);
    // Setting the bitmap already held must not free it, or the state would keep a deleted handle.
    if (State().bitmap != bitmap)
        FreeHeldBitmap();
    State().bitmap = bitmap;
    return bitmap;
}

BOOL CloseClipboard()
{
    if (!State().open)
        return FALSE;
    State().open = false;
    State().owner = nullptr;
    return TRUE;
}

BOOL IsClipboardFormatAvailable(UINT format)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return FALSE;
    // Asks the desktop's clipboard rather than the held bitmap, so images from other programs
    // count; either bitmap format is answered by the same image.
    if (format == CF_BITMAP || format == CF_DIB)
        return !clipboard->image().isNull();
    if (format == CF_TEXT)
        return !clipboard->text().isEmpty();
    return FALSE;
}
