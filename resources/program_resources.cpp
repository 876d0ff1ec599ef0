#include "resources/program_resources.h"

#include "platform/user/cursor.h"
#include "resources/commands.h"

HINSTANCE ProgramInstance()
{
    // The platform only passes the handle along; any distinct non-null value serves.
    static char instance;
    return reinterpret_cast<HINSTANCE>(&instance);
}

void RegisterProgramResources()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterMenuResource(kMainMenuId, MainMenuTemplate());
    RegisterAcceleratorResource(kMainAcceleratorsId, MainAcceleratorTemplate());
    RegisterCursorResource(kMultiDragCursorId, MakeMultiDragCursor());
}
