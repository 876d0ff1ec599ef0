#include "resources/dialogs.h"

#include <array>

const DialogTemplate* DialogResource(int id)
{
    static const std::array<const DialogTemplate*, 2> kDialogs = {&kAboutDialog, &kNoticeDialog};
    for (const DialogTemplate* dialog : kDialogs) {
        if (dialog->id == id)
            return dialog;
    }
    return nullptr;
}
