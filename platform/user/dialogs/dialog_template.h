// Dialog templates: the description of a dialog and its controls as data, the way the
// program's resources hold them. Positions and sizes are in dialog units of the dialog's
// font (a quarter of the average character width across, an eighth of its height down).
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/kernel/win_types.h"
#include "platform/user/window.h" // window styles and show commands

// Button styles (the low four bits select the kind).
inline constexpr DWORD BS_PUSHBUTTON = 0x0;
inline constexpr DWORD BS_DEFPUSHBUTTON = 0x1;
inline constexpr DWORD BS_CHECKBOX = 0x2;
inline constexpr DWORD BS_AUTOCHECKBOX = 0x3;
inline constexpr DWORD BS_RADIOBUTTON = 0x4;
inline constexpr DWORD BS_GROUPBOX = 0x7;
inline constexpr DWORD BS_AUTORADIOBUTTON = 0x9;
inline constexpr DWORD BS_TYPEMASK = 0xF;

// Static styles.
inline constexpr DWORD SS_LEFT = 0x0;
inline constexpr DWORD SS_CENTER = 0x1;
inline constexpr DWORD SS_RIGHT = 0x2;
inline constexpr DWORD SS_ICON = 0x3;
inline constexpr DWORD SS_BLACKRECT = 0x4;
inline constexpr DWORD SS_GRAYRECT = 0x5;
inline constexpr DWORD SS_WHITERECT = 0x6;
inline constexpr DWORD SS_BLACKFRAME = 0x7;
inline constexpr DWORD SS_GRAYFRAME = 0x8;
inline constexpr DWORD SS_WHITEFRAME = 0x9;
inline constexpr DWORD SS_SIMPLE = 0xB;
inline constexpr DWORD SS_LEFTNOWORDWRAP = 0xC;
inline constexpr DWORD SS_TYPEMASK = 0x1F;
inline constexpr DWORD SS_NOPREFIX = 0x80;

// Edit styles.
inline constexpr DWORD ES_LEFT = 0x0;
inline constexpr DWORD ES_CENTER = 0x1;
inline constexpr DWORD ES_RIGHT = 0x2;
inline constexpr DWORD ES_UPPERCASE = 0x8;
inline constexpr DWORD ES_LOWERCASE = 0x10;
inline constexpr DWORD ES_PASSWORD = 0x20;
inline constexpr DWORD ES_AUTOHSCROLL = 0x80;

// List box styles.
inline constexpr DWORD LBS_NOTIFY = 0x1;
inline constexpr DWORD LBS_SORT = 0x2;
inline constexpr DWORD LBS_HASSTRINGS = 0x40;

// Combo box styles.
inline constexpr DWORD CBS_SIMPLE = 0x1;
inline constexpr DWORD CBS_DROPDOWN = 0x2;
inline constexpr DWORD CBS_DROPDOWNLIST = 0x3;
inline constexpr DWORD CBS_TYPEMASK = 0x3;
inline constexpr DWORD CBS_AUTOHSCROLL = 0x40;
inline constexpr DWORD CBS_SORT = 0x100;
inline constexpr DWORD CBS_HASSTRINGS = 0x200;

// Scroll bar control styles.
inline constexpr DWORD SBS_HORZ = 0x0;
inline constexpr DWORD SBS_VERT = 0x1;

// Dialog styles.
inline constexpr DWORD DS_MODALFRAME = 0x80;

// The standard control classes, as a short way to name them in a template.
enum class ControlClass : std::uint8_t { Button, Edit, Static, ListBox, ComboBox, ScrollBar };

// The window class of a template item: a standard control or any class registered by name.
struct DialogItemClass {
    constexpr DialogItemClass(ControlClass control) : name(StandardName(control)) {}
    constexpr DialogItemClass(const char* className) : name(className) {}
    constexpr DialogItemClass(std::string_view className) : name(className) {}

    static constexpr std::string_view StandardName(ControlClass control)
    {
        switch (control) {
        case ControlClass::Button: return "BUTTON";
        case ControlClass::Edit: return "EDIT";
        case ControlClass::Static: return "STATIC";
        case ControlClass::ListBox: return "LISTBOX";
        case ControlClass::ComboBox: return "COMBOBOX";
        case ControlClass::ScrollBar: return "SCROLLBAR";
        }
        return "STATIC";
    }

    std::string_view name;
};

struct DialogItemTemplate {
    DialogItemClass windowClass = ControlClass::Static;
    int id = -1;
    std::string_view text; // for an icon static: the icon's resource id in decimal
    DWORD style = 0;       // window style (WS_...) together with the class's own style bits
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
};

// Returns the bytes of the .ico file of an icon resource, empty when unknown. Templates
// carry it so that icon statics can be made without the layer knowing the resources.
using IconResourceLoader = std::span<const std::uint8_t> (*)(int id);

struct DialogTemplate {
    int id = 0;
    std::string_view caption;
    std::string_view fontFace;
    int pointSize = 8;
    DWORD style = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;
    std::span<const DialogItemTemplate> items;
    IconResourceLoader icons = nullptr;
};
