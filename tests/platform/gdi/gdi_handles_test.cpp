// GDI handles name a slot of the handle table and its generation: a handle of a deleted
// object is refused, also once a new object took its slot.
#include <gtest/gtest.h>

#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_objects.h"
#include "tests/support/platform_state.h"

TEST(GdiHandles, AStaleHandleIsRefusedAfterItsSlotWasReused)
{
    const int before = LiveGdiObjectCount();
    HBRUSH old = CreateSolidBrush(RGB(10, 20, 30));
    ASSERT_TRUE(DeleteObject(old));
    // The freed slot is the next one taken; the new brush gets a handle of its own.
    HBRUSH reused = CreateSolidBrush(RGB(200, 100, 50));
    ASSERT_NE(reused, old);
    LOGBRUSH described;
    EXPECT_EQ(GetObject(old, sizeof described, &described), 0);
    EXPECT_FALSE(DeleteObject(old));
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(dc, old), nullptr);
    ASSERT_EQ(GetObject(reused, sizeof described, &described), static_cast<int>(sizeof described));
    EXPECT_EQ(described.lbColor, RGB(200, 100, 50));

    // A handle of one kind of table names nothing in another.
    EXPECT_FALSE(DeleteObject(reinterpret_cast<HGDIOBJ>(dc)));
    EXPECT_EQ(SelectObject(reinterpret_cast<HDC>(reused), GetStockObject(BLACK_PEN)), nullptr);

    // A deleted context is refused too, also after a new one took its place.
    ASSERT_TRUE(DeleteDC(dc));
    HDC next = CreateCompatibleDC(nullptr);
    EXPECT_NE(next, dc);
    EXPECT_EQ(SelectObject(dc, reused), nullptr);
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_TRUE(DeleteDC(next));
    EXPECT_TRUE(DeleteObject(reused));
    EXPECT_EQ(LiveGdiObjectCount(), before);
}
