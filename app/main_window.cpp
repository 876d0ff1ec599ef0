// The main window's class, its procedure, its creation and destruction, and the loading of
// a directory into its main mosaic (UM_LOADFILES).
#include "app/main_window.h"

#include <cstdint>
#include <string>

#include "app/app_state.h"
#include "app/full_size_ahead.h"
#include "app/diashow_commands.h"
#include "app/full_size_animation.h"
#include "app/full_size_zoom.h"
#include "app/mosaic_setup.h"
#include "app/picture_commands.h"
#include "app/settings.h"
#include "app/text_window.h"
#include "app/view_commands.h"
#include "app/window_drawing.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/kernel/paths.h"
#include "platform/shell/drop_files.h"
#include "platform/user/menu.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_full_screen.h"
#include "platform/user/window_metrics.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"
#include "resources/icons.h"
#include "resources/program_resources.h"

namespace {

constexpr const char* kColorModeMessage =
    "Cannot start Vellumi in\nthe current colormode.\nPlease choose at least 32768 Colors.";

// The number of colours of the display: 2 to the power of planes × bits per pixel, the bits
// limited to 24.
std::uint32_t DisplayColors()
{
    // An information context is enough to query the display and needs no window. When it cannot be
    // had the result is 0, which OnCreate refuses like a display with too few colours.
    OwnedDc ic(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    if (!ic)
        return 0;
    const int planes = GetDeviceCaps(ic, PLANES);
    const int bits = std::min(GetDeviceCaps(ic, BITSPIXEL), 24);
    // One plane of 32 bits is held to 24 and gives 16777216; one plane of 8 bits gives 256, which
    // OnCreate still refuses. The upper limit also keeps the shift below within 32 bits.
    const int power = std::clamp(planes * bits, 0, 24);
    return std::uint32_t{1} << power;
}

void SetMenuCheck(HMENU menu, int id, bool checked)
{
    CheckMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (checked ? MF_CHECKED : MF_UNCHECKED));
}

void MakeTopmost(HWND hwnd, bool topmost)
{
    SetWindowPos(hwnd, topmost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The creation of the main window; -1 when it must not be made.
LRESULT OnCreate(HWND hwnd)
{
    AppState& app = App();
    app.mainWindow = hwnd;

    // 1. Refuse displays of 256 colours or fewer.
    if (DisplayColors() <= 256) {
        MessageBox(hwnd, kColorModeMessage, "Vellumi", MB_OK | MB_ICONHAND);
        return -1;
    }
    // 2. Files dropped from the file manager.
    DragAcceptFiles(hwnd, TRUE);

    // 3. The settings, held onto the screen and into usable sizes.
    if (!ReadSettings(app.settings))
        return -1;
    // OnDestroy writes the settings only when this is set, so a creation that ends before this
    // point cannot overwrite the saved ones with unread values.
    app.settingsRead = 1;
    const RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    ClampSettings(app.settings, screen);
    SetWindowText(hwnd, kProductTitle);

    // 4. The check marks of the menu.
    const Settings& settings = app.settings;
    const HMENU menu = GetMenu(hwnd);
    SetMenuCheck(menu, kCmdAlwaysOnTop, settings.alwaysOnTop == 1);
    SetMenuCheck(menu, kCmdShowFilename, settings.enableFileName == 1);
    SetMenuCheck(menu, kCmdPathDialogAfterStart, settings.pathDlgAfterStart == 1);
    SetMenuCheck(menu, kCmdShowStreched, settings.showStreched == 1);
    SetMenuCheck(menu, kCmdSortNone, true);

    // 5. Topmost or not.
    MakeTopmost(hwnd, settings.alwaysOnTop == 1);

    // 6. The thumbnail cache directory.
    if (!PrepareCacheDirectory(app.settings))
        return -1;

    // 7. The main mosaic.
    app.captionFont = CreateCaptionFont();
    app.dialogFont = CreateDialogFont();
    app.mainMosaic = CreateMainMosaic(hwnd, app.settings, app.captionFont);
    if (!app.mainMosaic)
        return -1;

    // 8. The saved place; the main mosaic is the active one.
    app.activeMosaic = app.mainMosaic.get();
    // The mosaic was created with no size. Moving the window to its saved place brings WM_SIZE,
    // and LayoutMainWindow then fits the mosaic to the client area, so the mosaic must exist by
    // now.
    MoveWindow(hwnd, settings.wndLeft, settings.wndTop, settings.wndRight - settings.wndLeft,
               settings.wndBottom - settings.wndTop, TRUE);
    return 0;
}

void OnDestroy(HWND hwnd)
{
    AppState& app = App();
    if (app.settingsRead) {
        // A maximised or full-screen window keeps the rectangle it has when restored.
        WINDOWPLACEMENT placement;
        GetWindowPlacement(hwnd, &placement);
        app.settings.wndMaximized = placement.showCmd == SW_SHOWMAXIMIZED ? 1 : 0;
        WriteSettings(app.settings, placement.rcNormalPosition);
    }
    app.animation.reset();
    app.fullSizePicture.reset();
    app.picturesAhead.reset();
    app.clipboardPicture.reset();
    app.activeMosaic = nullptr;
    app.diashow.reset();
    app.mainMosaic.reset();
    app.captionFont.reset();
    app.dialogFont.reset();
    app.text.Free();
    PostQuitMessage(0);
}

void OnLoading(HWND hwnd, WPARAM started)
{
    // A pause carried into this directory shows.
    ShowLoadingPause(hwnd);
    const HMENU menu = GetMenu(hwnd);
    const UINT state = started ? MF_ENABLED : MF_GRAYED;
    EnableMenuItem(menu, kCmdStopLoading, MF_BYCOMMAND | state);
    EnableMenuItem(menu, kCmdContinueLoading, MF_BYCOMMAND | state);
    DrawMenuBar(hwnd);
}

// Loads a file pattern into the main mosaic.
void OnLoadFiles(WPARAM afresh, const char* filePattern)
{
    MosaicWnd* mosaic = App().mainMosaic.get();
    if (mosaic == nullptr || filePattern == nullptr)
        return;
    mosaic->ShowFiles(filePattern, afresh != 0);
}

} // namespace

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

// SetCurrent returns the index that was current before, and RepaintFocus takes it, as in
// HandleKey. A mosaic that already has a current item keeps it, so appending files does not move
// the user's position.
void MakeFirstItemCurrent(MosaicWnd& mosaic)
{
    // A freshly loaded directory starts at its first picture, so Enter and the arrows act
    // on what the user sees first.
    if (mosaic.GetCurrent() < 0 && mosaic.GetCount() > 0)
        mosaic.RepaintFocus(mosaic.SetCurrent(0));
}

namespace {

bool ActiveHasItems()
{
    const MosaicWnd* active = ActiveMosaic();
    return active != nullptr && active->GetCount() > 0;
}

} // namespace

void RegisterMainWindowClasses()
{
    RegisterProgramResources();
    WNDCLASS info;
    if (GetClassInfo(ProgramInstance(), kMainWindowClass, &info))
        return;
    WNDCLASS main;
    // CS_DBLCLKS is what makes Windows send the double-click messages that close the full-size
    // view; the two redraw styles repaint the whole client area when its size changes.
    main.style = CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    main.lpfnWndProc = MainWindowProc;
    main.hInstance = ProgramInstance();
    main.hIcon = LoadProgramIcon();
    main.hCursor = LoadCursor(nullptr, IDC_ARROW);
    main.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    main.lpszMenuName = kMainMenuId;
    main.lpszClassName = kMainWindowClass;
    RegisterClass(main);

    WNDCLASS text = main;
    text.lpfnWndProc = TextWindowProc;
    text.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    text.lpszClassName = kTextWindowClass;
    RegisterClass(text);
}

MosaicWnd* ActiveMosaic() { return App().activeMosaic; }

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    AppState& app = App();
    if (hwnd == app.mainWindow && HandleFullSizeMouse(hwnd, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE: return OnCreate(hwnd);
    case WM_CLOSE:
        // Closing the window asks about a changed slide show as Quit does.
        if (hwnd == app.mainWindow && !AskSaveChanged(hwnd))
            return 0;
        break;
    case WM_DESTROY: OnDestroy(hwnd); return 0;
    case WM_SIZE:
        if (hwnd == app.mainWindow) {
            LayoutMainWindow();
            FullSizeResized(hwnd);
        }
        return 0;
    case WM_PAINT:
        // Full screen paints the view black also where no picture could be read.
        if (hwnd == app.mainWindow && (app.fullSizePicture || (app.fullSizeView && IsWindowFullScreen(hwnd)))) {
            PaintFullSize(hwnd);
            return 0;
        }
        break;
    case WM_KEYDOWN:
    case UM_KEY: HandleKey(app.mainWindow, static_cast<UINT>(wParam)); return 0;
    case WM_COMMAND: HandleCommand(app.mainWindow, LOWORD(wParam)); return 0;
    case WM_TIMER:
        if (wParam == kSlideShowTimer)
            DiashowTimerTick(app.mainWindow);
        else if (wParam == kAnimationTimer)
            FullSizeAnimationTick(app.mainWindow);
        else if (wParam == kAheadTimer)
            FullSizeAheadTick(app.mainWindow);
        return 0;
    case WM_DROPFILES: DropFilesOnMainWindow(app.mainWindow, wParam); return 0;
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: CloseFullSize(); return 0;
    case UM_ACTIVATEMOSAIC:
        app.activeMosaic = reinterpret_cast<MosaicWnd*>(lParam);
        ShowLoadingPause(app.mainWindow);
        return 0;
    case UM_THUMBCLICKED:
        // A Shift or Ctrl click marks without moving the current item: the title names the
        // current one.
        SetTitleForItem(app.mainWindow, static_cast<int>(wParam));
        SetTitleForCurrent(app.mainWindow);
        return 0;
    case UM_THUMBDBLCLK:
        if (app.fullSizeView == 0 && ActiveHasItems())
            ShowFullSize(app.mainWindow, static_cast<int>(wParam));
        return 0;
    case UM_THUMBRDBLCLK:
        if (ActiveHasItems())
            RunAssociated(app.mainWindow, static_cast<int>(wParam));
        return 0;
    case UM_LOADING: OnLoading(app.mainWindow, wParam); return 0;
    case UM_LOADFILES: OnLoadFiles(wParam, reinterpret_cast<const char*>(lParam)); return 0;
    default: break;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}
