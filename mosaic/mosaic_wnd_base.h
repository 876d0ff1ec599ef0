// The window object of a mosaic: showing, placing, hiding and refreshing its grid window,
// and the reports to its notify window. MosaicWnd is the one implementation.
#pragma once
#include "platform/kernel/win_types.h"

class MosaicWndBase {
public:
    MosaicWndBase() = default;
    MosaicWndBase(const MosaicWndBase&) = delete;
    MosaicWndBase& operator=(const MosaicWndBase&) = delete;
    virtual ~MosaicWndBase() = default;

    // Lays out, shows and paints the grid window when it is hidden.
    virtual void Show() = 0;
    virtual void Move(int x, int y, int cx, int cy) = 0;
    virtual void Hide() = 0;
    // Lays out and repaints the whole grid.
    virtual void Refresh() = 0;
    // Send message 1226, 1224, 1228 or 1225 to the notify window with wParam 0. lParam holds
    // a in its low and b in its high half: for 1226 the two 32-bit halves of the object
    // pointer, for the others two indexes as PackIndexPair packs them.
    virtual void NotifyActivate(int a, int b) = 0;
    virtual void NotifyFocus(int a, int b) = 0;
    virtual void NotifyMessage1228(int a, int b) = 0;
    virtual void NotifyMessage1225(int a, int b) = 0;
};
