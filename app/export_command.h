// The Export button of the path dialog in its export mode.
#pragma once
#include "platform/kernel/win_types.h"

// Exports the marked pictures and the current one of the active mosaic into the export
// directory as the export type.
void ExportFromPathDialog(HWND dialog);
