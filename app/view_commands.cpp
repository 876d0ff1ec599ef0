/*
 * Carries out view commands by keeping three things in step: the menu, the settings in App() and
 * the window or mosaic they affect. The option toggles take their new state from the menu's check
 * mark, whereas full screen and the loading pause read it from the window and the loader and then
 * correct the menu. Sorting and refreshing first set the new mode or size and reload the directory
 * last, so that the reload comes after the change.
 */
#include "app/view_commands.h"

#include "app/app_state.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/user/menu.h"
#include "platform/user/window_full_screen.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"

namespace {

// Flips the check mark of a menu item; returns the new state.
bool ToggleCheck(HMENU menu, int id)
{
    // An id the menu lacks makes GetMenuState return -1, which has the MF_CHECKED bit set, so the
    // result is then false.
    const bool on = (GetMenuState(menu, static_cast<UINT>(id), MF_BYCOMMAND) & MF_CHECKED) == 0;
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    return on;
}

} // namespace

void ToggleOption(HWND mainWindow, int id)
{
    AppState& app = App();
    Settings& settings = app.settings;
    // The mark flips before the switch, so even an id without a case below gets its mark changed.
    const bool on = ToggleCheck(GetMenu(mainWindow), id);
    switch (id) {
    case kCmdAlwaysOnTop:
        SetWindowPos(mainWindow, on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        settings.alwaysOnTop = on ? 1 : 0;
        break;
    case kCmdShowFilename:
        if (MosaicWnd* active = ActiveMosaic()) {
            active->SetShowCaptions(on ? 1 : 0);
            active->Refresh();
        }
        settings.enableFileName = on ? 1 : 0;
        break;
    case kCmdPathDialogAfterStart: settings.pathDlgAfterStart = on ? 1 : 0; break;
    case kCmdShowStreched:
        settings.showStreched = on ? 1 : 0;
        // With no full-size picture, only the check mark and the setting change.
        if (app.fullSizePicture) {
            // The shown picture is painted as the setting now says, whatever it was zoomed to.
            app.zoom.Reset(on);
            SharpenFullSize(mainWindow);
            InvalidateRect(mainWindow, nullptr, TRUE);
            UpdateWindow(mainWindow);
            SetTitleForCurrent(mainWindow);
        }
        break;
    default: break;
    }
}

void ToggleFullScreen(HWND mainWindow)
{
    const bool on = IsWindowFullScreen(mainWindow) == FALSE;
    SetWindowFullScreen(mainWindow, on ? TRUE : FALSE);
    CheckMenuItem(GetMenu(mainWindow), kCmdFullScreen, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

void SortBy(HWND mainWindow, int id)
{
    MosaicWnd* mosaic = App().mainMosaic.get();
    // Without a main mosaic the check marks stay as they are too, so the menu does not show an
    // order that was not set.
    if (mosaic == nullptr)
        return;
    const int mode = id == kCmdSortName ? 1 : id == kCmdSortDate ? 2 : 0;
    mosaic->SetSortMode(mode);
    const HMENU menu = GetMenu(mainWindow);
    for (int item : {kCmdSortNone, kCmdSortName, kCmdSortDate})
        CheckMenuItem(menu, static_cast<UINT>(item), MF_BYCOMMAND | (item == id ? MF_CHECKED : MF_UNCHECKED));
    ReloadDirectory();
}

void RefreshAll()
{
    AppState& app = App();
    Settings& settings = app.settings;
    // A box of 100 x 80 gives a stored size of 99 x 79. The settings take it even when there is no
    // main mosaic yet.
    settings.tmbDiscCx = settings.tmbCx - 1;
    settings.tmbDiscCy = settings.tmbCy - 1;
    if (app.mainMosaic)
        app.mainMosaic->SetStoredSize(settings.tmbDiscCx, settings.tmbDiscCy);
    ReloadDirectory();
}

void SetLoadingPaused(HWND mainWindow, bool paused)
{
    MosaicWnd* active = ActiveMosaic();
    if (active == nullptr)
        return;
    // The flag must be set before the menu is updated, because ShowLoadingPause takes the state
    // from the loader and not from an argument.
    active->SetStop(paused ? 1 : 0);
    ShowLoadingPause(mainWindow);
}

void ShowLoadingPause(HWND mainWindow)
{
    const MosaicWnd* active = ActiveMosaic();
    const HMENU menu = GetMenu(mainWindow);
    if (active == nullptr || menu == nullptr)
        return;
    // The item keeps whether it is enabled.
    const bool paused = active->Loader().stop != 0;
    // The item changes its command id along with its text, so from is the id it carries only while
    // it is out of date. If that id is not found, the menu already shows the right state.
    const UINT from = paused ? kCmdStopLoading : kCmdContinueLoading;
    const UINT state = GetMenuState(menu, from, MF_BYCOMMAND);
    if (state == static_cast<UINT>(-1))
        return; // it says so already
    // ModifyMenu replaces the item's flags as a whole; without this bit a grayed item would become
    // enabled.
    const UINT grayed = state & MF_GRAYED;
    if (paused)
        ModifyMenu(menu, from, MF_BYCOMMAND | MF_STRING | grayed, kCmdContinueLoading, kContinueLoadingText);
    else
        ModifyMenu(menu, from, MF_BYCOMMAND | MF_STRING | grayed, kCmdStopLoading, kStopLoadingText);
    DrawMenuBar(mainWindow);
}
