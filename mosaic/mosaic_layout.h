// The layout part of a mosaic: the window's rectangle and client size, the cell sizes that
// follow from the appearance, and the counters of columns, rows and visible positions that
// follow from the client size (mosaic_layout.cpp).
#pragma once

struct MosaicAppearance;

struct MosaicGeometry {
    // Cell sizes from the appearance, then columns, rows, the scroll range and the visible
    // positions for itemCount items; scrollBarCx is the width of a vertical scroll bar.
    void Compute(const MosaicAppearance& look, int itemCount, int scrollBarCx);

    // The window rectangle in the parent, and the client size.
    int wndX = 0;
    int wndY = 0;
    int wndCx = 0;
    int wndCy = 0;
    int clientCx = 0;
    int clientCy = 0;

    // Cell sizes.
    int captionCy = 0;
    int areaCx = 0;
    int areaCy = 0;
    int cellCx = 0;
    int cellCy = 0;
    int pitchX = 0;
    int pitchY = 0;

    // Counters (display positions).
    int count = 0;
    int columns = 0;
    int rowsTotal = 0;
    int visibleRows = 0;
    int topRow = 0;
    int scrollMax = 0;
    int firstVisible = -1;
    int lastVisible = -1;
};
