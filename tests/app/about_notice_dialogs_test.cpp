/*
 * Drives the notice and About dialogs without a user and checks what they show and return. Each
 * test installs a script before opening the dialog, because the Show call hands back no window;
 * the script receives the window, checks it and ends it. Values captured by reference carry the
 * findings out, to be checked once the Show call has returned.
 */
#include <gtest/gtest.h>

#include "app/about_notice_dialogs.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "resources/dialogs.h"
#include "tests/support/qt_glue.h"

namespace {

// The box alone decides the result, whichever key ends the dialog: Escape after one click still
// gives 0, so it does not discard the change.
TEST(NoticeDialog, ResultFollowsTheBox)
{
    struct Case {
        int clicks; // on "Show this message always"
        DialogKey end;
        int expected;
    };
    // The box starts checked and each click flips it: 0 clicks leave 1, one gives 0, two give 1
    // again.
    for (Case c : {Case{0, DialogKey::Enter, 1}, Case{1, DialogKey::Enter, 0}, Case{2, DialogKey::Enter, 1},
                   Case{1, DialogKey::Escape, 0}}) {
        // Set afresh for each case: ShowNotice writes its result here, and a 0 left from the case
        // before would keep the next dialog from opening.
        int importantMsg = 1;
        bool shown = false;
        ScopedDialogScript script([&](HWND dialog) {
            shown = true;
            EXPECT_EQ(GetWindowText(dialog), "Vellumi      IMPORTANT MESSAGE");
            EXPECT_EQ(IsDlgButtonChecked(dialog, kNoticeShowAlwaysBox), BST_CHECKED);
            EXPECT_EQ(GetWindowText(GetDlgItem(dialog, kNoticeShowAlwaysBox)), "Show this message always");
            // A failed ASSERT in here returns from the script only, not from the test.
            for (int i = 0; i < c.clicks; ++i)
                ASSERT_TRUE(ClickDlgItem(dialog, kNoticeShowAlwaysBox));
            PressDialogKey(dialog, c.end);
            EXPECT_TRUE(DialogEnded(dialog));
        });
        ShowNotice(nullptr, importantMsg);
        // Without this, the cases expecting 1 would pass even if no dialog opened, since the value
        // starts as 1.
        EXPECT_TRUE(shown);
        EXPECT_EQ(importantMsg, c.expected) << c.clicks;
    }
}

TEST(NoticeDialog, OkButtonEndsWithUncheckedBox)
{
    int importantMsg = 1;
    ScopedDialogScript script([](HWND dialog) {
        ASSERT_TRUE(ClickDlgItem(dialog, kNoticeShowAlwaysBox));
        ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
    });
    ShowNotice(nullptr, importantMsg);
    EXPECT_EQ(importantMsg, 0);
}

TEST(NoticeDialog, NotShownWhenSwitchedOff)
{
    int importantMsg = 0;
    bool shown = false;
    ScopedDialogScript script([&](HWND) { shown = true; });
    ShowNotice(nullptr, importantMsg);
    EXPECT_FALSE(shown);
    EXPECT_EQ(importantMsg, 0);
}

TEST(AboutDialog, EndsWithClose)
{
    bool closed = false;
    ScopedDialogScript script([&](HWND dialog) {
        EXPECT_EQ(GetWindowText(dialog), "About Vellumi");
        EXPECT_EQ(GetWindowText(GetDlgItem(dialog, IDOK)), "Close");
        // Checked before the click, so that the click is what ends the dialog.
        EXPECT_FALSE(DialogEnded(dialog));
        ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        closed = DialogEnded(dialog);
    });
    ShowAbout(nullptr);
    EXPECT_TRUE(closed);
}

TEST(AboutDialog, PaintsGreyPanelAndTheTextRightOfTheIcon)
{
    QImage shown;
    ScopedDialogScript script([&](HWND dialog) {
        // The picture must be taken while the dialog is open; the pixels are examined after it has
        // ended.
        shown = GrabDialog(dialog);
        EndDialog(dialog, IDOK);
    });
    ShowAbout(nullptr);
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.pixelColor(2, 2), QColor(192, 192, 192));
    // The program icon left of the text: coloured pixels where the grey panel would be.
    int coloured = 0;
    // The area is 45 by 40, so more than 200 of 1800 pixels must differ from the panel grey.
    for (int y = 10; y < 50; ++y)
        for (int x = 10; x < 55; ++x)
            coloured += shown.pixelColor(x, y) != QColor(192, 192, 192);
    EXPECT_GT(coloured, 200);
    // Text pixels (dark) only where the text goes: not above y 10, plenty right of x 60.
    auto darkIn = [&](QRect area) {
        int dark = 0;
        // QRect's bottom() and right() are the last row and column inside it, hence <=. The
        // panel's grey of 192 is well above the limit of 96 and does not count as dark.
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(shown.pixel(x, y)) < 96;
        return dark;
    };
    EXPECT_EQ(darkIn(QRect(60, 0, shown.width() - 60, 10)), 0);
    EXPECT_GT(darkIn(QRect(60, 10, shown.width() - 60, 30)), 40);
}

} // namespace
