// The main window's client area: the mosaics, the diashow strip and the text window, the
// window title, and reloading the directory.
#include <string>

#include "app/app_state.h"
#include "app/diashow_commands.h"
#include "app/full_size_zoom.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/kernel/paths.h"
#include "platform/user/message_loop.h"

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

void HideMosaics()
{
    AppState& app = App();
    if (app.mainMosaic)
        app.mainMosaic->Hide();
    if (app.diashow)
        app.diashow->Hide();
}

void ShowMosaics()
{
    AppState& app = App();
    if (app.mainMosaic)
        app.mainMosaic->Show();
    if (app.diashow)
        app.diashow->Show();
}

void LayoutMainWindow()
{
    AppState& app = App();
    if (app.mainWindow == nullptr)
        return;
    RECT client{};
    GetClientRect(app.mainWindow, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const int strip = DiashowStripHeight(h);
    if (app.diashow) {
        app.diashow->Move(0, h - strip, w, strip);
        app.diashow->Refresh();
    }
    if (app.mainMosaic) {
        app.mainMosaic->Move(0, 0, w, h - strip);
        app.mainMosaic->Refresh();
    }
    if (app.textWindow != nullptr && IsWindowVisible(app.textWindow))
        MoveWindow(app.textWindow, 0, 0, w, h - strip, TRUE);
}

void ReloadDirectory()
{
    AppState& app = App();
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return;
    const std::string directory = WithTrailingSeparator(app.settings.currPath.View());
    std::string filePattern = directory + std::string(app.settings.wildcardSpec.View());
    // What the start argument loaded (a directory with every file, or its own pattern)
    // reloads as it was, not with the type of the path dialog.
    const std::string_view last = app.strings.lastLoadedSpec.View();
    const std::size_t slash = last.rfind('/');
    if (slash != std::string_view::npos && last.substr(0, slash + 1) == directory)
        filePattern = std::string(last);
    SendMessage(GetParent(mosaic->GetGridWindow()), UM_LOADFILES, 1, reinterpret_cast<LPARAM>(filePattern.c_str()));
    // The reload starts again at the first picture.
    SetTitleForCurrent(app.mainWindow);
}
