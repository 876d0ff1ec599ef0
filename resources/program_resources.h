// The program's menu, accelerator table and cursors, registered with the platform so that
// LoadMenu, LoadAccelerators and LoadCursor find them by id.
#pragma once
#include "platform/user/accelerator.h"
#include "platform/user/cursor.h"
#include "platform/user/menu.h"

// The handle the program's resources are loaded with.
HINSTANCE ProgramInstance();

// Registers menu 135, accelerator table 124 and cursor 302; later calls do nothing.
void RegisterProgramResources();

// The templates themselves.
MenuTemplate MainMenuTemplate();
AcceleratorTemplate MainAcceleratorTemplate();

// The multi-item drag cursor (a new cursor each call).
HCURSOR MakeMultiDragCursor();
