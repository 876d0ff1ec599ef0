// Menus: menu bars and popups built from templates, their item states, and the commands
// they send. The menu of a top-level window shows as its menu bar; choosing an item posts
// WM_COMMAND with the item's id to that window.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/user/window_resource.h"

struct MenuHandle; // a value naming a live menu, never followed as a pointer
using HMENU = MenuHandle*;

// Item flags (templates, AppendMenu, ModifyMenu) and states (GetMenuState).
inline constexpr UINT MF_BYCOMMAND = 0x0000;
inline constexpr UINT MF_BYPOSITION = 0x0400;
inline constexpr UINT MF_STRING = 0x0000;
inline constexpr UINT MF_ENABLED = 0x0000;
inline constexpr UINT MF_GRAYED = 0x0001;
inline constexpr UINT MF_DISABLED = 0x0002;
inline constexpr UINT MF_UNCHECKED = 0x0000;
inline constexpr UINT MF_CHECKED = 0x0008;
inline constexpr UINT MF_POPUP = 0x0010;
inline constexpr UINT MF_MENUBARBREAK = 0x0020;
inline constexpr UINT MF_MENUBREAK = 0x0040;
inline constexpr UINT MF_HILITE = 0x0080;
inline constexpr UINT MF_SEPARATOR = 0x0800;

// One entry of a menu template: a command item (text and id), a separator, or a popup
// with its own items. Texts use '&' before the mnemonic and "\t" before the key text.
struct MenuItemTemplate {
    std::string text;
    UINT id = 0;
    UINT flags = MF_STRING; // MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, MF_POPUP
    std::vector<MenuItemTemplate> items;
};
using MenuTemplate = std::vector<MenuItemTemplate>;

inline MenuItemTemplate MenuCommand(std::string text, UINT id, UINT flags = MF_STRING)
{
    return MenuItemTemplate{std::move(text), id, flags, {}};
}
inline MenuItemTemplate MenuSeparator() { return MenuItemTemplate{{}, 0, MF_SEPARATOR, {}}; }
inline MenuItemTemplate MenuPopup(std::string text, std::vector<MenuItemTemplate> items, UINT flags = MF_STRING)
{
    return MenuItemTemplate{std::move(text), 0, flags | MF_POPUP, std::move(items)};
}

// Makes a template the menu that LoadMenu(instance, id) and a window class's menu name load.
void RegisterMenuResource(ResourceId id, MenuTemplate menu);

HMENU LoadMenu(HINSTANCE instance, ResourceId id);
HMENU LoadMenuIndirect(const MenuTemplate& menu);
HMENU CreateMenu();
HMENU CreatePopupMenu();
// Appends an item; with MF_POPUP, newItem is the HMENU of a popup, which the menu takes over.
BOOL AppendMenu(HMENU menu, UINT flags, std::uintptr_t newItem, std::string_view text);
// Destroys a menu with its popups; the menu of a window is destroyed with the window.
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);

HMENU GetMenu(HWND hwnd);
// Gives a top-level window its menu bar (null removes it); the window owns the menu then.
BOOL SetMenu(HWND hwnd, HMENU menu);
BOOL DrawMenuBar(HWND hwnd);

int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position); // 0xFFFFFFFF for a popup or a bad position
HMENU GetSubMenu(HMENU menu, int position);

// Items are found by command id (searching the popups too) or by position (MF_BYPOSITION).
// These return the previous state, or 0xFFFFFFFF when there is no such item.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
UINT EnableMenuItem(HMENU menu, UINT item, UINT flags);
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
// Gives an item a new id and text (MF_STRING) or makes it a separator.
BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t newId, std::string_view text);
std::string GetMenuString(HMENU menu, UINT item, UINT flags);
int GetMenuString(HMENU menu, UINT item, char* buffer, int bufferSize, UINT flags);
