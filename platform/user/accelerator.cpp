/*
 * Turns key presses into WM_COMMAND messages by looking them up in tables of key, modifiers and
 * command. Registered templates are kept by resource id, and loading one copies it into a live
 * table reached through its handle. Keys arrive by two paths: TranslateAccelerator takes a MSG and
 * asks for the current key state, while the translator's event filter takes a Qt key event and
 * reads the modifiers from it. Both end in Translate, which alone decides whether an entry matches
 * and whether its command is sent.
 */
#include "platform/user/accelerator.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <map>
#include <memory>

#include "platform/kernel/handle_table.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/user/qt/user_qt.h"
#include "platform/user/qt/window_object.h"
#include "platform/user/qt/user_qt.h"

struct AcceleratorObject {
    AcceleratorTemplate entries;
};

namespace {

// Registering an id a second time replaces its template; tables already loaded keep their own copy
// of the entries.
std::map<int, AcceleratorTemplate> acceleratorResources;
// Accelerator handles hold a slot of this table and its generation, so the handle of a
// destroyed table never names a newer one.
constexpr std::uint8_t kAcceleratorHandleTag = 0x41;
HandleTable<std::unique_ptr<AcceleratorObject>> liveTables(kAcceleratorHandleTag);

constexpr BYTE kModifierMask = FSHIFT | FCONTROL | FALT;

AcceleratorObject* FindTable(HACCEL table)
{
    auto* found = liveTables.Find(reinterpret_cast<std::uintptr_t>(table));
    return found != nullptr ? found->get() : nullptr;
}

// GetKeyState is negative while the key is down, because the high bit of its result carries that
// state.
BYTE HeldModifiers()
{
    BYTE held = 0;
    if (GetKeyState(VK_SHIFT) < 0)
        held |= FSHIFT;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= FCONTROL;
    if (GetKeyState(VK_MENU) < 0)
        held |= FALT;
    return held;
}

BYTE ModifiersOf(const QKeyEvent& event)
{
    BYTE held = 0;
    // Qt reports Shift+Tab as Key_Backtab, so that key counts as Shift being held.
    if ((event.modifiers() & Qt::ShiftModifier) != 0 || event.key() == Qt::Key_Backtab)
        held |= FSHIFT;
    if ((event.modifiers() & Qt::ControlModifier) != 0)
        held |= FCONTROL;
    if ((event.modifiers() & Qt::AltModifier) != 0)
        held |= FALT;
    return held;
}

int Translate(HWND hwnd, HACCEL table, UINT message, UINT key, BYTE held)
{
    const AcceleratorObject* accel = FindTable(table);
    if (accel == nullptr || !IsWindow(hwnd) || (message != WM_KEYDOWN && message != WM_SYSKEYDOWN))
        return 0;
    for (const ACCEL& entry : accel->entries) {
        // The modifiers must match exactly: an entry with FVIRTKEY | FCONTROL (0x09) masks to
        // 0x08, so Ctrl alone matches, but Ctrl+Shift (0x0C) does not.
        if ((entry.fVirt & FVIRTKEY) == 0 || entry.key != key || (entry.fVirt & kModifierMask) != held)
            continue;
        // A command whose menu item is greyed or disabled is not sent.
        const UINT state = GetMenuState(GetMenu(hwnd), entry.cmd, MF_BYCOMMAND);
        // 0xFFFFFFFF means that the menu has no such item, so nothing can disable the command and
        // it is sent.
        if (state == 0xFFFFFFFF || (state & (MF_GRAYED | MF_DISABLED)) == 0)
            SendMessage(hwnd, WM_COMMAND, entry.cmd, MAKELPARAM(0, 1));
        return 1;
    }
    return 0;
}

} // namespace

void RegisterAcceleratorResource(ResourceId id, AcceleratorTemplate table)
{
    acceleratorResources[id.id] = std::move(table);
}

// Each call makes a new table with a handle of its own, to be ended with DestroyAcceleratorTable.
HACCEL LoadAccelerators(HINSTANCE, ResourceId id)
{
    const auto found = acceleratorResources.find(id.id);
    if (found == acceleratorResources.end())
        return nullptr;
    return CreateAcceleratorTable(found->second);
}

HACCEL CreateAcceleratorTable(std::span<const ACCEL> entries)
{
    auto table = std::make_unique<AcceleratorObject>();
    table->entries.assign(entries.begin(), entries.end());
    return reinterpret_cast<HACCEL>(liveTables.Insert(std::move(table)));
}

BOOL DestroyAcceleratorTable(HACCEL table)
{
    return liveTables.Remove(reinterpret_cast<std::uintptr_t>(table)) != nullptr ? TRUE : FALSE;
}

int TranslateAccelerator(HWND hwnd, HACCEL table, const MSG& msg)
{
    return Translate(hwnd, table, msg.message, static_cast<UINT>(msg.wParam), HeldModifiers());
}

// Looks at every key press of the program's windows before the window gets it.
class AcceleratorTranslator::Filter : public QObject {
public:
    Filter(HWND hwnd, HACCEL table) : hwnd_(hwnd), table_(table) {}

    // Returning true swallows the key, so the focused widget never sees it; keys meant for modal
    // widgets and open popups pass untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress || QApplication::activeModalWidget() != nullptr ||
            QApplication::activePopupWidget() != nullptr)
            return false;
        const auto* widget = qobject_cast<const QWidget*>(watched);
        if (widget == nullptr || IsInPopup(*widget) || WindowFromWidget(widget) == nullptr)
            return false;
        const auto& key = static_cast<const QKeyEvent&>(*event);
        const BYTE held = ModifiersOf(key);
        const UINT message = (held & FALT) != 0 ? WM_SYSKEYDOWN : WM_KEYDOWN;
        return Translate(hwnd_, table_, message, VirtualKeyFromQt(key), held) != 0;
    }

private:
    HWND hwnd_;
    HACCEL table_;
};

AcceleratorTranslator::AcceleratorTranslator(HWND hwnd, HACCEL table) : filter_(std::make_unique<Filter>(hwnd, table))
{
    if (QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->installEventFilter(filter_.get());
}

// Defaulted here, where Filter is a complete type; destroying a QObject also takes it out of the
// application's event filters.
AcceleratorTranslator::~AcceleratorTranslator() = default;
