// The main window's client area: the mosaics, the diashow strip and the text window.
#include "app/app_state.h"
#include "app/diashow_commands.h"
#include "app/main_window.h"
#include "mosaic/mosaic_wnd.h"

// Hides, shows and lays out the main window's children. The diashow gets a strip along the bottom,
// the main mosaic and the text window share the rectangle above it, and a child that does not
// exist is skipped.
void HideMosaics()
{
    AppState& app = App();
    if (app.mainMosaic)
        app.mainMosaic->Hide();
    if (app.diashow)
        app.diashow->Hide();
}

void ShowMosaics()
{
    AppState& app = App();
    if (app.mainMosaic)
        app.mainMosaic->Show();
    if (app.diashow)
        app.diashow->Show();
}

void LayoutMainWindow()
{
    AppState& app = App();
    if (app.mainWindow == nullptr)
        return;
    RECT client{};
    GetClientRect(app.mainWindow, &client);
    const int w = client.right - client.left;
    const int h = client.bottom - client.top;
    const int strip = DiashowStripHeight(h);
    if (app.diashow) {
        app.diashow->Move(0, h - strip, w, strip);
        app.diashow->Refresh();
    }
    if (app.mainMosaic) {
        app.mainMosaic->Move(0, 0, w, h - strip);
        app.mainMosaic->Refresh();
    }
    // A hidden text window is left alone, so it keeps its old size until a layout runs while it is
    // visible.
    if (app.textWindow != nullptr && IsWindowVisible(app.textWindow))
        MoveWindow(app.textWindow, 0, 0, w, h - strip, TRUE);
}
