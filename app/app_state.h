// The state of the running program, owned by its main window: the windows, the mosaics, the
// pictures shown at full size and on the clipboard, the fonts, the settings and the shell's
// strings. There is one instance; the main window's creation fills it and its destruction
// empties it.
#pragma once
#include <memory>
#include <optional>
#include <string>

#include "app/diashow_commands.h"
#include "app/settings.h"
#include "app/text_view.h"
#include "app/view_zoom.h"
#include "app/window_drawing.h"
#include "foundation/mstring.h"
#include "picture/export_options.h"
#include "platform/kernel/file_status.h"
#include "platform/gdi/gdi_owners.h"

class FullSizeAnimation;
class PicturesAhead;
class MosaicWnd;
class ThumbnailPicture;

// The product name shown in every title.
inline constexpr const char* kProductTitle = "Vellumi 1.31";

// The shell's strings beyond the settings, with their initial values.
struct ShellStrings {
    MString slideShowFile;
    MString exportDirectory;
    MString exportType{"*.bmp"};
    MString lastLoadedSpec{"/*.*"};
};

struct AppState {
    AppState();
    ~AppState();
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    HWND mainWindow = nullptr;
    HWND textWindow = nullptr;
    std::unique_ptr<MosaicWnd> mainMosaic;
    std::unique_ptr<MosaicWnd> diashow;
    DiashowState diashowState;
    MosaicWnd* activeMosaic = nullptr; // the one that last reported activation
    std::unique_ptr<ThumbnailPicture> fullSizePicture;
    std::unique_ptr<FullSizeAnimation> animation; // of the full-size picture, while it plays
    std::string fullSizePath;                     // the file of the full-size picture, and its status when read
    FileStatus fullSizeStatus;
    std::unique_ptr<PicturesAhead> picturesAhead; // the neighbours of the full-size picture
    int fullSizeView = 0;                         // 1 while the full-size or the text view replaces the mosaics
    ViewZoom zoom;                                // the scale and place of the full-size picture
    std::optional<POINT> panFrom;                 // where the drag that pans the picture was last
    std::unique_ptr<ThumbnailPicture> clipboardPicture;
    OwnedFont captionFont;
    OwnedFont dialogFont;
    OwnedBrush backgroundBrush;
    Settings settings;
    int settingsRead = 0;
    ShellStrings strings;
    TextView text;
    ProgressTarget progress;     // the path dialog whose bar the loader reports into
    ExportOptions exportOptions; // what the export dialogs chose last and the writers recorded
    // The Photo CD resolution of the pictures shown at full size and copied to the clipboard:
    // the smallest until the full-size view first sets the largest.
    std::int16_t photoCdResolution = 0;
};

// The program's one instance of the state.
AppState& App();
// Starts afresh (before the main window is made, and after it is gone).
void ResetApp();
