#include "resources/dialogs.h"

#include <array>

#include "resources/codec_dialogs.h"

const DialogTemplate* DialogResource(int id)
{
    static const std::array<const DialogTemplate*, 9> kDialogs = {
        &kAboutDialog,      &kNoticeDialog,      &kJpegExportDialog, &kGifExportDialog, &kPcxExportDialog,
        &kTiffExportDialog, &kPhotoCdSizeDialog, &kSizeDialog,       &kPathDialog};
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id)
            return dialog;
    }
    return nullptr;
}
