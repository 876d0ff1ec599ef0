// The appearance part of a mosaic: the settings of its cells (sizes, frames, margins,
// gaps), its colours with one pen or brush each, the caption font and format, and the
// columns of settings for a new mosaic, the main mosaic and the diashow strip
// (mosaic_appearance.cpp).
#pragma once
#include "mosaic/mosaic_drag.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_types.h"

// Bevel styles of the cell frames and of the client-area border.
inline constexpr int kBevelNone = 0;
inline constexpr int kBevelSunken = 1;
inline constexpr int kBevelRaised = 2;

// The settings that differ between a new mosaic, the main mosaic and the diashow strip.
struct MosaicSettingsColumn {
    int gridLeft, gridTop;
    int outerFrameWidth, outerFrameStyle;
    int ringWidth;
    int innerFrameWidth, innerFrameStyle;
    int marginX, marginY;
    int captionGap;
    int gapX, gapY;
    int markWidth;
    int selectionEnabled;
    int borderStyle;
    int cacheSize;
    int dragMode, dragOutside, removeOnMoveOut;
    COLORREF lightColor, darkColor, cellColor, windowColor, focusColor, markColor, textColor;
};

inline constexpr MosaicSettingsColumn kConstructionColumn = {5,
                                                             5,
                                                             1,
                                                             kBevelRaised,
                                                             5,
                                                             0,
                                                             kBevelNone,
                                                             5,
                                                             5,
                                                             1,
                                                             5,
                                                             5,
                                                             3,
                                                             0,
                                                             kBevelNone,
                                                             150,
                                                             kDragMove,
                                                             1,
                                                             1,
                                                             RGB(255, 255, 255),
                                                             RGB(128, 128, 128),
                                                             RGB(192, 192, 192),
                                                             RGB(192, 192, 192),
                                                             RGB(0, 0, 0),
                                                             RGB(255, 255, 128),
                                                             RGB(0, 0, 0)};
inline constexpr MosaicSettingsColumn kMainMosaicColumn = {2,
                                                           2,
                                                           1,
                                                           kBevelRaised,
                                                           3,
                                                           1,
                                                           kBevelSunken,
                                                           3,
                                                           2,
                                                           1,
                                                           0,
                                                           0,
                                                           3,
                                                           1,
                                                           kBevelSunken,
                                                           200,
                                                           kDragMove,
                                                           1,
                                                           1,
                                                           RGB(255, 255, 255),
                                                           RGB(128, 128, 128),
                                                           RGB(192, 192, 192),
                                                           RGB(192, 192, 192),
                                                           RGB(0, 128, 248),
                                                           RGB(0, 128, 248),
                                                           RGB(0, 0, 0)};
inline constexpr MosaicSettingsColumn kDiashowColumn = {3,
                                                        3,
                                                        1,
                                                        kBevelRaised,
                                                        5,
                                                        0,
                                                        kBevelNone,
                                                        10,
                                                        14,
                                                        1,
                                                        3,
                                                        3,
                                                        3,
                                                        1,
                                                        kBevelSunken,
                                                        200,
                                                        kDragMove,
                                                        0,
                                                        1,
                                                        RGB(192, 192, 192),
                                                        RGB(0, 0, 0),
                                                        RGB(255, 255, 255),
                                                        RGB(220, 255, 255),
                                                        RGB(0, 128, 248),
                                                        RGB(0, 128, 248),
                                                        RGB(0, 0, 0)};

struct MosaicAppearance {
    // The values of the column that are the mosaic's look; pens and brushes made anew.
    void Apply(const MosaicSettingsColumn& column);
    // One pen or brush per colour.
    void CreatePensAndBrushes();

    int gridLeft = 0;
    int gridTop = 0;
    int outerFrameWidth = 0;
    int outerFrameStyle = 0;
    int ringWidth = 0;
    int innerFrameWidth = 0;
    int innerFrameStyle = 0;
    int marginX = 0;
    int marginY = 0;
    // The picture box.
    int boxCx = 0;
    int boxCy = 0;
    int captionGap = 0;
    int gapX = 0;
    int gapY = 0;
    int markWidth = 0;
    int showCaptions = 0;
    UINT captionFormat = 0;
    int selectionEnabled = 0;
    int borderStyle = 0;
    COLORREF lightColor = 0;
    COLORREF darkColor = 0;
    COLORREF cellColor = 0;
    COLORREF windowColor = 0;
    COLORREF focusColor = 0;
    COLORREF markColor = 0;
    COLORREF textColor = 0;
    // The height of "Q" in the caption font.
    int textHeight = 0;

    OwnedPen lightPen;
    OwnedPen darkPen;
    OwnedBrush cellBrush;
    OwnedBrush windowBrush;
    OwnedBrush focusBrush;
    OwnedBrush markBrush;
    HFONT captionFont = nullptr; // borrowed; null is the system font
};

// Bevel of width w around (x, y, cx, cy): w nested one-pixel frames, the light pen first
// for a raised bevel, the dark pen first for a sunken one.
void DrawBevel(HDC dc, int x, int y, int cx, int cy, int width, int style, HPEN light, HPEN dark);
// Ring along the inside of (x, y, cx, cy): wx wide left and right, wy high top and bottom.
void FillRing(HDC dc, int x, int y, int cx, int cy, int wx, int wy, HBRUSH brush);
// The caption font of the program's mosaics: Arial 8 pt italic.
OwnedFont CreateCaptionFont();
