#include "app/export_command.h"

#include "platform/user/dialog.h"

void ExportFromPathDialog(HWND dialog)
{
    // The export of a selection comes with the export loop; until then the button ends the
    // dialog.
    EndDialog(dialog, FALSE);
}
