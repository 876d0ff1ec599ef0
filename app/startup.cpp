#include "app/startup.h"

#include <chrono>
#include <cstdio>
#include <string>

#include "app/about_notice_dialogs.h"
#include "app/app_state.h"
#include "app/diashow_commands.h"
#include "app/main_window.h"
#include "app/path_dialog.h"
#include "app/settings.h"
#include "app/text_window.h"
#include "mosaic/decoder_pool.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/accelerator.h"
#include "platform/user/cursor.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"
#include "resources/program_resources.h"

namespace {

// Loads and shows what the start asked for; the thumbnails load from the first item on.
void FinishStartLoading(MosaicWnd& mosaic)
{
    MakeFirstItemCurrent(mosaic);
    mosaic.SetCacheSize(mosaic.GetColumns() * mosaic.GetVisibleRows() * 8);
    mosaic.StartLoading(0);
}

} // namespace

HWND StartMainWindow()
{
    // 1. The shell's strings start with their initial values.
    ResetApp();
    // 2. The window classes.
    RegisterMainWindowClasses();
    // 3. The main window; its creation reads the settings and makes the main mosaic.
    const HWND main = CreateWindow(kMainWindowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 0, 0, nullptr, nullptr,
                                   ProgramInstance(), nullptr);
    if (main == nullptr) {
        ResetApp();
        return nullptr;
    }
    // 4. The text window, the grey background, and the window on the screen.
    AppState& app = App();
    app.textWindow = CreateWindow(kTextWindowClass, "", WS_CHILD | WS_VSCROLL, 0, 0, 0, 0, main, 0, ProgramInstance(),
                                  nullptr);
    app.backgroundBrush = OwnedBrush(CreateSolidBrush(RGB(128, 128, 128)));
    SetClassBackground(main, app.backgroundBrush);
    // A window closed maximised comes back maximised over its saved normal rectangle.
    ShowWindow(main, app.settings.wndMaximized == 1 ? SW_SHOWMAXIMIZED : SW_SHOW);
    UpdateWindow(main);
    return main;
}

int FindItemByPath(std::string_view path)
{
    const MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return -1;
    for (int i = 0; i < mosaic->GetCount(); ++i) {
        const char* item = mosaic->GetPath(i);
        if (item != nullptr && path == item)
            return i;
    }
    return -1;
}

void OpenStartDirectory(HWND mainWindow, const StartRequest& request)
{
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return;
    {
        WaitCursor wait;
        if (!request.pattern.empty()) {
            // Its directory is the one shown: the sort and refresh commands, the path dialog
            // and the settings written at the end take it.
            const std::size_t slash = request.pattern.rfind('/');
            if (slash != std::string::npos) {
                App().settings.currPath.Assign(slash == 0 ? std::string("/") : request.pattern.substr(0, slash));
                App().strings.lastLoadedSpec.Assign(request.pattern);
            }
            SetTitleWith(mainWindow, request.pattern);
            mosaic->LoadFiles(request.pattern, mosaic->GetCount(), 1, 1);
            mosaic->Refresh();
        } else {
            const std::vector<MString> list = ReadThumbnailList(App().settings);
            for (std::size_t i = 0; i < list.size(); ++i) {
                mosaic->LoadFiles(list[i].View(), mosaic->GetCount(), i == 0 ? 1 : 0, i + 1 == list.size() ? 1 : 0);
            }
            mosaic->Refresh();
        }
        FinishStartLoading(*mosaic);
    }
    if (!request.picture.empty()) {
        const int index = FindItemByPath(request.picture);
        if (index >= 0) {
            SetTitleForItem(mainWindow, index);
            ShowFullSize(mainWindow, index);
        }
    }
}

HWND StartVellumi(std::string_view argument)
{
    const HWND main = StartMainWindow();
    if (main == nullptr)
        return nullptr;
    AppState& app = App();
    // 5. The notice about the thumbnail cache.
    ShowNotice(main, app.settings.importantMsg);
    // 6. The path dialog, or what the argument names; one picture file (what "Open with"
    // passes) always opens at once.
    const StartRequest request = StartRequestFor(argument);
    if (IsWindow(main)) {
        if (app.settings.pathDlgAfterStart == 1 && request.picture.empty() && request.diashow.empty())
            ChoosePath(main);
        else
            OpenStartDirectory(main, request);
    }
    if (IsWindow(main) && !request.diashow.empty())
        OpenDiashowFile(main, request.diashow);
    return main;
}

int RunVellumi(std::string_view argument)
{
    const HWND main = StartVellumi(argument);
    if (main == nullptr) {
        std::fprintf(stderr, "Vellumi: the main window could not be created\n");
        return 1;
    }
    // 7., 8. The accelerators and the message loop.
    const HACCEL accelerators = LoadAccelerators(ProgramInstance(), kMainAcceleratorsId);
    const int result = RunMessageLoop(main, accelerators);
    DestroyAcceleratorTable(accelerators);
    ResetApp();
    // A short pass of the event loop takes the window's end to the display; then the
    // pictures still being decoded end before the program does.
    PumpMessagesUntil([] { return false; }, std::chrono::milliseconds(20));
    SharedDecoderPool()->WaitForRunningJobs();
    return result;
}
