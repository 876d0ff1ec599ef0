// Accelerator tables: a virtual key with Shift, Ctrl and Alt becomes a WM_COMMAND before
// the window with the focus sees the key.
#pragma once
#include <memory>
#include <span>
#include <vector>

#include "platform/user/message_loop.h"
#include "platform/user/window_resource.h"

inline constexpr BYTE FVIRTKEY = 0x01;
inline constexpr BYTE FNOINVERT = 0x02;
inline constexpr BYTE FSHIFT = 0x04;
inline constexpr BYTE FCONTROL = 0x08;
inline constexpr BYTE FALT = 0x10;

struct ACCEL {
    BYTE fVirt = FVIRTKEY; // FVIRTKEY and the modifiers that must be held
    WORD key = 0;          // the virtual key
    WORD cmd = 0;          // the command id of the WM_COMMAND
};

using AcceleratorTemplate = std::vector<ACCEL>;

// Makes a table the one LoadAccelerators(instance, id) loads.
void RegisterAcceleratorResource(ResourceId id, AcceleratorTemplate table);

HACCEL LoadAccelerators(HINSTANCE instance, ResourceId id);
HACCEL CreateAcceleratorTable(std::span<const ACCEL> entries);
BOOL DestroyAcceleratorTable(HACCEL table);

// For WM_KEYDOWN and WM_SYSKEYDOWN of a key in the table, with exactly its modifiers
// held: sends WM_COMMAND (wParam the command, lParam high word 1) to the window and
// returns 1. A command whose item in the window's menu is greyed or disabled is swallowed
// without a WM_COMMAND. 0 for every other message.
int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg);

// While it lives, every key pressed in the program's windows goes through
// TranslateAccelerator first (not while a modal box or dialog is open); RunMessageLoop
// uses one.
class AcceleratorTranslator {
public:
    AcceleratorTranslator(HWND hwnd, HACCEL table);
    ~AcceleratorTranslator();
    AcceleratorTranslator(const AcceleratorTranslator&) = delete;
    AcceleratorTranslator& operator=(const AcceleratorTranslator&) = delete;

private:
    class Filter;
    std::unique_ptr<Filter> filter_;
};
