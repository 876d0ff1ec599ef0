// The Export button of the path dialog: the target extension from the chosen type, the
// options dialog of the target format, then the export of the active mosaic's selection.
#include "app/export_command.h"

#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "app/window_drawing.h"
#include "mosaic/export_loop.h"
#include "mosaic/export_marked.h"
#include "mosaic/mosaic_wnd.h"
#include "picture/formats.h"
#include "platform/kernel/paths.h"
#include "platform/user/window_paint.h"
#include "resources/dialogs.h"
#include "resources/program_resources.h"

ExportOptionsDialog ExportOptionsDialogFor(std::string_view extension)
{
    const PictureFormat* format = FormatOfExtension(extension);
    return format && format->writer != Writer::kNone ? format->options : nullptr;
}

namespace {

// The options dialog of the target format, its choice kept in options; false when it was
// cancelled. Formats without options have no dialog.
bool RunOptionsDialog(std::string_view extension, ExportOptions& options)
{
    const ExportOptionsDialog dialog = ExportOptionsDialogFor(extension);
    return dialog == nullptr || dialog(ProgramInstance(), options) != 0;
}

} // namespace

void ExportFromPathDialog(HWND dialog)
{
    AppState& app = App();
    MosaicWnd* mosaic = ActiveMosaic();
    if (mosaic == nullptr)
        return;
    // 1. The extension from the type, everything from the dot after the '*'.
    const std::string extension = TargetExtensionFromType(app.strings.exportType.View());
    // 2. The directory the dialog shows.
    const std::string directory = WithTrailingSeparator(app.strings.exportDirectory.View());
    // 3. The options of the target format; nothing is exported when they are cancelled.
    if (!RunOptionsDialog(extension, app.exportOptions))
        return;
    // 4. The export, with its progress in the dialog's bar.
    UpdateWindow(dialog);
    ExportMarked(*mosaic, directory, extension, app.exportOptions,
                 [dialog, &app](int percent) { DrawProgress(dialog, kPathProgressBar, percent, app.progress); });
}
