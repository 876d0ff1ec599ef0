#include "app/window_drawing.h"

#include <optional>

#include "platform/user/dialogs/dialog.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

// The device context PaintPanel draws on when it was given none: the paint of the target,
// or, when nothing of the target waits for painting (a call outside its paint cycle, as the
// loader's progress reports are), a window context, so that the panel shows all the same.
class PanelDc {
public:
    explicit PanelDc(HWND target) : target_(target)
    {
        dc_ = BeginPaint(target, &paint_);
        const RECT& r = paint_.rcPaint;
        if (dc_ != nullptr && (r.right <= r.left || r.bottom <= r.top)) {
            EndPaint(target, &paint_);
            paint_.hdc = nullptr;
            dc_ = GetDC(target);
            windowDc_ = true;
        }
    }
    PanelDc(const PanelDc&) = delete;
    PanelDc& operator=(const PanelDc&) = delete;
    ~PanelDc()
    {
        if (windowDc_)
            ReleaseDC(target_, dc_);
        else if (dc_ != nullptr)
            EndPaint(target_, &paint_);
    }
    operator HDC() const { return dc_; }

private:
    HWND target_;
    PAINTSTRUCT paint_;
    HDC dc_ = nullptr;
    bool windowDc_ = false;
};

void DrawPanelText(HDC dc, const RECT& client, const char* face, int pointSize, int weight, COLORREF textColor,
                   const char* text, const int* tabStops)
{
    const int oldMode = SetMapMode(dc, MM_TEXT);
    SetTextColor(dc, textColor);
    const int oldBkMode = SetBkMode(dc, TRANSPARENT);
    const int height = -(pointSize * GetDeviceCaps(dc, LOGPIXELSY) / 72);
    OwnedFont font(CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                              PROOF_QUALITY, VARIABLE_PITCH, face));
    {
        SelectedObject selected(dc, font);
        if (tabStops != nullptr) {
            TabbedTextOut(dc, 0, 0, text, -1, 2, tabStops, 0);
        } else {
            RECT box = client;
            DrawText(dc, text, -1, &box, DT_WORDBREAK);
        }
    }
    SetMapMode(dc, oldMode);
    SetBkMode(dc, oldBkMode);
}

} // namespace

void DrawFrame3D(HDC dc, HPEN topLeft, HPEN bottomRight, int left, int top, int width, int height)
{
    SelectObject(dc, topLeft);
    MoveTo(dc, left, top + height - 2);
    LineTo(dc, left, top);
    LineTo(dc, left + width - 2, top);
    SelectObject(dc, bottomRight);
    MoveTo(dc, left + width - 1, top + 1);
    LineTo(dc, left + width - 1, top + height - 1);
    LineTo(dc, left, top + height - 1);
}

void PaintPanel(HWND hwnd, HDC dc, int controlId, HBRUSH brush, int frameStyle, const char* face, int pointSize,
                int weight, COLORREF textColor, const char* text, const int* tabStops)
{
    // 1. The target: the control of the id in the window, or the window itself.
    const HWND target = controlId != 0 ? GetDlgItem(hwnd, controlId) : hwnd;
    if (!IsWindow(target))
        return;
    std::optional<PanelDc> own;
    if (dc == nullptr) {
        own.emplace(target);
        dc = *own;
    }
    if (dc == nullptr)
        return;
    RECT client{};
    GetClientRect(target, &client);

    // 2. The background.
    if (brush != nullptr)
        FillRect(dc, &client, brush);

    // 3. The frame: sunken is black on the top and left, white on the bottom and right.
    const HPEN black = static_cast<HPEN>(GetStockObject(BLACK_PEN));
    const HPEN white = static_cast<HPEN>(GetStockObject(WHITE_PEN));
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    if (frameStyle == kFrameSunken)
        DrawFrame3D(dc, black, white, client.left, client.top, width, height);
    else if (frameStyle == kFrameRaised)
        DrawFrame3D(dc, white, black, client.left, client.top, width, height);

    // 4. The text.
    if (text != nullptr)
        DrawPanelText(dc, client, face, pointSize, weight, textColor, text, tabStops);
    // 5. A paint begun here ends with own.
}

void DrawProgress(HWND dialog, int id, int percent, ProgressTarget& target)
{
    // 1. Only into a dialog that is there and shown.
    if (dialog == nullptr || !IsWindow(dialog) || !IsWindowVisible(dialog))
        return;
    target.dialog = dialog;

    // 2. The empty panel.
    OwnedBrush white(CreateSolidBrush(RGB(255, 255, 255)));
    PaintPanel(dialog, nullptr, id, white, kFrameSunken, "MS Sans Serif", 8, FW_BOLD, RGB(0, 0, 0), "", nullptr);

    // 3. The bar, inside the frame and a pixel of white.
    if (percent < 0 || percent > 100)
        return;
    const HWND control = GetDlgItem(dialog, id);
    if (!IsWindow(control))
        return;
    RECT client{};
    GetClientRect(control, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const int bar = (w - 5) * percent / 100;
    if (h <= 4 || bar < 0)
        return; // no room inside the frame
    WindowDc dc(control);
    OwnedBrush blue(CreateSolidBrush(RGB(0, 0, 255)));
    const RECT filled{2, 2, bar + 2, h - 2};
    FillRect(dc, &filled, blue);
    if (bar + 3 < w - 3) {
        const RECT rest{bar + 3, 2, w - 3, h - 2};
        FillRect(dc, &rest, white);
    }
}
