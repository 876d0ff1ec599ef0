// The drag part of a mosaic: its drag settings, the pop-up that shows a dragged thumbnail
// outside the grid, and the state of the drag in progress (mosaic_drag.cpp runs it).
#pragma once
#include <functional>
#include <span>
#include <string>

#include "platform/gdi/gdi_types.h"
#include "platform/shell/drag_out.h"
#include "platform/user/cursor.h"

class SlideFile;

// Drag modes.
inline constexpr int kDragOff = 0;
inline constexpr int kDragMove = 1;
inline constexpr int kDragSwap = 2;

// Stands in for DragFilesToDesktop when a drag leaves every window of the program.
using DesktopDragger = std::function<DesktopDrag(HWND source, std::span<const std::string> paths)>;

struct MosaicDragState {
    // Settings.
    int dragMode = 0;
    int dragOutside = 0;
    int removeOnMoveOut = 0;
    HCURSOR multiDragCursor = nullptr;
    HCURSOR dragStartCursor = nullptr;
    // The "MosaicDrag" pop-up.
    HWND dragWindow = nullptr;

    // The drag in progress (display indexes, -1 for none).
    SlideFile* dragItem = nullptr; // borrowed from the display list
    int dragSource = -1;
    int dropTarget = -1;
    int blankIndex = -1;
    int lastX = 0;
    int lastY = 0;
    int sourceX = 0;
    int sourceY = 0;
    int grabX = 0;
    int grabY = 0;
    int popupShown = 0;
    int imageInWindow = 0;
    int multiDragMoved = 0;
    // The two registered messages, and the cell the last "UM_WINDOWFROMPOINT" found.
    UINT umWindowFromPoint = 0;
    UINT umDropThumbnail = 0;
    int umDropTarget = -1;

    DesktopDragger desktopDragger; // null: DragFilesToDesktop
    bool trackingDesktopDrag = false;

    // A drag was prepared on an item and has not ended.
    bool InProgress() const { return dragMode != kDragOff && dragItem != nullptr && dragSource != -1; }
};
