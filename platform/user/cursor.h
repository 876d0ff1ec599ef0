// Cursors: the stock cursors, cursors made from monochrome masks, and the current cursor.
// The current cursor is shown over all windows of the program while it is not the arrow,
// so a wait cursor set around a long operation shows until the previous one is set back.
#pragma once
#include <span>

#include "platform/user/window_resource.h"

struct CursorHandle; // a value naming a live cursor, never followed as a pointer
using HCURSOR = CursorHandle*;

inline constexpr ResourceId IDC_ARROW{32512};
inline constexpr ResourceId IDC_IBEAM{32513};
inline constexpr ResourceId IDC_WAIT{32514};
inline constexpr ResourceId IDC_CROSS{32515};
inline constexpr ResourceId IDC_UPARROW{32516};
inline constexpr ResourceId IDC_SIZEALL{32646};
inline constexpr ResourceId IDC_NO{32648};

// A stock cursor for a null instance; otherwise a cursor registered for the resource id.
HCURSOR LoadCursor(HINSTANCE instance, ResourceId id);

// A cursor of width x height pixels from its AND and XOR planes (one bit per pixel, rows
// padded to 16 bits, top row first): AND 1 / XOR 0 is transparent, AND 0 / XOR 0 black,
// AND 0 / XOR 1 white, AND 1 / XOR 1 inverted. Null when the planes are too short.
HCURSOR CreateCursor(HINSTANCE instance, int xHotSpot, int yHotSpot, int width, int height,
                     std::span<const BYTE> andPlane, std::span<const BYTE> xorPlane);
BOOL DestroyCursor(HCURSOR cursor);

// Makes a created cursor the one LoadCursor(instance, id) returns for a non-null instance.
void RegisterCursorResource(ResourceId id, HCURSOR cursor);

// Sets the current cursor (null hides it) and returns the previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();

// Shows the wait cursor for its lifetime and then sets back the cursor it replaced.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_;
};
