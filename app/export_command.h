// The Export button of the path dialog in its export mode.
#pragma once
#include <string_view>

#include "picture/formats.h"
#include "platform/kernel/win_types.h"

// The options dialog an export to the extension (".gif") runs first; null for a format
// exported without options or not written at all.
using ExportOptionsDialog = OptionsDialog;
ExportOptionsDialog ExportOptionsDialogFor(std::string_view extension);

// Exports the marked pictures and the current one of the active mosaic into the export
// directory as the export type.
void ExportFromPathDialog(HWND dialog);
