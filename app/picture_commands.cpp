#include "app/picture_commands.h"

#include <memory>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/shell/clipboard.h"
#include "platform/shell/shell.h"
#include "platform/user/cursor.h"
#include "platform/user/dialogs/message_box.h"

void CopyToClipboard(HWND mainWindow)
{
    AppState& app = App();
    // 1. The path of the current item.
    MosaicWnd* mosaic = ActiveMosaic();
    const char* path = mosaic != nullptr ? mosaic->GetPath(mosaic->GetCurrent()) : nullptr;
    if (path == nullptr)
        return;
    WaitCursor wait;
    // The picture at full size, before anything on the clipboard changes.
    auto picture = std::make_unique<ThumbnailPicture>(mainWindow, path, nullptr, -1, -1, -1, -1, SRCCOPY, 0, 0, nullptr,
                                                      nullptr, 1.0, app.photoCdResolution);
    if (!picture->valid || picture->ddb == nullptr)
        return;
    if (!OpenClipboard(mainWindow))
        return;
    EmptyClipboard();
    // The previous clipboard picture goes; its bitmap went with the emptied clipboard.
    app.clipboardPicture.reset();
    if (SetClipboardData(CF_BITMAP, picture->ddb) != nullptr)
        picture->ddb = nullptr; // the bitmap belongs to the clipboard now
    app.clipboardPicture = std::move(picture);
    CloseClipboard();
}

void RunAssociated(HWND mainWindow, int index)
{
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr || mosaic->GetCount() < 1)
        return;
    const char* path = mosaic->GetPath(index);
    if (path == nullptr)
        return;
    char program[128] = {};
    const int found = FindExecutable(path, nullptr, program);
    if (found == SE_ERR_NOTERMINAL) {
        // Started without a window, such a program would end at once and show nothing.
        const std::string text =
            std::string("<") + path +
            ">\ncannot be opened: its program runs in a terminal, and no terminal program was found.";
        MessageBox(mainWindow, text, "Vellumi", MB_OK | MB_ICONERROR);
        return;
    }
    if (found <= 32)
        return; // no program for the file
    WaitCursor wait;
    ShellExecute(mainWindow, nullptr, program, path, nullptr, SW_SHOW);
}

void DeleteCurrent(HWND mainWindow)
{
    AppState& app = App();
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return;
    // 1. The main mosaic deletes files, but only when the user says so; the diashow only
    // forgets its entries.
    bool deleteFiles = false;
    if (mosaic == app.mainMosaic.get()) {
        if (MessageBox(mainWindow, kDeleteQuestion, "Vellumi", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
            return;
        deleteFiles = true;
    }
    // 2. What the user marked, else the current item.
    WaitCursor wait;
    if (!mosaic->DeleteSelection(deleteFiles))
        return;
    // 3. In the full-size view the picture shown may be gone: the item that is current now
    // is shown (so that the next step starts from it), or the mosaic when none is left.
    if (app.fullSizeView) {
        if (mosaic->GetCount() > 0 && mosaic->GetCurrent() >= 0)
            ShowFullSize(mainWindow, mosaic->GetCurrent());
        else
            CloseFullSize();
    }
}
