/*
 * Builds the main mosaic from the settings and supplies the dialog font and the program icon. The
 * mosaic is created hidden, configured, and shown last; the caller owns it.
 */
#include "app/mosaic_setup.h"

#include "app/app_state.h"
#include "app/window_drawing.h"
#include "mosaic/mosaic_wnd.h"
#include "mosaic/thumbnail_workers.h"
#include "picture/icon_file.h"
#include "platform/gdi/gdi_dc.h"
#include "resources/commands.h"
#include "resources/dialogs.h"
#include "resources/icons.h"
#include "resources/program_resources.h"

std::unique_ptr<MosaicWnd> CreateMainMosaic(HWND mainWindow, const Settings& settings, HFONT captionFont)
{
    auto mosaic = std::make_unique<MosaicWnd>();
    // Zero size is enough here, as LayoutMainWindow gives the mosaic its place.
    if (!mosaic->Create(mainWindow, WS_CHILD | WS_CLIPSIBLINGS | WS_GROUP, 0, 0, 0, 0))
        return nullptr;
    mosaic->ApplyMainMosaicSettings(settings.tmbCx, settings.tmbCy, settings.tmbDiscCx, settings.tmbDiscCy,
                                    settings.enableFileName);
    mosaic->SetMultiDragCursor(LoadCursor(ProgramInstance(), kMultiDragCursorId));
    mosaic->SetCaptionFont(captionFont);
    mosaic->SetCacheRoot(settings.cacheDir.GetText());
    mosaic->SetSharedThumbnailRoot(SharedThumbnailRootOf(settings));
    // The program's decoder pool makes the thumbnails ahead of the loader; one core stays
    // for the window.
    mosaic->SetBackgroundDecoders(std::make_unique<ThumbnailWorkers>(SharedDecoderPool()));
    // The loader's progress goes to the bar of the path dialog while that is open.
    mosaic->SetProgressReporter([](int percent) {
        // The state is looked up at each report, so the bar drawn is that of the dialog recorded
        // then, not at set-up.
        AppState& app = App();
        DrawProgress(app.progress.dialog, kPathProgressBar, percent, app.progress);
    });
    mosaic->SetCurrent(0);
    mosaic->Show();
    return mosaic;
}

OwnedFont CreateDialogFont()
{
    OwnedDc ic(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    // Points to pixels, cut toward zero: 96 dpi gives -10, 120 dpi gives -13. The minus sign asks
    // for character height instead of cell height; without a device context 96 dpi is assumed.
    const int height = -8 * (ic ? GetDeviceCaps(ic, LOGPIXELSY) : 96) / 72;
    return OwnedFont(CreateFont(height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, VARIABLE_PITCH, "Arial"));
}

HICON LoadProgramIcon()
{
    // Made on the first call only; the static owner keeps the icon, so callers must not destroy
    // the handle.
    static OwnedIcon icon = [] {
        GlobalBlock image = ReadIconImageFromBytes(IconResource(kProgramIconId));
        return OwnedIcon(MakeIcon(image, ProgramInstance()));
    }();
    return icon;
}
