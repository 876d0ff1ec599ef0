// The keys of the main window: moving through the items of the active mosaic, at full size
// or in the mosaic, or through the shown text; Enter for the full-size view and Esc back.
#include <algorithm>

#include "app/app_state.h"
#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "app/view_commands.h"
#include "app/text_window.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_full_screen.h"

void HandleKey(HWND mainWindow, UINT virtualKey)
{
    // While a text is shown, the keys that move through a text scroll it; the others step
    // through the items as in the full-size view of a picture.
    const AppState& app = App();
    // Esc first leaves full screen; the next one does what it does in the window.
    if (virtualKey == VK_ESCAPE && IsWindowFullScreen(mainWindow)) {
        ToggleFullScreen(mainWindow);
        return;
    }
    if (app.fullSizeView && IsWindowVisible(app.textWindow) && ScrollTextByKey(app.textWindow, virtualKey))
        return;
    if (ZoomByKey(mainWindow, virtualKey))
        return;
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return;
    const int n = mosaic->GetCount();
    if (n == 0)
        return;
    const int current = mosaic->GetCurrent();
    const int page = mosaic->GetColumns() * mosaic->GetVisibleRows();
    int next = current;
    switch (virtualKey) {
    case VK_TAB:
    case VK_SPACE:
    case VK_RIGHT: next = current + 1; break;
    case VK_LEFT: next = current - 1; break;
    case VK_DOWN: next = current + mosaic->GetColumns(); break;
    case VK_UP: next = current - mosaic->GetColumns(); break;
    case VK_NEXT: next = current + page; break;
    case VK_PRIOR: next = current - page; break;
    case VK_HOME: next = 0; break;
    case VK_END: next = n - 1; break;
    case VK_RETURN: SendMessage(mainWindow, UM_THUMBDBLCLK, static_cast<WPARAM>(current), 0); return;
    case VK_ESCAPE: SendMessage(mainWindow, WM_LBUTTONDBLCLK, 0, 0); return;
    default: return;
    }
    // The title follows before the index is held within the items, and again after the
    // move, so that at the ends too it names the item that is current.
    SetTitleForItem(mainWindow, next);
    next = std::clamp(next, 0, n - 1);
    if (app.fullSizeView) {
        ShowFullSize(mainWindow, next);
    } else {
        const int old = mosaic->SetCurrent(next);
        mosaic->RepaintFocus(old);
    }
    SetTitleForCurrent(mainWindow);
}
