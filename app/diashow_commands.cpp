// The slide show: the diashow strip at the bottom of the main window, its .dia files, and
// playing it picture by picture at full size on timer 1 of the main window.
#include "app/diashow_commands.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/diashow_play_dialog.h"
#include "app/main_window.h"
#include "mosaic/diashow_file.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/slide_file.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/kernel/paths.h"
#include "platform/shell/commdlg.h"
#include "platform/shell/drop_files.h"
#include "platform/user/menu.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/timer.h"
#include "resources/commands.h"
#include "resources/program_resources.h"

namespace {

constexpr UINT kPictureTime = 100; // milliseconds between two looks at the clock
constexpr const char* kDiashowFilter = "*.dia\0*.dia\0";
constexpr std::size_t kFilterLength = 12; // with its two zero bytes
// The platform's longest path and file name, for the buffers of the file dialogs.
constexpr DWORD kPathBuffer = 4096;
constexpr DWORD kTitleBuffer = 256;

DiashowClock& Clock()
{
    static DiashowClock clock = [] { return GetTickCount(); };
    return clock;
}

DiashowState& State() { return App().diashowState; }

// The full paths of the strip, in display order.
std::vector<std::string> DiashowPaths()
{
    std::vector<std::string> paths;
    const MosaicWnd* diashow = App().diashow.get();
    for (int i = 0; diashow != nullptr && i < diashow->GetCount(); ++i)
        if (const char* path = diashow->GetPath(i))
            paths.emplace_back(path);
    return paths;
}

// The show as saved or opened last: what "changed" compares with.
void RememberSaved(std::vector<std::string> paths)
{
    DiashowState& state = State();
    state.savedCount = static_cast<int>(paths.size());
    state.savedPaths = std::move(paths);
}

// Makes the strip: a mosaic with the diashow's settings, below the main mosaic.
bool CreateDiashowWindow(HWND mainWindow)
{
    AppState& app = App();
    // 1. The window.
    auto diashow = std::make_unique<MosaicWnd>();
    if (!diashow->Create(mainWindow, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0))
        return false;
    // 2. The diashow's settings.
    diashow->ApplyDiashowSettings(app.settings.tmbDiscCx, app.settings.tmbDiscCy, app.settings.enableFileName);
    diashow->SetMultiDragCursor(LoadCursor(ProgramInstance(), kMultiDragCursorId));
    diashow->SetCaptionFont(app.captionFont);
    diashow->SetCacheRoot(app.settings.cacheDir.GetText());
    diashow->SetSharedThumbnailRoot(SharedThumbnailRootOf(app.settings));
    // Its thumbnails are made on the decoder pool the main mosaic uses.
    diashow->SetBackgroundDecoders(std::make_unique<ThumbnailWorkers>(SharedDecoderPool()));
    // 3. Its title.
    SetWindowText(diashow->GetGridWindow(), "DiaShow [noname.dia]");
    // 4. Shown in the laid-out client area.
    diashow->SetCurrent(0);
    app.diashow = std::move(diashow);
    app.diashow->Show();
    LayoutMainWindow();
    return true;
}

// Deletes the strip; the main mosaic is the active one again.
void DeleteDiashow()
{
    AppState& app = App();
    if (!app.diashow)
        return;
    if (app.activeMosaic == app.diashow.get())
        app.activeMosaic = app.mainMosaic.get();
    app.diashow.reset();
}

// A file dialog of the slide show; the chosen path, or empty when it was cancelled.
std::string ChooseDiashowFile(HWND mainWindow, bool save)
{
    AppState& app = App();
    std::vector<char> file(kPathBuffer, '\0');
    std::vector<char> title(kTitleBuffer, '\0');
    const std::string filter(kDiashowFilter, kFilterLength);
    const std::string initialDir(app.settings.currPath.View());
    OPENFILENAME request;
    request.hwndOwner = mainWindow;
    request.lpstrFilter = filter.c_str();
    request.nFilterIndex = 1;
    request.lpstrFile = file.data();
    request.nMaxFile = kPathBuffer;
    request.lpstrFileTitle = title.data();
    request.nMaxFileTitle = kTitleBuffer;
    request.lpstrInitialDir = initialDir.c_str();
    request.lpstrTitle = save ? "Save DiaShow" : "Open DiaShow";
    if (save) {
        // A name typed without an extension becomes a .dia file.
        request.lpstrDefExt = "dia";
        request.Flags = OFN_SHOWHELP | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
        return GetSaveFileName(&request) ? std::string(file.data()) : std::string();
    }
    request.Flags = OFN_SHOWHELP | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    return GetOpenFileName(&request) ? std::string(file.data()) : std::string();
}

} // namespace

void SetDiashowClock(DiashowClock clock)
{
    Clock() = clock ? std::move(clock) : DiashowClock([] { return GetTickCount(); });
}

bool DiashowChanged() { return App().diashow && DiashowPaths() != State().savedPaths; }

void EnableDiashowMenu(HWND mainWindow, int flag)
{
    const HMENU menu = GetMenu(mainWindow);
    for (int id : {kCmdDiashowClose, kCmdDiashowSave, kCmdDiashowSaveAs, kCmdDiashowPlay})
        EnableMenuItem(menu, static_cast<UINT>(id), MF_BYCOMMAND | (flag ? MF_ENABLED : MF_GRAYED));
    DrawMenuBar(mainWindow);
}

int WriteDiashow(HWND mainWindow)
{
    AppState& app = App();
    if (!app.diashow || app.diashow->GetCount() == 0) {
        MessageBox(mainWindow, "Nothing to save.\nDiaShow contains no pictures.", "Vellumi", MB_OK | MB_ICONERROR);
        return 0;
    }
    std::vector<std::string> paths = DiashowPaths();
    // Only a completely written file counts as saved.
    if (!WriteDiashowFile(app.strings.slideShowFile.View(), paths))
        return 0;
    std::erase_if(paths, [](const std::string& p) { return !IsStorableDiashowPath(p); });
    RememberSaved(std::move(paths));
    return 1;
}

int SaveDiashowAs(HWND mainWindow)
{
    AppState& app = App();
    if (!app.diashow)
        return 0;
    // An empty show is not asked a name for: the message says there is nothing to save.
    if (app.diashow->GetCount() == 0)
        return WriteDiashow(mainWindow);
    const std::string chosen = ChooseDiashowFile(mainWindow, true);
    if (chosen.empty())
        return 0;
    app.strings.slideShowFile.Assign(chosen);
    return WriteDiashow(mainWindow);
}

int AskSaveChanged(HWND mainWindow)
{
    if (!DiashowChanged())
        return 1;
    const int answer = MessageBox(mainWindow, "Current Diashow has changed?\nDo you want to save?", "Vellumi",
                                  MB_YESNO | MB_ICONQUESTION);
    if (answer != IDYES)
        return 1;
    // A failed or cancelled save cancels the command that asked.
    return App().strings.slideShowFile.View().empty() ? SaveDiashowAs(mainWindow) : WriteDiashow(mainWindow);
}

int NewDiashow(HWND mainWindow)
{
    if (!AskSaveChanged(mainWindow))
        return 0;
    DeleteDiashow();
    if (!CreateDiashowWindow(mainWindow)) {
        LayoutMainWindow();
        EnableDiashowMenu(mainWindow, 0);
        return 0;
    }
    EnableDiashowMenu(mainWindow, 1);
    RememberSaved({});
    App().strings.slideShowFile.Assign("");
    return 1;
}

int CloseDiashow(HWND mainWindow)
{
    if (!AskSaveChanged(mainWindow))
        return 0;
    DeleteDiashow();
    LayoutMainWindow();
    EnableDiashowMenu(mainWindow, 0);
    return 1;
}

int OpenDiashow(HWND mainWindow)
{
    // 1. The question about the show there is.
    if (!AskSaveChanged(mainWindow))
        return 0;
    // 2. The file.
    const std::string chosen = ChooseDiashowFile(mainWindow, false);
    if (chosen.empty())
        return 0;
    return OpenDiashowFile(mainWindow, chosen);
}

int OpenDiashowFile(HWND mainWindow, const std::string& chosen)
{
    AppState& app = App();
    // 3. Read it; the old show stays when it cannot be opened, and so does its file name.
    const auto content = ReadDiashowFile(chosen);
    if (!content)
        return 0;
    app.strings.slideShowFile.Assign(chosen);
    // 4. A new strip.
    DeleteDiashow();
    if (!CreateDiashowWindow(mainWindow)) {
        LayoutMainWindow();
        EnableDiashowMenu(mainWindow, 0);
        return 0;
    }
    // 5. Every line is a file pattern; missing files are skipped, duplicates dropped.
    MosaicWnd& diashow = *app.diashow;
    const int n = content->count;
    for (std::size_t i = 0; i < content->specs.size(); ++i)
        diashow.LoadFiles(content->specs[i], diashow.GetCount(), i == 0, static_cast<int>(i) + 1 == n);
    // A count that does not match the entries still shows all of them.
    diashow.Layout();
    diashow.RebuildDisplay();
    // 6. What was loaded is the saved show.
    RememberSaved(DiashowPaths());
    EnableDiashowMenu(mainWindow, 1);
    diashow.SetCurrent(0);
    diashow.Refresh();
    diashow.StartLoading(0);
    return 1;
}

void PlayDiashow(HWND mainWindow)
{
    AppState& app = App();
    DiashowState& state = State();
    // 1. The seconds per picture.
    if (!PlayDiashowDialog(mainWindow, state.secondsPerPicture) || !app.diashow)
        return;
    // 2. From the strip's current picture, at full size.
    app.activeMosaic = app.diashow.get();
    ShowFullSize(mainWindow, app.diashow->GetCurrent());
    state.showStart = Clock()();
    SetTimer(mainWindow, kSlideShowTimer, kPictureTime);
}

void DiashowCommand(HWND mainWindow, int id)
{
    switch (id) {
    case kCmdDiashowNew: NewDiashow(mainWindow); break;
    case kCmdDiashowOpen: OpenDiashow(mainWindow); break;
    case kCmdDiashowClose: CloseDiashow(mainWindow); break;
    case kCmdDiashowSave:
        if (App().strings.slideShowFile.View().empty())
            SaveDiashowAs(mainWindow);
        else
            WriteDiashow(mainWindow);
        break;
    case kCmdDiashowSaveAs: SaveDiashowAs(mainWindow); break;
    case kCmdDiashowPlay: PlayDiashow(mainWindow); break;
    default: break;
    }
}

void DiashowTimerTick(HWND mainWindow)
{
    AppState& app = App();
    DiashowState& state = State();
    MosaicWnd* mosaic = ActiveMosaic();
    if (!app.diashow || mosaic == nullptr) {
        KillTimer(mainWindow, kSlideShowTimer);
        return;
    }
    // The time since the picture came, in unsigned 32-bit arithmetic: right across the wrap
    // of the millisecond count after 49.7 days.
    const DWORD now = Clock()();
    const DWORD elapsed = now - state.showStart;
    if (elapsed < static_cast<DWORD>(state.secondsPerPicture) * 1000u)
        return;
    // The last picture stays on the screen.
    if (mosaic->GetCurrent() + 1 >= mosaic->GetCount()) {
        KillTimer(mainWindow, kSlideShowTimer);
        return;
    }
    mosaic->SetCurrent(mosaic->GetCurrent() + 1);
    ShowFullSize(mainWindow, mosaic->GetCurrent());
    state.showStart = Clock()();
}

int DiashowStripHeight(int clientHeight)
{
    const AppState& app = App();
    if (!app.diashow)
        return 0;
    const int full = 2 * app.diashow->Geometry().cellCy + 6;
    const int least = app.diashow->Geometry().cellCy + 6;
    const int mainRow = app.mainMosaic ? app.mainMosaic->Geometry().cellCy + 2 * app.mainMosaic->Appearance().gridTop
                                       : 0;
    const int strip = clientHeight - full >= mainRow ? full : std::max(least, clientHeight - mainRow);
    return std::min(std::max(clientHeight, 0), strip);
}

void DropFilesOnMainWindow(HWND, WPARAM drop) { DragFinish(DropFromWParam(drop)); }
