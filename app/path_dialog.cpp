#include "app/path_dialog.h"

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/export_command.h"
#include "app/main_window.h"
#include "app/typed_type.h"
#include "app/view_commands.h"
#include "app/window_drawing.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/paths.h"
#include "platform/shell/commdlg.h"
#include "platform/user/menu.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_paint.h"
#include "resources/commands.h"
#include "resources/dialogs.h"

namespace {

constexpr int kTypeEditLimit = 12;
constexpr std::string_view kIconPattern = "*.ico";

// One run of the dialog: its mode, the registered selection-change message, whether the
// type box's selection change under way is a pick from its list, and whether the hook is
// having the dialog enter a typed directory.
struct PathDialogRun {
    int exportMode = 0;
    UINT selectionChanged = 0;
    bool picking = false;
    bool enteringDirectory = false;
};

std::string Cut(std::string text, std::size_t length)
{
    if (text.size() > length)
        text.resize(length);
    return text;
}

// The type box's text; for a pick from its list the picked entry, which the edit field may
// not show yet.
std::string TypeText(HWND dialog, int pickedIndex)
{
    if (pickedIndex >= 0) {
        const LRESULT length = SendDlgItemMessage(dialog, kFileTypeBox, CB_GETLBTEXTLEN,
                                                  static_cast<WPARAM>(pickedIndex), 0);
        if (length > 0) {
            std::string text(static_cast<std::size_t>(length), '\0');
            SendDlgItemMessage(dialog, kFileTypeBox, CB_GETLBTEXT, static_cast<WPARAM>(pickedIndex),
                               reinterpret_cast<LPARAM>(text.data()));
            text.resize(std::strlen(text.c_str()));
            return Cut(text, kWildcardLength);
        }
    }
    return Cut(GetDlgItemText(dialog, kFileTypeBox), kWildcardLength);
}

std::string ShownDirectory(HWND dialog)
{
    return Cut(GetDlgItemText(dialog, kCurrentDirectoryText), kMaxPathBuffer - 1);
}

// The export type and directory from what the dialog shows.
void TakeExportTarget(HWND dialog, int pickedIndex)
{
    AppState& app = App();
    app.strings.exportType.Assign(TypeText(dialog, pickedIndex));
    const std::string directory = ShownDirectory(dialog);
    app.strings.exportDirectory.Assign(directory);
    app.settings.currExportPath.Assign(directory);
}

// The type the dialog works with: the export type in export mode, else WildcardSpec.
std::string TypeInEffect(const PathDialogRun& run)
{
    const AppState& app = App();
    return std::string(run.exportMode ? app.strings.exportType.View() : app.settings.wildcardSpec.View());
}

// Has the dialog enter directory, as it does for a directory typed into its name field
// confirmed with OK. The dialog looks at the focus first (OK on its lists enters or picks
// there), so the focus rests on the drive list meanwhile; the hook leaves every message of
// this to the dialog.
void EnterDirectory(PathDialogRun& run, HWND dialog, const std::string& directory)
{
    run.enteringDirectory = true;
    const HWND focus = GetFocus();
    SetFocus(GetDlgItem(dialog, kDriveList));
    SetDlgItemText(dialog, kFileNameEdit, directory);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    if (focus != nullptr)
        SetFocus(focus);
    run.enteringDirectory = false;
}

// Takes what the user typed into the type box: a directory part enters that directory, the
// pattern becomes the type (WildcardSpec with the directory loaded, or in export mode the
// export target: an export never reloads the main mosaic nor changes the place it shows).
// What cannot be taken (a directory that does not exist, a pattern too long for the
// settings, an empty box) changes nothing, and the box shows the type in effect again.
void TakeTypedType(PathDialogRun& run, HWND dialog)
{
    const TypedType typed = ReadTypedType(GetDlgItemText(dialog, kFileTypeBox), ShownDirectory(dialog));
    const std::string pattern = typed.usable && !typed.pattern.empty() ? typed.pattern : TypeInEffect(run);
    SetDlgItemText(dialog, kFileTypeBox, pattern);
    if (!typed.usable)
        return;
    if (!typed.directory.empty())
        EnterDirectory(run, dialog, typed.directory);
    if (run.exportMode) {
        TakeExportTarget(dialog, -1);
    } else {
        App().settings.wildcardSpec.Assign(pattern);
        LoadChosenDirectory(dialog, 1);
    }
}

// Whether the type box holds a text the user typed and has not confirmed.
bool TypedTextPending(const PathDialogRun& run, HWND dialog)
{
    const std::string text = GetDlgItemText(dialog, kFileTypeBox);
    return GetFocus() == GetDlgItem(dialog, kFileTypeBox) && text != TypeInEffect(run);
}

void TogglePause(HWND mainWindow)
{
    MosaicWnd* active = ActiveMosaic();
    if (active == nullptr)
        return;
    active->SetStop(active->Loader().stop ? 0 : 1);
    ShowLoadingPause(mainWindow);
}

UINT Hook(PathDialogRun& run, HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    AppState& app = App();
    if (run.enteringDirectory)
        return 0;
    if (message == WM_INITDIALOG) {
        run.selectionChanged = RegisterWindowMessage(LBSELCHSTRING);
        run.exportMode = static_cast<int>(reinterpret_cast<const OPENFILENAME*>(lParam)->lCustData);
        SendDlgItemMessage(dialog, kPathTypeEdit, EM_LIMITTEXT, kTypeEditLimit, 0);
        // In export mode the type box starts with the export type: a pattern such as "*.*"
        // would give every target the extension ".*".
        SetDlgItemText(dialog, kFileTypeBox,
                       run.exportMode ? app.strings.exportType.View() : app.settings.wildcardSpec.View());
        SendDlgItemMessage(dialog, kCurrentDirectoryText, WM_SETFONT, reinterpret_cast<WPARAM>(app.dialogFont.get()),
                           0);
        if (run.exportMode) {
            ShowWindow(GetDlgItem(dialog, kPathExportButton), SW_SHOW);
            SetDlgItemText(dialog, kPathExportButton, "Export");
            SetWindowText(dialog, kExportTitle);
        }
        return 1;
    }
    if (message == WM_SHOWWINDOW) {
        if (wParam && !run.exportMode)
            LoadChosenDirectory(dialog, 1);
        return 0;
    }
    if (message == WM_PAINT) {
        DrawProgress(dialog, kPathProgressBar, -1, app.progress);
        return 0;
    }
    if (message == run.selectionChanged && run.selectionChanged != 0) {
        const int id = static_cast<int>(wParam);
        if (!IsWindowVisible(dialog) || (id != kDirectoryList && id != kFileTypeBox && id != kDriveList))
            return 0;
        UpdateWindow(GetDlgItem(dialog, id));
        if (id == kFileTypeBox && !run.picking) {
            TakeTypedType(run, dialog);
            return 0;
        }
        const int picked = id == kFileTypeBox ? static_cast<std::int16_t>(LOWORD(lParam)) : -1;
        run.picking = false;
        if (run.exportMode) {
            TakeExportTarget(dialog, picked);
        } else {
            app.settings.wildcardSpec.Assign(TypeText(dialog, picked));
            LoadChosenDirectory(dialog, 1);
        }
        return 0;
    }
    if (message != WM_COMMAND)
        return 0;
    const int id = LOWORD(wParam);
    switch (id) {
    case IDOK:
    case IDCANCEL:
        // Enter in the type box (Close is the default button) confirms what was typed there;
        // the dialog stays open.
        if (id == IDCANCEL && TypedTextPending(run, dialog)) {
            TakeTypedType(run, dialog);
            return 1;
        }
        TakeTypedType(run, dialog);
        return 0; // the dialog handles the button itself
    case kFileTypeBox:
        // A pick from the list (the dialog reports it by the selection-change message next).
        run.picking = HIWORD(wParam) == CBN_SELCHANGE;
        return 0;
    case kPathPauseButton:
        if (HIWORD(wParam) == BN_CLICKED)
            TogglePause(app.mainWindow);
        return 1;
    case kPathExportButton:
        if (run.exportMode && HIWORD(wParam) == BN_CLICKED) {
            TakeTypedType(run, dialog);
            TakeExportTarget(dialog, -1);
            ExportFromPathDialog(dialog);
        }
        return 1;
    case kPathTypeEdit:
        if (HIWORD(wParam) == EN_KILLFOCUS) {
            // Only a pattern that fits the settings whole is taken.
            const std::string text = GetDlgItemText(dialog, kPathTypeEdit);
            if (text.empty() || text.size() > kWildcardLength || text.find('/') != std::string::npos)
                return 1;
            if (run.exportMode) {
                app.strings.exportType.Assign(text);
                return 1;
            }
            app.settings.wildcardSpec.Assign(text);
            LoadChosenDirectory(dialog, 1);
            return 1;
        }
        return 0;
    default: return 0;
    }
}

void RunPathDialog(HWND mainWindow, int exportMode)
{
    AppState& app = App();
    PathDialogRun run;
    std::vector<char> file(kMaxPathBuffer, '\0');
    std::vector<char> fileTitle(kMaxPathBuffer, '\0');
    std::string customFilter = kCustomFilter;
    customFilter.resize(customFilter.size() + 64, '\0'); // room for what the dialog keeps there
    const std::string initialDirectory(exportMode ? app.settings.currExportPath.View() : app.settings.currPath.View());

    OPENFILENAME request;
    request.hwndOwner = mainWindow;
    request.lpTemplate = &kPathDialog;
    request.lpfnHook = [&run](HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
        return Hook(run, dialog, message, wParam, lParam);
    };
    request.Flags = OFN_ENABLEHOOK | OFN_ENABLETEMPLATE | OFN_PATHMUSTEXIST | OFN_CREATEPROMPT;
    request.lpstrFile = file.data();
    request.nMaxFile = static_cast<DWORD>(file.size());
    request.lpstrFileTitle = fileTitle.data();
    request.nMaxFileTitle = static_cast<DWORD>(fileTitle.size());
    request.lpstrCustomFilter = customFilter.data();
    request.nMaxCustFilter = static_cast<DWORD>(customFilter.size());
    request.lpstrFilter = exportMode ? kExportFilters : kChoosePathFilters;
    request.nFilterIndex = 1;
    request.lpstrInitialDir = initialDirectory.c_str();
    request.lCustData = exportMode;
    GetOpenFileName(&request);
}

} // namespace

void ChoosePath(HWND mainWindow)
{
    RunPathDialog(mainWindow, 0);
    if (MosaicWnd* mosaic = App().mainMosaic.get())
        mosaic->StartLoading(0);
}

void ChooseExport(HWND mainWindow)
{
    MosaicWnd* active = ActiveMosaic();
    if (active == nullptr || active->GetCurrent() < 0)
        return;
    RunPathDialog(mainWindow, 1);
    if (MosaicWnd* stillActive = ActiveMosaic())
        stillActive->StartLoading(0);
}

void LoadChosenDirectory(HWND dialog, int clear)
{
    AppState& app = App();
    Settings& settings = app.settings;
    // 1., 2. The directory the dialog shows; it becomes the home directory when it lies on
    // the start drive.
    const std::string directory = ShownDirectory(dialog);
    if (GetCurrentDrive() == settings.startDrive.View())
        settings.homeDir.Assign(directory);
    settings.currPath.Assign(directory);
    // 3. The file pattern: the directory and the type.
    const std::string filePattern = WithTrailingSeparator(directory) + std::string(settings.wildcardSpec.View());
    // 4. Icons show at their own size and cannot be exported.
    MosaicWnd* mosaic = app.mainMosaic.get();
    const HMENU menu = GetMenu(app.mainWindow);
    if (settings.wildcardSpec.View() == kIconPattern) {
        if (mosaic != nullptr)
            mosaic->SetPictureBox(32, 32);
        EnableMenuItem(menu, kCmdExport, MF_BYCOMMAND | MF_GRAYED);
    } else {
        if (mosaic != nullptr)
            mosaic->SetPictureBox(settings.tmbCx, settings.tmbCy);
        EnableMenuItem(menu, kCmdExport, MF_BYCOMMAND | MF_ENABLED);
    }
    // 5. A pattern other than the one loaded last loads.
    if (filePattern != app.strings.lastLoadedSpec.View()) {
        DrawProgress(dialog, kPathProgressBar, 0, app.progress);
        SendMessage(app.mainWindow, UM_LOADFILES, static_cast<WPARAM>(clear),
                    reinterpret_cast<LPARAM>(filePattern.c_str()));
        SetTitleWith(app.mainWindow, filePattern);
        app.strings.lastLoadedSpec.Assign(filePattern);
    }
}
