#include "app/diashow_commands.h"

#include "app/app_state.h"
#include "mosaic/mosaic_wnd.h"
#include "platform/shell/drop_files.h"
#include "platform/user/timer.h"

void DiashowCommand(HWND, int)
{
    // The slide show commands come with the diashow window; until then they do nothing.
}

void DiashowTimerTick(HWND mainWindow)
{
    // Without a show there is nothing to step.
    if (!App().diashow)
        KillTimer(mainWindow, 1);
}

int DiashowStripHeight()
{
    const AppState& app = App();
    return app.diashow ? 2 * app.diashow->cellCy + 6 : 0;
}

void DropFilesOnMainWindow(HWND, WPARAM drop) { DragFinish(DropFromWParam(drop)); }
