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

// The keys that move through the shown text, as its scroll bar would: Up and Down a line,
// Page Up and Page Down a page, Home and End to the top and the end. True when the key was
// one of them (the text scrolled as far as it goes); false for every other key.
bool ScrollTextByKey(HWND textWindow, UINT virtualKey);

// Tabs in the view stop at every second average character width.
inline constexpr int kTextTabChars = 2;
