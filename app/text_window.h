// The child window "TextWindow" that shows a text file at full size.
#pragma once
#include <string_view>

#include "platform/gdi/gdi_types.h"
#include "platform/user/window.h"

struct TextView;

inline constexpr const char* kTextWindowClass = "TextWindow";

// Loads the file and shows it in the text window over the main window's client area:
// 1 shown, 0 when the file is missing, empty or unreadable (the mosaics stay hidden; a
// double click or Esc brings them back).
int ShowTextFile(HWND mainWindow, std::string_view path);

// Draws the lines of the text that are in view, from the top of the device context.
void DrawTextLines(HDC dc, const TextView& text);

LRESULT TextWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Tabs in the view stop at every second average character width.
inline constexpr int kTextTabChars = 2;
