#include "resources/dialogs.h"

#include <array>

const DialogTemplate* DialogResource(int id)
{
    static const std::array<const DialogTemplate*, 3> kDialogs = {&kAboutDialog, &kNoticeDialog, &kJpegExportDialog};
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id)
            return dialog;
    }
    return nullptr;
}
