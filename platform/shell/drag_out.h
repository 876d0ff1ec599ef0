// Hands a drag of picture files to the desktop: while the mouse button is still held, the
// files become a copy-only drag of their file URLs (text/uri-list), so that a file manager
// or an image editor under the pointer receives them. Files dropped back onto a window of
// the program that accepts files arrive there as WM_DROPFILES.
#pragma once
#include <span>
#include <string>

#include "platform/kernel/win_types.h"

enum class DesktopDrag {
    Unavailable, // no drag ran: no paths, no window, or a platform without a desktop (offscreen)
    Accepted,    // a target took the files
    Refused,     // the button was released where no target took them
};

// Runs the drag from the client area of source until the button is released.
DesktopDrag DragFilesToDesktop(HWND source, std::span<const std::string> paths);
