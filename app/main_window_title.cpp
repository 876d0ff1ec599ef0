// The main window's title: the product, then the path of the picture or the pattern shown.
#include <string>

#include "app/app_state.h"
#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/user/window.h"

void SetTitleWith(HWND mainWindow, std::string_view text, std::string_view after)
{
    std::string title = kProductTitle;
    title += " - [";
    title += text;
    title += "]";
    title += after;
    SetWindowText(mainWindow, title);
}

void SetTitleForItem(HWND mainWindow, int index)
{
    const MosaicWnd* mosaic = ActiveMosaic();
    const char* path = mosaic != nullptr ? mosaic->GetPath(index) : nullptr;
    if (path == nullptr)
        return;
    // The picture shown at full size has its scale after the path.
    SetTitleWith(mainWindow, path, index == mosaic->GetCurrent() ? FullSizeZoomSuffix() : std::string());
}

void SetTitleForCurrent(HWND mainWindow)
{
    if (const MosaicWnd* mosaic = ActiveMosaic())
        SetTitleForItem(mainWindow, mosaic->GetCurrent());
}
