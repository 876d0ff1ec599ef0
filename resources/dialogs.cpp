/*
 * Finds a dialog template by its number with a linear search through a fixed table of pointers.
 */
#include "resources/dialogs.h"

#include <array>

#include "resources/codec_dialogs.h"
#include "resources/diashow_dialog.h"

const DialogTemplate* DialogResource(int id)
{
    // The size must match the entries: a larger one would leave null pointers, which the loop
    // dereferences.
    static const std::array<const DialogTemplate*, 10> kDialogs = {
        &kAboutDialog,      &kNoticeDialog,      &kJpegExportDialog,  &kGifExportDialog, &kPcxExportDialog,
        &kTiffExportDialog, &kPhotoCdSizeDialog, &kPlayDiashowDialog, &kSizeDialog,      &kPathDialog};
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id)
            return dialog;
    }
    return nullptr;
}
