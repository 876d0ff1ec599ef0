#include "app/text_window.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/app_state.h"
#include "app/main_window.h"
#include "foundation/file.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"
#include "platform/kernel/file_status.h"
#include "platform/user/cursor.h"
#include "platform/user/input.h"
#include "platform/user/message_loop.h"
#include "platform/user/scroll_bar.h"
#include "platform/user/window_paint.h"

namespace {

// Reads at most kTextViewLimit bytes of the file; false when nothing could be read.
bool ReadText(std::string_view path, TextView& text)
{
    FileStatus status;
    if (!GetFileStatus(path, status) || !status.regular || status.size == 0)
        return false;
    File file(path, File::kReadMode);
    if (!file.IsOpen())
        return false;
    const std::uint64_t wanted = std::min(status.size, kTextViewLimit);
    std::vector<char> buffer;
    try {
        buffer.resize(static_cast<std::size_t>(wanted));
    } catch (const std::bad_alloc&) {
        return false; // no memory for the buffer
    }
    const WORD result = file.ReadHuge(buffer.data(), static_cast<DWORD>(buffer.size()));
    file.Close();
    if (result != File::kReady && result != File::kAtEnd)
        return false;
    text.SetText(std::move(buffer), status.size);
    return true;
}

// How many rows above the cell of the fixed-pitch font the dots and accents of capitals
// (Ä Ö Ü É Å) reach: drawn once on a scratch bitmap with room above, the rows of ink there.
// Lines are that much taller, so no accent is cut by the window's top or a line above.
int AccentRowsAboveCell(HDC reference, int cellHeight)
{
    const int side = 4 * std::max(cellHeight, 8);
    OwnedDc scratch(CreateCompatibleDC(reference));
    OwnedBitmap bitmap(CreateCompatibleBitmap(reference, side, side));
    if (!scratch || !bitmap)
        return 0;
    SelectedObject chosen(scratch, bitmap);
    SelectedObject font(scratch, GetStockObject(SYSTEM_FIXED_FONT));
    const RECT all{0, 0, side, side};
    FillRect(scratch, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetTextColor(scratch, RGB(0, 0, 0));
    SetBkMode(scratch, TRANSPARENT);
    const int cellTop = side / 2;
    TextOut(scratch, 0, cellTop, "\xc3\x84\xc3\x96\xc3\x9c\xc3\x89\xc3\x85");
    for (int y = 0; y < cellTop; ++y)
        for (int x = 0; x < side; ++x)
            if (GetRValue(GetPixel(scratch, x, y)) < 192)
                return cellTop - y;
    return 0;
}

void SetScrollRange(HWND hwnd, TextView& text)
{
    text.UpdateScrollRange();
    ::SetScrollRange(hwnd, SB_VERT, 0, text.scrollMax, FALSE);
    SetScrollPos(hwnd, SB_VERT, text.topLine, TRUE);
}

} // namespace

void DrawTextLines(HDC dc, const TextView& text)
{
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    SelectedObject font(dc, GetStockObject(SYSTEM_FIXED_FONT));
    // Only the lines in view; each decoded by itself, so one line that is not UTF-8 does not
    // change how the others show.
    // TabbedTextOut, not DrawText: with DT_TABSTOP the tab width takes the byte that
    // DT_NOPREFIX and DT_NOCLIP live in, so a text's "&" would vanish as a mnemonic and the
    // tabs would come out 11 characters wide.
    const int tabStop = kTextTabChars * text.margin;
    const int last = std::min(text.lineCount, text.topLine + text.LinesPerPage() + 1);
    for (int line = text.topLine; line <= last; ++line) {
        const std::string_view bytes = text.Line(line);
        if (bytes.empty())
            continue;
        const int top = (line - text.topLine) * text.lineHeight + text.accentRows;
        TabbedTextOut(dc, text.margin, top, bytes.data(), static_cast<int>(bytes.size()), 1, &tabStop, text.margin);
    }
}

namespace {

void PaintText(HWND hwnd, TextView& text)
{
    SetScrollRange(hwnd, text);
    PaintDc dc(hwnd);
    if (dc == nullptr)
        return;
    DrawTextLines(dc, text);
}

void ScrollText(HWND hwnd, TextView& text, WORD code, WORD thumb)
{
    // The thumb's position whole: a text may have more than 65535 lines.
    const int step = text.ScrollStep(code, ThumbTrackPosition(hwnd, thumb));
    if (step == 0)
        return;
    text.topLine += step;
    ScrollWindow(hwnd, 0, -step * text.lineHeight, nullptr, nullptr);
    SetScrollPos(hwnd, SB_VERT, text.topLine, TRUE);
    UpdateWindow(hwnd);
}

} // namespace

bool ScrollTextByKey(HWND textWindow, UINT virtualKey)
{
    WORD code = 0;
    switch (virtualKey) {
    case VK_UP: code = SB_LINEUP; break;
    case VK_DOWN: code = SB_LINEDOWN; break;
    case VK_PRIOR: code = SB_PAGEUP; break;
    case VK_NEXT: code = SB_PAGEDOWN; break;
    case VK_HOME: code = SB_TOP; break;
    case VK_END: code = SB_BOTTOM; break;
    default: return false;
    }
    SendMessage(textWindow, WM_VSCROLL, code, 0);
    return true;
}

int ShowTextFile(HWND mainWindow, std::string_view path)
{
    AppState& app = App();
    // 1. The client size; the mosaics make room.
    RECT client{};
    GetClientRect(mainWindow, &client);
    HideMosaics();
    // 2., 3. The whole file (up to the limit) replaces the previous text.
    TextView& text = app.text;
    TextView loaded;
    {
        WaitCursor wait;
        if (!ReadText(path, loaded)) {
            // 4. Nothing to show: the view is empty, not the text shown before.
            ShowWindow(app.textWindow, SW_HIDE);
            text.Free();
            InvalidateRect(mainWindow, nullptr, TRUE);
            return 0;
        }
    }
    text.Free();
    text.SetText(std::move(loaded.buffer), loaded.fileSize);
    if (text.Cut()) {
        char note[96];
        std::snprintf(note, sizeof note, " (first %llu MB of %llu MB shown)",
                      static_cast<unsigned long long>(kTextViewLimit >> 20),
                      static_cast<unsigned long long>((text.fileSize + (1u << 20) - 1) >> 20));
        SetTitleWith(mainWindow, std::string(path) + note);
    }
    ShowWindow(app.textWindow, SW_SHOW);
    MoveWindow(app.textWindow, 0, 0, client.right - client.left, client.bottom - client.top, FALSE);
    InvalidateRect(app.textWindow, nullptr, TRUE);
    UpdateWindow(app.textWindow);
    SetFocus(mainWindow);
    return 1;
}

LRESULT TextWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    TextView& text = App().text;
    switch (message) {
    case WM_CREATE: {
        WindowDc dc(hwnd);
        TEXTMETRIC metrics{};
        SelectedObject font(dc, GetStockObject(SYSTEM_FIXED_FONT));
        GetTextMetrics(dc, &metrics);
        text.margin = metrics.tmAveCharWidth;
        text.accentRows = AccentRowsAboveCell(dc, static_cast<int>(metrics.tmHeight));
        text.lineHeight = std::max(1, static_cast<int>(metrics.tmHeight + metrics.tmExternalLeading) + text.accentRows);
        return 0;
    }
    case WM_SIZE:
        text.clientCx = LOWORD(lParam);
        text.clientCy = HIWORD(lParam);
        SetScrollRange(hwnd, text);
        return 0;
    case WM_PAINT: PaintText(hwnd, text); return 0;
    case WM_VSCROLL: ScrollText(hwnd, text, LOWORD(wParam), HIWORD(wParam)); return 0;
    case WM_DESTROY: return 0;
    default: return MainWindowProc(hwnd, message, wParam, lParam);
    }
}
