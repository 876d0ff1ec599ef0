/*
 * Keeps menus as objects of its own in a handle table and shows them with Qt's menu bar, menus and
 * actions. The MenuObject tree is the truth and the Qt objects are only a view: a change of the
 * items deletes the view and builds it again, while a change of check or enable state updates the
 * one action. Popups belong to the item that opens them and are freed with it, and only the root
 * of a tree knows its window. Qt's signals come back to that window as WM_INITMENUPOPUP and
 * WM_COMMAND.
 */
#include "platform/user/menu.h"

#include <QAction>
#include <QMenu>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <map>
#include <memory>
#include <optional>

#include "platform/kernel/handle_table.h"
#include "platform/user/message_loop.h"
#include "platform/user/window_messages.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/window_widgets.h"

namespace {

// The flags an item takes over from a caller. MF_POPUP is missing on purpose: it is added only
// once a popup has been adopted, so the flag and the popup handle agree.
constexpr UINT kStateFlags = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_SEPARATOR;
// The answer for an item that is not there; GetMenuItemID also gives it for an item that opens a
// popup.
constexpr UINT kNoItem = 0xFFFFFFFF;

} // namespace

// An item either opens a popup and has id 0, or is a command or separator with a null popup. The
// action is null while the menu is not shown, and becomes null by itself when Qt deletes it.
struct MenuItem {
    UINT flags = 0;
    UINT id = 0;
    std::string text;
    HMENU popup = nullptr; // a popup lives as long as the item that opens it
    QPointer<QAction> action;
};

// At most one of owner and window is set: Adopt refuses a menu shown in a window, and SetMenu
// refuses one that an item owns. A popup reaches its window through Root.
struct MenuObject {
    HMENU handle = nullptr;
    bool isPopup = false;
    HMENU owner = nullptr; // the menu whose item opens this popup
    HWND window = nullptr; // the window whose menu bar shows this menu
    std::vector<MenuItem> items;
    QPointer<QMenu> view; // the Qt menu of a popup
};

namespace {

// Every menu, menu bars and popups alike, lives in this table. A handle holds its slot and
// the slot's generation, so the handle of a destroyed menu never names a newer one.
constexpr std::uint8_t kMenuHandleTag = 0x6D;
// The objects are held by pointer, so a MenuObject keeps its address even if its table slot moves.
HandleTable<std::unique_ptr<MenuObject>> liveMenus(kMenuHandleTag);
// Templates by resource number; registering a number again replaces its template.
std::map<int, MenuTemplate> menuResources;

MenuObject* FindMenu(HMENU handle)
{
    auto* found = liveMenus.Find(reinterpret_cast<std::uintptr_t>(handle));
    return found != nullptr ? found->get() : nullptr;
}

// The popup an item opens; an item's popup is live as long as the item's menu.
MenuObject& PopupOf(const MenuItem& item) { return *FindMenu(item.popup); }

HMENU NewMenu(bool popup)
{
    auto menu = std::make_unique<MenuObject>();
    menu->isPopup = popup;
    // Taken before the move, which empties the local pointer but leaves the object where it is.
    MenuObject& entered = *menu;
    entered.handle = reinterpret_cast<HMENU>(liveMenus.Insert(std::move(menu)));
    return entered.handle;
}

// Removes a menu and its popups from the table and frees them.
void Forget(HMENU handle)
{
    // The menu leaves the table first but lives until the end of this call, so its items can still
    // be walked to free the popups below.
    const std::unique_ptr<MenuObject> menu = liveMenus.Remove(reinterpret_cast<std::uintptr_t>(handle));
    if (!menu)
        return;
    for (const MenuItem& item : menu->items)
        if (item.popup)
            Forget(item.popup);
}

// Climbs the owners to the menu that no item opens, which may be the given menu itself. Adopt
// keeps the chain free of cycles, so the loop ends.
MenuObject* Root(MenuObject* menu)
{
    while (menu != nullptr && menu->owner != nullptr)
        menu = FindMenu(menu->owner);
    return menu;
}

// Takes over a root popup menu as the popup of an item; null when it cannot be taken.
HMENU Adopt(std::uintptr_t handle, MenuObject& newOwner)
{
    MenuObject* popup = FindMenu(reinterpret_cast<HMENU>(handle));
    // Refuses an unknown handle, a popup another item already owns, a menu shown in a window, and
    // the root of the new owner's own tree. Were A to go into its own popup B, Root(B) would be A,
    // and adopting it would close a ring that Root and Forget never leave.
    if (popup == nullptr || popup->owner != nullptr || popup == Root(&newOwner) || popup->window != nullptr)
        return nullptr;
    // From here on SetMenu refuses it as a bar, even if CreateMenu made it.
    popup->isPopup = true;
    popup->owner = newOwner.handle;
    return popup->handle;
}

// Names an item by menu and index. It holds as long as the menu lives, so it must not be kept
// beyond a call that could destroy it.
struct ItemRef {
    MenuObject* menu = nullptr;
    std::size_t index = 0;
    MenuItem& item() const { return menu->items[index]; }
    MenuItem* operator->() const { return &item(); }
};

// Searches depth first in item order, and the first match wins: an id in the first popup hides the
// same id further along the bar. Separators are passed over, so their id cannot be mistaken for a
// command's.
std::optional<ItemRef> FindByCommand(MenuObject& menu, UINT id)
{
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        MenuItem& item = menu.items[i];
        if (item.popup) {
            if (auto inner = FindByCommand(PopupOf(item), id))
                return inner;
        } else if ((item.flags & MF_SEPARATOR) == 0 && item.id == id) {
            return ItemRef{&menu, i};
        }
    }
    return std::nullopt;
}

std::optional<ItemRef> FindItem(HMENU handle, UINT item, UINT flags)
{
    MenuObject* menu = FindMenu(handle);
    if (menu == nullptr)
        return std::nullopt;
    // A position counts only in the given menu itself, while a command id is looked for in its
    // popups too.
    if ((flags & MF_BYPOSITION) != 0) {
        if (item >= menu->items.size())
            return std::nullopt;
        return ItemRef{menu, item};
    }
    return FindByCommand(*menu, item);
}

QString ItemText(const MenuItem& item)
{
    return QString::fromLatin1(item.text.data(), static_cast<qsizetype>(item.text.size()));
}

void ShowItemState(MenuItem& item)
{
    // A menu that is not shown has no actions; its flags wait in the item until BuildView calls
    // this again.
    if (!item.action)
        return;
    item.action->setText(ItemText(item));
    item.action->setEnabled((item.flags & (MF_GRAYED | MF_DISABLED)) == 0);
    // An unchecked item is not checkable either, so a click on it cannot make Qt set a mark that
    // the flags do not have.
    item.action->setCheckable((item.flags & MF_CHECKED) != 0);
    item.action->setChecked((item.flags & MF_CHECKED) != 0);
}

void ClearView(MenuObject& menu)
{
    for (MenuItem& item : menu.items) {
        if (item.popup) {
            // The action of a popup item belongs to its QMenu and goes with it, so only the menu
            // is deleted. Deleting a view that is already null does nothing.
            MenuObject& popup = PopupOf(item);
            ClearView(popup);
            delete popup.view.data();
        } else {
            delete item.action.data();
        }
    }
}

// Esc in a menu dropped from the menu bar closes it and gives the keys back to the window
// that had them, instead of leaving the bar in its keyboard mode, where the next keys would
// only move along the bar.
class CloseToWindowOnEscape : public QObject {
public:
    // The menu is also the parent, so the filter is destroyed together with it.
    explicit CloseToWindowOnEscape(QMenu* menu) : QObject(menu), menu_(menu) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only Esc without modifiers is taken; every other event goes on to the menu.
        if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape ||
            static_cast<QKeyEvent*>(event)->modifiers() != Qt::NoModifier)
            return false;
        menu_->hide();
        if (QWidget* keys = FocusWidget(GetFocus()))
            keys->setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QMenu* menu_;
};

// Fills a QMenuBar or QMenu with the items of a menu.
void BuildView(MenuObject& menu, QWidget& container)
{
    // The signal handlers below keep handles, not pointers, and look them up when they run, so a
    // menu destroyed in the meantime is found missing.
    const HMENU root = Root(&menu)->handle;
    for (std::size_t i = 0; i < menu.items.size(); ++i) {
        MenuItem& item = menu.items[i];
        if (item.popup) {
            auto* view = new QMenu(&container);
            // Only menus dropped straight from the bar get this; deeper ones keep Qt's own
            // handling of Esc.
            if (qobject_cast<QMenuBar*>(&container) != nullptr)
                view->installEventFilter(new CloseToWindowOnEscape(view));
            const HMENU popup = item.popup;
            PopupOf(item).view = view;
            item.action = view->menuAction();
            QObject::connect(view, &QMenu::aboutToShow, view, [root, popup, i] {
                const MenuObject* bar = FindMenu(root);
                // Sent, not posted, so that the program can check or grey the items before the
                // popup appears. The low word is the popup's position in the menu that holds it.
                if (FindMenu(popup) != nullptr && bar != nullptr && IsWindow(bar->window))
                    SendMessage(bar->window, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup),
                                MAKELPARAM(static_cast<WORD>(i), 0));
            });
            BuildView(PopupOf(item), *view);
        } else {
            item.action = new QAction(&container);
            item.action->setSeparator((item.flags & MF_SEPARATOR) != 0);
            const UINT id = item.id;
            // Posted, so the command runs after Qt's signal has returned; a handler that changes
            // the menu would otherwise delete this action while it is still emitting.
            QObject::connect(item.action, &QAction::triggered, item.action, [root, id] {
                const MenuObject* bar = FindMenu(root);
                if (bar != nullptr && IsWindow(bar->window))
                    PostMessage(bar->window, WM_COMMAND, id, 0);
            });
        }
        ShowItemState(item);
        container.addAction(item.action);
    }
}

// Rebuilds the menu bar of the window that shows this menu after a change of its items.
void RebuildBar(MenuObject* menu)
{
    MenuObject* root = Root(menu);
    WindowObject* w = root != nullptr ? FindWindowObject(root->window) : nullptr;
    // A menu that no window shows needs no rebuilding, so the items of a new menu can be added
    // before SetMenu without any Qt work.
    if (w == nullptr || w->menu != root->handle || !w->menuBar)
        return;
    // The old menus and actions are children of the bar, and clear() alone would not delete them
    // all, so they would pile up with each change.
    ClearView(*root);
    w->menuBar->clear();
    BuildView(*root, *w->menuBar);
}

// Takes the menu off its window but keeps the menu and its items, so it can be shown again.
void Detach(MenuObject& menu)
{
    // Looked up before the next line clears the handle.
    WindowObject* w = FindWindowObject(menu.window);
    menu.window = nullptr;
    ClearView(menu);
    if (w == nullptr || w->menu != menu.handle)
        return;
    w->menu = nullptr;
    delete w->menuBar.data();
}

HMENU Build(const MenuTemplate& items, bool popup)
{
    HMENU menu = NewMenu(popup);
    for (const MenuItemTemplate& entry : items) {
        if ((entry.flags & MF_POPUP) != 0) {
            // The popup is built whole first and then handed to the item, which owns it from then
            // on.
            HMENU sub = Build(entry.items, true);
            AppendMenu(menu, (entry.flags & kStateFlags) | MF_POPUP, reinterpret_cast<std::uintptr_t>(sub), entry.text);
        } else {
            AppendMenu(menu, entry.flags & kStateFlags, entry.id, entry.text);
        }
    }
    return menu;
}

} // namespace

void RegisterMenuResource(ResourceId id, MenuTemplate menu) { menuResources[id.id] = std::move(menu); }

// Each call builds a new menu from the template, so changes to one do not show in the next. Null
// for a number that is not registered.
HMENU LoadMenu(HINSTANCE, ResourceId id)
{
    const auto found = menuResources.find(id.id);
    return found == menuResources.end() ? nullptr : LoadMenuIndirect(found->second);
}

HMENU LoadMenuIndirect(const MenuTemplate& menu) { return Build(menu, false); }
HMENU CreateMenu() { return NewMenu(false); }
HMENU CreatePopupMenu() { return NewMenu(true); }

// With MF_POPUP newItem is the handle of a popup, otherwise the command id.
BOOL AppendMenu(HMENU handle, UINT flags, std::uintptr_t newItem, std::string_view text)
{
    MenuObject* menu = FindMenu(handle);
    if (menu == nullptr)
        return FALSE;
    MenuItem item;
    item.flags = flags & kStateFlags;
    item.text = std::string(text);
    if ((flags & MF_POPUP) != 0) {
        item.popup = Adopt(newItem, *menu);
        // Nothing has been added yet, so a refused popup leaves the menu as it was.
        if (item.popup == nullptr)
            return FALSE;
        item.flags |= MF_POPUP;
    } else {
        item.id = static_cast<UINT>(newItem);
    }
    menu->items.push_back(std::move(item));
    RebuildBar(menu);
    return TRUE;
}

BOOL DestroyMenu(HMENU handle)
{
    MenuObject* menu = FindMenu(handle);
    // A popup goes only with its item: destroyed alone it would leave the item with a dead handle,
    // which PopupOf dereferences without a check.
    if (menu == nullptr || menu->owner != nullptr)
        return FALSE;
    // Must come before Forget, because clearing the view finds the popups through the table.
    Detach(*menu);
    Forget(handle);
    return TRUE;
}

BOOL IsMenu(HMENU menu) { return FindMenu(menu) != nullptr ? TRUE : FALSE; }

HMENU GetMenu(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    return w != nullptr ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU handle)
{
    WindowObject* w = FindWindowObject(hwnd);
    if (w == nullptr || !w->frame || (w->style & WS_CHILD) != 0)
        return FALSE;
    MenuObject* menu = FindMenu(handle);
    // A null handle is allowed and takes the menu away. Any other must be a bar that no item owns
    // and no other window shows.
    if (handle != nullptr && (menu == nullptr || menu->owner != nullptr || menu->isPopup ||
                              (menu->window != nullptr && menu->window != hwnd)))
        return FALSE;
    if (w->menu == handle)
        return TRUE;
    // The old menu is only detached, not destroyed; its handle stays valid.
    if (MenuObject* shown = FindMenu(w->menu))
        Detach(*shown);
    if (menu != nullptr) {
        menu->window = hwnd;
        w->menu = handle;
        auto* bar = new QMenuBar(w->frame);
        // Keeps the bar inside the frame on desktops that would move it to a global menu bar.
        bar->setNativeMenuBar(false);
        w->menuBar = bar;
        BuildView(*menu, *bar);
        // Qt does not show a child added to a visible widget by itself.
        bar->show();
    }
    // Also needed when the menu was only taken away, since the bar no longer takes up room.
    LayoutWindow(hwnd);
    return TRUE;
}

BOOL DrawMenuBar(HWND hwnd)
{
    const WindowObject* w = FindWindowObject(hwnd);
    MenuObject* menu = w != nullptr ? FindMenu(w->menu) : nullptr;
    if (menu == nullptr)
        return FALSE;
    RebuildBar(menu);
    return TRUE;
}

int GetMenuItemCount(HMENU handle)
{
    const MenuObject* menu = FindMenu(handle);
    return menu != nullptr ? static_cast<int>(menu->items.size()) : -1;
}

UINT GetMenuItemID(HMENU handle, int position)
{
    const MenuObject* menu = FindMenu(handle);
    if (menu == nullptr || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return kNoItem;
    const MenuItem& item = menu->items[static_cast<std::size_t>(position)];
    if (item.popup)
        return kNoItem;
    // A separator answers 0, whatever id it was given.
    return (item.flags & MF_SEPARATOR) != 0 ? 0 : item.id;
}

HMENU GetSubMenu(HMENU handle, int position)
{
    const MenuObject* menu = FindMenu(handle);
    if (menu == nullptr || position < 0 || static_cast<std::size_t>(position) >= menu->items.size())
        return nullptr;
    return menu->items[static_cast<std::size_t>(position)].popup;
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags)
{
    const auto ref = FindItem(menu, item, flags);
    if (!ref)
        return kNoItem;
    // Returns the old mark so the caller can put it back: clearing a checked item gives
    // MF_CHECKED, and clearing it again gives 0.
    const UINT previous = (*ref)->flags & MF_CHECKED;
    (*ref)->flags = ((*ref)->flags & ~MF_CHECKED) | (flags & MF_CHECKED);
    ShowItemState(ref->item());
    return previous;
}

UINT EnableMenuItem(HMENU menu, UINT item, UINT flags)
{
    const auto ref = FindItem(menu, item, flags);
    if (!ref)
        return kNoItem;
    // Both bits are replaced together, so flags with neither of them enable the item.
    const UINT previous = (*ref)->flags & (MF_GRAYED | MF_DISABLED);
    (*ref)->flags = ((*ref)->flags & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
    ShowItemState(ref->item());
    return previous;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags)
{
    const auto ref = FindItem(menu, item, flags);
    if (!ref)
        return kNoItem;
    const MenuItem& found = ref->item();
    // For a popup item the number of its items sits above the low byte: three items and only
    // MF_POPUP (0x10) give 0x0310.
    if (found.popup)
        return (static_cast<UINT>(PopupOf(found).items.size()) << 8) | (found.flags & 0xFF);
    return found.flags;
}

BOOL ModifyMenu(HMENU menu, UINT item, UINT flags, std::uintptr_t newId, std::string_view text)
{
    const auto ref = FindItem(menu, item, flags);
    if (!ref)
        return FALSE;
    MenuItem& found = ref->item();
    HMENU popup = nullptr;
    if ((flags & MF_POPUP) != 0) {
        // Done first because it is the step that can fail, before anything has changed.
        popup = Adopt(newId, *ref->menu);
        if (popup == nullptr)
            return FALSE; // the menu and its bar stay as they were
    }
    // Has to run while the item still names its old popup; after Forget that popup's view could no
    // longer be found through the table.
    ClearView(*Root(ref->menu)); // the items are shown anew below
    if (found.popup)
        Forget(found.popup);
    // The old popup and all below it are freed by now, so handles to them no longer find a menu.
    found.popup = popup;
    found.id = popup != nullptr ? 0 : static_cast<UINT>(newId);
    found.flags = (flags & kStateFlags) | (flags & MF_POPUP);
    found.text = (flags & MF_SEPARATOR) != 0 ? std::string() : std::string(text);
    RebuildBar(ref->menu);
    return TRUE;
}

std::string GetMenuString(HMENU menu, UINT item, UINT flags)
{
    const auto ref = FindItem(menu, item, flags);
    return ref ? (*ref)->text : std::string();
}

int GetMenuString(HMENU menu, UINT item, char* buffer, int bufferSize, UINT flags)
{
    const std::string text = GetMenuString(menu, item, flags);
    // Without a buffer the answer is the length of the text, not counting the closing zero.
    if (buffer == nullptr || bufferSize <= 0)
        return static_cast<int>(text.size());
    // One place is kept for the closing zero: "Open" in a buffer of 3 becomes "Op", and the result
    // is 2.
    const auto n = std::min(text.size(), static_cast<std::size_t>(bufferSize - 1));
    std::copy_n(text.data(), n, buffer);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
