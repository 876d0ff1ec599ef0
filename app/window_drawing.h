// The drawing functions that give the program's windows and dialogs their look: a 3-D frame
// drawn with two pens, a painted panel (background, frame and text) for a window or a dialog
// control, and the progress bar of the Choose Path dialog.
#pragma once
#include "platform/gdi/gdi_types.h"

// The dialog a progress bar was last drawn in, for the reports of code that does not know the
// dialog (the thumbnail loader); it may have been closed since. The program keeps one in its
// state.
struct ProgressTarget {
    HWND dialog = nullptr;
};

// Frame of the rectangle (left, top, width, height): topLeft draws from the lower left corner
// up and along the top, bottomRight from the upper right corner down and back along the
// bottom, last points excluded. The second pen stays selected.
void DrawFrame3D(HDC dc, HPEN topLeft, HPEN bottomRight, int left, int top, int width, int height);

inline constexpr int kFrameNone = -1;
inline constexpr int kFrameSunken = 0;
inline constexpr int kFrameRaised = 1;

// Paints the window (controlId 0) or its control controlId: the client rectangle filled with
// brush when one is given, a sunken or raised frame, and the text when one is given (word
// wrapped in the client rectangle, or in one line at (0, 0) with the two positions of
// tabStops). Draws on dc when given, otherwise paints the target itself.
void PaintPanel(HWND hwnd, HDC dc, int controlId, HBRUSH brush, int frameStyle, const char* face, int pointSize,
                int weight, COLORREF textColor, const char* text, const int* tabStops);

// Paints control id of dialog as a progress bar at percent (outside 0 … 100: the empty
// panel). Nothing happens for a dialog that is gone or hidden; otherwise the dialog becomes
// target's.
void DrawProgress(HWND dialog, int id, int percent, ProgressTarget& target);
