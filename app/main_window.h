// The main window "VELLUMI": its class, its window procedure, and the operations that the
// commands and the other windows use on it (titles, the full-size view, the layout of its
// client area, reloading the directory).
#pragma once
#include <string_view>

#include "platform/user/window.h"

class MosaicWnd;

inline constexpr const char* kMainWindowClass = "VELLUMI";

// The file pattern that UM_LOADFILES carries (lParam a pointer to it); wParam 1 loads
// afresh, 0 appends.
inline constexpr UINT UM_LOADFILES = WM_USER + 420;

// The slide-show timer of the main window.
inline constexpr std::uintptr_t kSlideShowTimer = 1;

// Registers "VELLUMI" and "TextWindow" unless they are registered already.
void RegisterMainWindowClasses();

LRESULT MainWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The title "Vellumi 1.31 - [path]" for the item of the active mosaic at index; unchanged
// when there is none.
void SetTitleForItem(HWND mainWindow, int index);
// The same for the current item of the active mosaic, after anything that moved it.
void SetTitleForCurrent(HWND mainWindow);
// The title "Vellumi 1.31 - [text]", then after.
void SetTitleWith(HWND mainWindow, std::string_view text, std::string_view after = {});

// The full-size view (or, for text files, the text view) of the item at index of the active
// mosaic: 1 shown, 0 when nothing could be shown.
int ShowFullSize(HWND mainWindow, int index);
// Back from the full-size view to the mosaics.
void CloseFullSize();
// Paints the full-size picture into the main window's client area.
void PaintFullSize(HWND mainWindow);
// The full-size picture was decoded smaller than the file holds it and the view now shows
// more of it (a zoom in, a larger window): it is decoded again at full size.
void SharpenFullSize(HWND mainWindow);
// The timer of the pictures decoded ahead fired: those held are made ready to be shown.
void FullSizeAheadTick(HWND mainWindow);

void HideMosaics();
void ShowMosaics();
// Places the main mosaic, the diashow strip and the text window in the client area.
void LayoutMainWindow();

// Sends UM_LOADFILES for CurrPath and WildcardSpec to the main window (afresh).
void ReloadDirectory();

// The keys of the main window and of the mosaics (UM_KEY).
void HandleKey(HWND mainWindow, UINT virtualKey);

// The commands of menu 135 and accelerator table 124.
void HandleCommand(HWND mainWindow, int id);

// Makes item 0 current when the mosaic has items but no current one.
void MakeFirstItemCurrent(MosaicWnd& mosaic);

// The mosaic the keys and most commands act on; null before the main mosaic exists.
MosaicWnd* ActiveMosaic();
