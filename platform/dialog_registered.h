// Registered message numbers for the dialogs: the same number for the same name (without
// regard to case), from 0xC000 on, shared with the window layer's RegisterWindowMessage.
#pragma once
#include <string_view>

#include "platform/win_types.h"

UINT RegisterDialogMessage(std::string_view name);
