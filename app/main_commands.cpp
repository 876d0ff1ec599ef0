// The commands of the main window's menu and accelerators.
#include "app/about_notice_dialogs.h"
#include "app/app_state.h"
#include "app/diashow_commands.h"
#include "app/help_location.h"
#include "app/main_window.h"
#include "app/path_dialog.h"
#include "app/picture_commands.h"
#include "app/size_dialog.h"
#include "app/view_commands.h"
#include "mosaic/mosaic_messages.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/kernel/windows_dir.h"
#include "platform/shell/help.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "resources/commands.h"

// Reached from WM_COMMAND with the low word of wParam, so menu items and accelerators take the
// same path.
void HandleCommand(HWND mainWindow, int id)
{
    // Null before the main mosaic exists and after the window's destruction has begun, hence the
    // tests in the cases that use it.
    MosaicWnd* active = ActiveMosaic();
    switch (id) {
    // Loading stops before the dialog opens, and this case does not start it again afterwards.
    case kCmdChoosePath:
        if (active != nullptr)
            active->StopLoading();
        // The directory chosen shows in the mosaic, so the full-size view makes way for it.
        if (App().fullSizeView)
            CloseFullSize();
        ChoosePath(mainWindow);
        break;
    case kCmdExport:
        if (active != nullptr)
            active->StopLoading();
        ChooseExport(mainWindow);
        break;
    case kCmdDiashowNew:
    case kCmdDiashowOpen:
    case kCmdDiashowClose:
    case kCmdDiashowSave:
    case kCmdDiashowSaveAs:
    case kCmdDiashowPlay: DiashowCommand(mainWindow, id); break;
    // Destroys the window directly instead of sending WM_CLOSE, whose handler would ask about the
    // slide show a second time.
    case kCmdQuit:
        // A changed slide show is saved first, or the quit is cancelled.
        if (AskSaveChanged(mainWindow))
            DestroyWindow(mainWindow);
        break;
    case kCmdCopyToClipboard: CopyToClipboard(mainWindow); break;
    // Sends the message of a double click, so the window procedure's conditions hold here too:
    // nothing happens when the full-size view is already open or the mosaic is empty.
    case kCmdShowOriginal:
        if (active != nullptr)
            SendMessage(mainWindow, UM_THUMBDBLCLK, static_cast<WPARAM>(active->GetCurrent()), 0);
        break;
    case kCmdDelete:
        DeleteCurrent(mainWindow);
        SetTitleForCurrent(mainWindow); // another item is current now
        break;
    case kCmdRefresh:
        if (active != nullptr)
            active->RecreateCurrentThumbnail();
        break;
    case kCmdRefreshAll: RefreshAll(); break;
    // Takes the path of a right double click, which, unlike the case above, also works while the
    // full-size view is open.
    case kCmdRunAssociated:
        if (active != nullptr)
            SendMessage(mainWindow, UM_THUMBRDBLCLK, static_cast<WPARAM>(active->GetCurrent()), 0);
        break;
    case kCmdSortNone:
    case kCmdSortName:
    case kCmdSortDate: SortBy(mainWindow, id); break;
    case kCmdAlwaysOnTop:
    case kCmdShowFilename:
    case kCmdPathDialogAfterStart:
    case kCmdShowStreched: ToggleOption(mainWindow, id); break;
    case kCmdFullScreen: ToggleFullScreen(mainWindow); break;
    case kCmdThumbnailSize: ThumbnailSizeDialog(mainWindow); break;
    case kCmdHelp:
        // Set before each opening because kHelpFileName is a bare name without a directory.
        SetHelpDirectory(HelpDirectoryFor(GetWindowsDirectory()));
        WinHelp(mainWindow, kHelpFileName, HELP_INDEX, 0);
        break;
    case kCmdAbout: ShowAbout(mainWindow); break;
    case kCmdStopLoading:
    case kCmdContinueLoading: SetLoadingPaused(mainWindow, id == kCmdStopLoading); break;
    // Acts as the left arrow key does, including its limit: from item 0 the next index is -1,
    // which HandleKey clamps back to 0.
    case kCmdPreviousItem: SendMessage(mainWindow, UM_KEY, VK_LEFT, 0); break;
    default: break; // items without a command
    }
}
