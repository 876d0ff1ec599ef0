/*
 * Checks the Win32-style cursor calls against what Qt really shows, which the tests read from the
 * application's override cursor. SetCursor returns the cursor it replaces, and the tests nest and
 * restore by handing that value back. The later tests make cursors from bit planes, register them
 * under resource ids and destroy them, then check that dead or made-up handles change nothing.
 * Current cursor and override cursor belong to the whole application, so a test sets back what it
 * replaced.
 */
#include <QCursor>
#include <QGuiApplication>
#include <gtest/gtest.h>

#include "platform/user/cursor.h"

namespace {

// A null override cursor counts as not waiting, so the shape is read only when there is one.
bool WaitShown()
{
    const QCursor* shown = QGuiApplication::overrideCursor();
    return shown != nullptr && shown->shape() == Qt::WaitCursor;
}

} // namespace

TEST(Cursor, TheWaitCursorShowsWhileSetAndNestsCorrectly)
{
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
    ASSERT_NE(arrow, nullptr);
    ASSERT_NE(wait, arrow);
    // Sets a known start: the next SetCursor must return this arrow as the cursor it replaced.
    SetCursor(arrow);
    EXPECT_FALSE(WaitShown());

    HCURSOR outer = SetCursor(wait);
    EXPECT_EQ(outer, arrow);
    HCURSOR inner = SetCursor(wait);
    EXPECT_EQ(inner, wait);
    EXPECT_TRUE(WaitShown());
    SetCursor(inner); // the inner operation ends: still waiting
    EXPECT_TRUE(WaitShown());
    SetCursor(outer);
    EXPECT_FALSE(WaitShown());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);

    {
        WaitCursor a;
        {
            WaitCursor b;
            EXPECT_TRUE(WaitShown());
        }
        EXPECT_TRUE(WaitShown());
        EXPECT_EQ(GetCursor(), wait);
    }
    EXPECT_EQ(GetCursor(), arrow);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Cursor, CursorsFromMasksNeedWholePlanes)
{
    // 16 x 2 pixels: rows of 2 bytes.
    const BYTE andPlane[4] = {0xFF, 0x00, 0x0F, 0xF0};
    const BYTE xorPlane[4] = {0x00, 0xFF, 0x00, 0x00};
    HCURSOR made = CreateCursor(nullptr, 1, 1, 16, 2, andPlane, xorPlane);
    ASSERT_NE(made, nullptr);
    // Three rows of 2 bytes need 6 bytes in each plane, and these hold 4.
    EXPECT_EQ(CreateCursor(nullptr, 1, 1, 16, 3, andPlane, xorPlane), nullptr); // a row short
    RegisterCursorResource(302, made);
    // The address of a local serves as a non-null instance; the stock cursors are loaded with a
    // null one.
    int instanceTag = 0;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&instanceTag);
    EXPECT_EQ(LoadCursor(instance, 302), made);
    HCURSOR previous = SetCursor(made);
    EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(DestroyCursor(made)); // the arrow comes back
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // Destroying the cursor also ends its registration, so id 302 finds nothing.
    EXPECT_EQ(LoadCursor(instance, 302), nullptr);
    EXPECT_FALSE(DestroyCursor(made));
    SetCursor(previous);
}

TEST(Cursor, AStaleOrForeignCursorIsRefused)
{
    const BYTE andPlane[4] = {0x00, 0x00, 0x00, 0x00};
    const BYTE xorPlane[4] = {0xFF, 0xFF, 0x00, 0x00};
    HCURSOR destroyed = CreateCursor(nullptr, 0, 0, 16, 2, andPlane, xorPlane);
    ASSERT_NE(destroyed, nullptr);
    ASSERT_TRUE(DestroyCursor(destroyed));
    // The new cursor takes the freed slot; the old handle must not name it.
    HCURSOR current = CreateCursor(nullptr, 0, 0, 16, 2, andPlane, xorPlane);
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, destroyed);
    const HCURSOR previous = SetCursor(current);
    ASSERT_EQ(GetCursor(), current);

    const HCURSOR stock = LoadCursor(nullptr, IDC_WAIT);
    int instanceTag = 0;
    const QCursor* shown = QGuiApplication::overrideCursor();
    ASSERT_NE(shown, nullptr);
    for (const HCURSOR refused :
         {destroyed, reinterpret_cast<HCURSOR>(std::uintptr_t{0x12345678}), reinterpret_cast<HCURSOR>(&instanceTag)}) {
        EXPECT_EQ(SetCursor(refused), current); // refused: the current cursor stays
        EXPECT_EQ(GetCursor(), current);
        // Comparing the pointer, not the shape, shows that the override cursor was not even
        // replaced.
        EXPECT_EQ(QGuiApplication::overrideCursor(), shown);
        EXPECT_FALSE(DestroyCursor(refused));
        // Registering a refused handle must leave id 303 without a cursor.
        RegisterCursorResource(303, refused);
        EXPECT_EQ(LoadCursor(reinterpret_cast<HINSTANCE>(&instanceTag), 303), nullptr);
    }
    EXPECT_FALSE(DestroyCursor(stock)); // stock cursors are never destroyed
    EXPECT_EQ(LoadCursor(nullptr, IDC_WAIT), stock);
    EXPECT_TRUE(DestroyCursor(current));
    SetCursor(previous);
}
