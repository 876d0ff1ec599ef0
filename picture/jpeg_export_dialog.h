// The JPEG export dialog (dialog 128, "JPEG-export"): the quality for the next JPEG export.
#pragma once
#include "platform/kernel/win_types.h"

// Runs the dialog, owned by the window with the focus, showing and editing dialogQuality (which
// the caller keeps from one use of the dialog to the next); the chosen quality (1 to 100) is
// returned, 0 when the dialog was cancelled.
int JpegExportDialog(HINSTANCE instance, int& dialogQuality);

// The quality after a scroll code of the bar (thumb: the position of SB_THUMBPOSITION and
// SB_THUMBTRACK), kept within 1 to 100.
int ScrolledQuality(int quality, WORD code, int thumb);
