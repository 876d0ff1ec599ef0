// The window functions also serve dialogs and their controls, so that code written against
// windows works on both.
#include <QRect>
#include <gtest/gtest.h>

#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/gdi/gdi_draw.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/user/message_loop.h"
#include "platform/user/window.h"
#include "platform/user/window_paint.h"

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// The four numbers after the style are x, y, width and height in dialog units, which MapDialogRect
// turns into pixels. The tests below find the controls by the ids 101, 102 and 1.
constexpr DialogItemTemplate kItems[] = {
    {ControlClass::Edit, 101, "", kChild | WS_TABSTOP, 5, 5, 60, 12},
    {ControlClass::Static, 102, "", kChild | SS_WHITERECT, 5, 20, 60, 20},
    {ControlClass::Button, 1, "OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 5, 50, 40, 14},
};

const DialogTemplate kDialog = {901, "Progress", "MS Sans Serif", 8,      WS_POPUP | WS_CAPTION, 0, 0,
                                120, 70,         kItems,          nullptr};

} // namespace

TEST(WindowFunctionsOnDialogs, HandlesTextVisibilityAndPaintingOfControls)
{
    HWND seen = nullptr;
    ScopedDialogScript script([&seen](HWND dialog) {
        seen = dialog;
        EXPECT_TRUE(IsWindow(dialog));
        EXPECT_TRUE(IsWindowVisible(dialog));
        HWND edit = GetDlgItem(dialog, 101);
        HWND panel = GetDlgItem(dialog, 102);
        ASSERT_TRUE(IsWindow(edit));
        EXPECT_EQ(GetParent(edit), dialog);

        SendMessage(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("C:\\PICS"));
        // The text is set by message and read by function, then set by function and read through
        // the dialog and the id, so both routes must reach the same text.
        EXPECT_EQ(GetWindowText(edit), "C:\\PICS");
        SetWindowText(edit, "D:\\");
        EXPECT_EQ(GetDlgItemText(dialog, 101), "D:\\");

        ShowWindow(edit, SW_HIDE);
        EXPECT_FALSE(IsWindowVisible(edit));
        EnableWindow(edit, FALSE);
        EXPECT_FALSE(IsWindowEnabled(edit));

        // Painting a control the way a panel does: BeginPaint on the control itself.
        RECT client;
        ASSERT_TRUE(GetClientRect(panel, &client));
        EXPECT_GT(client.right, 0);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(panel, &paint);
        ASSERT_NE(dc, nullptr);
        HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
        // FillRect leaves out the right and bottom edges, so the bar covers x from 2 to 9: the
        // pixel at x = 5 is blue and the one at x = 12 is not.
        const RECT bar{2, 2, 10, client.bottom - 2};
        FillRect(dc, &bar, blue);
        // The brush was handed to FillRect and never selected into the context, so it can go
        // before EndPaint.
        DeleteObject(blue);
        EndPaint(panel, &paint);
        // Reading through a new context shows that the drawing outlasts the one BeginPaint
        // returned.
        HDC check = GetDC(panel);
        EXPECT_EQ(GetPixel(check, 5, 5), RGB(0, 0, 255));
        EXPECT_NE(GetPixel(check, 12, 5), RGB(0, 0, 255));
        ReleaseDC(panel, check);
        EndDialog(dialog, 1);
    });
    // The procedure handles nothing, so the 1 returned here can only be the one the script gave to
    // EndDialog.
    EXPECT_EQ(DialogBox(kDialog, nullptr, [](HWND, UINT, WPARAM, LPARAM) -> BOOL { return FALSE; }), 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_FALSE(IsWindow(seen));
    // A handle kept beyond its dialog must be recognised as dead: sending yields 0 and posting
    // fails.
    EXPECT_EQ(SendMessage(seen, WM_SETTEXT, 0, 0), 0);
    EXPECT_FALSE(PostMessage(seen, WM_USER, 0, 0));
}

namespace {

// Returning FALSE leaves each message to the dialog's default handling; the scripts end these
// dialogs themselves.
BOOL NoProcedure(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Built from a corner and a size because QRect counts its bottom right corner as inside, while
// RECT does not. RECT{0, 0, 50, 16} gives a width of 50 this way; passing both corners would give
// 51.
QRect ToQRect(const RECT& r) { return QRect(QPoint(r.left, r.top), QSize(r.right - r.left, r.bottom - r.top)); }

// A failed call is reported with EXPECT_TRUE, since ASSERT_TRUE cannot be used in a function that
// returns a value. The rectangle starts zeroed, so there is a defined value to return in that
// case.
QRect WindowRectOf(HWND window)
{
    RECT r{};
    EXPECT_TRUE(GetWindowRect(window, &r));
    return ToQRect(r);
}

QPoint ToScreen(HWND window, QPoint client)
{
    POINT p{client.x(), client.y()};
    EXPECT_TRUE(ClientToScreen(window, &p));
    return QPoint(p.x, p.y);
}

} // namespace

TEST(WindowFunctionsOnDialogs, ControlRectanglesAreOnTheScreenWhereTheDialogHasThem)
{
    ScopedDialogScript script([](HWND dialog) {
        // Away from the origin, so that screen and client coordinates differ.
        ASSERT_TRUE(SetWindowPos(dialog, nullptr, 37, 53, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        const QRect frame = WindowRectOf(dialog);
        EXPECT_EQ(frame.topLeft(), QPoint(37, 53));
        RECT client{};
        ASSERT_TRUE(GetClientRect(dialog, &client));
        // Although the template asks for WS_CAPTION, the window rectangle has no room for a frame:
        // it is as large as the client area and starts at the same point.
        EXPECT_EQ(frame.size(), ToQRect(client).size());
        EXPECT_EQ(ToScreen(dialog, QPoint(0, 0)), frame.topLeft());

        for (int id : {101, 102, 1}) {
            SCOPED_TRACE(id);
            HWND control = GetDlgItem(dialog, id);
            RECT placed{};
            for (const DialogItemTemplate& item : kItems)
                if (item.id == id)
                    placed = RECT{item.x, item.y, item.x + item.cx, item.y + item.cy};
            // Turns the item's dialog units into pixels relative to the dialog's client area;
            // ToScreen then adds the dialog's position on the screen.
            ASSERT_TRUE(MapDialogRect(dialog, &placed));
            const QRect onScreen = WindowRectOf(control);
            EXPECT_EQ(onScreen.topLeft(), ToScreen(dialog, QPoint(placed.left, placed.top)));
            EXPECT_EQ(onScreen.width(), placed.right - placed.left);
            // A control has no frame offset either: its client origin is the corner of its window
            // rectangle.
            EXPECT_EQ(ToScreen(control, QPoint(0, 0)), onScreen.topLeft());
        }
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(kDialog, nullptr, NoProcedure), 1);
}

TEST(WindowFunctionsOnDialogs, ScreenToClientUndoesClientToScreen)
{
    ScopedDialogScript script([](HWND dialog) {
        ASSERT_TRUE(MoveWindow(dialog, 120, 80, 300, 200, TRUE));
        for (HWND window : {dialog, GetDlgItem(dialog, 102)}) {
            // The last point lies left of and below both client areas. The conversion only shifts
            // by the window's origin and must not clamp.
            for (const QPoint client : {QPoint(0, 0), QPoint(13, 7), QPoint(-5, 250)}) {
                const QPoint screen = ToScreen(window, client);
                POINT back{screen.x(), screen.y()};
                ASSERT_TRUE(ScreenToClient(window, &back));
                EXPECT_EQ(QPoint(back.x, back.y), client);
            }
        }
        // A round trip alone would also pass if both directions were wrong in the same way, so
        // this one is checked against known numbers: (129, 84) less the dialog's origin (120, 80)
        // is (9, 4).
        POINT screen{120 + 9, 80 + 4};
        ASSERT_TRUE(ScreenToClient(dialog, &screen));
        EXPECT_EQ(QPoint(screen.x, screen.y), QPoint(9, 4));
        EXPECT_FALSE(ScreenToClient(dialog, nullptr));
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(kDialog, nullptr, NoProcedure), 1);
}

TEST(WindowFunctionsOnDialogs, MoveWindowPlacesAControlInItsDialogsClientArea)
{
    ScopedDialogScript script([](HWND dialog) {
        HWND edit = GetDlgItem(dialog, 101);
        const QRect before = WindowRectOf(edit);
        // For a control the position is relative to the dialog's client area, whereas for the
        // dialog itself it is on the screen.
        ASSERT_TRUE(MoveWindow(edit, 20, 30, 50, 16, TRUE));
        const QRect after = WindowRectOf(edit);
        EXPECT_EQ(after, QRect(ToScreen(dialog, QPoint(20, 30)), QSize(50, 16)));
        EXPECT_NE(after, before);

        // Moved by an offset, a control's rectangle on the screen moves by that offset.
        ASSERT_TRUE(MoveWindow(edit, 20 + 7, 30 - 3, 50, 16, FALSE));
        // From (20, 30) to (27, 27). The last argument only asks for a repaint, so the move has to
        // happen with FALSE as well.
        EXPECT_EQ(WindowRectOf(edit), after.translated(7, -3));
        RECT client{};
        ASSERT_TRUE(GetClientRect(edit, &client));
        // The client area has the full size given to MoveWindow, with nothing taken off for the
        // edit's border.
        EXPECT_EQ(ToQRect(client), QRect(0, 0, 50, 16));
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(kDialog, nullptr, NoProcedure), 1);
}

TEST(WindowFunctionsOnDialogs, SetWindowPosMovesOrSizesTheDialogAsItsFlagsSay)
{
    ScopedDialogScript script([](HWND dialog) {
        HWND button = GetDlgItem(dialog, 1);
        const QRect start = WindowRectOf(dialog);
        const QRect buttonStart = WindowRectOf(button);

        // The size of 1 by 1 is a decoy that SWP_NOSIZE must cause to be ignored; in the next call
        // the position (1, 1) is the same for SWP_NOMOVE.
        ASSERT_TRUE(SetWindowPos(dialog, nullptr, start.x() + 40, start.y() + 25, 1, 1, SWP_NOSIZE | SWP_NOZORDER));
        const QRect moved = WindowRectOf(dialog);
        EXPECT_EQ(moved, start.translated(40, 25));
        EXPECT_EQ(WindowRectOf(button), buttonStart.translated(40, 25)); // controls go with it

        ASSERT_TRUE(
            SetWindowPos(dialog, nullptr, 1, 1, start.width() + 60, start.height() + 30, SWP_NOMOVE | SWP_NOZORDER));
        const QRect sized = WindowRectOf(dialog);
        EXPECT_EQ(sized, QRect(moved.topLeft(), QSize(start.width() + 60, start.height() + 30)));
        RECT client{};
        ASSERT_TRUE(GetClientRect(dialog, &client));
        EXPECT_EQ(ToQRect(client).size(), sized.size());
        EXPECT_EQ(WindowRectOf(button), buttonStart.translated(40, 25)); // resizing moves no control

        // With moving and sizing both switched off, the zeros mean nothing and the call only hides
        // the button, which keeps its rectangle while hidden.
        ASSERT_TRUE(SetWindowPos(button, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_HIDEWINDOW));
        EXPECT_FALSE(IsWindowVisible(button));
        EXPECT_EQ(WindowRectOf(button), buttonStart.translated(40, 25));
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(kDialog, nullptr, NoProcedure), 1);
}

TEST(WindowFunctionsOnDialogs, ADialogPlacedOnInitialisationStaysWhereItWasPut)
{
    QRect seen;
    // The script sees the dialog after WM_INITDIALOG has been handled, so it reads the rectangle
    // the procedure set there.
    ScopedDialogScript script([&seen](HWND dialog) {
        seen = WindowRectOf(dialog);
        EndDialog(dialog, 1);
    });
    const auto procedure = [](HWND dialog, UINT message, WPARAM, LPARAM) -> BOOL {
        if (message == WM_INITDIALOG)
            MoveWindow(dialog, 11, 22, 250, 140, FALSE);
        return FALSE;
    };
    EXPECT_EQ(DialogBox(kDialog, nullptr, procedure), 1);
    // Neither the template's own position and size nor any default placement may replace what the
    // procedure chose.
    EXPECT_EQ(seen, QRect(11, 22, 250, 140));
}

TEST(WindowFunctionsOnDialogs, WindowFromPointFindsTheControlOrTheDialogThere)
{
    HWND seen = nullptr;
    // Kept outside the script so that the same screen point can be tried again once the dialog has
    // closed.
    POINT inDialog{};
    ScopedDialogScript script([&](HWND dialog) {
        seen = dialog;
        ASSERT_TRUE(MoveWindow(dialog, 200, 150, 240, 160, TRUE));
        for (int id : {101, 1}) {
            HWND control = GetDlgItem(dialog, id);
            const QPoint centre = WindowRectOf(control).center();
            EXPECT_EQ(WindowFromPoint(POINT{centre.x(), centre.y()}), control) << id;
        }
        // Below the last control row, no control: the dialog itself.
        inDialog = POINT{200 + 230, 150 + 155};
        // The point (430, 305) is inside the dialog, which reaches from (200, 150) to (440, 310),
        // 10 pixels from its right edge and 5 from its lower one.
        EXPECT_EQ(WindowFromPoint(inDialog), dialog);
        EndDialog(dialog, 1);
    });
    EXPECT_EQ(DialogBox(kDialog, nullptr, NoProcedure), 1);
    ASSERT_NE(seen, nullptr);
    EXPECT_NE(WindowFromPoint(inDialog), seen); // gone with its dialog
    RECT r{};
    EXPECT_FALSE(GetWindowRect(seen, &r));
    // The functions that read or change a window's place must refuse the dead handle too, by
    // returning FALSE.
    EXPECT_FALSE(SetWindowPos(seen, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
}
