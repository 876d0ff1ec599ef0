// The "Play Diashow" dialog: the seconds per picture.
#include <gtest/gtest.h>

#include "app/diashow_play_dialog.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/user/window.h"
#include "resources/diashow_dialog.h"
#include "resources/dialogs.h"

TEST(PlayDiashowDialog, SecondsAreTheLeadingDigitsOfTwoCharacters)
{
    struct Case {
        const char* text;
        int seconds;
    };
    // Only two characters count, so "123" gives 12. A leading blank is not skipped: " 8" gives 0,
    // as does text without a leading digit.
    constexpr Case kCases[] = {{"5", 5}, {"99", 99}, {"123", 12}, {"0", 0}, {"", 0}, {"x7", 0}, {"7x", 7}, {" 8", 0}};
    for (const auto& [text, seconds] : kCases)
        EXPECT_EQ(SecondsFromText(text), seconds) << text;
}

TEST(PlayDiashowDialog, OkTakesTheFieldAndCancelKeepsTheValue)
{
    // Compares addresses: the id must lead to this very template, not to an equal copy.
    EXPECT_EQ(DialogResource(kPlayDiashowDialogId), &kPlayDiashowDialog);
    std::int16_t seconds = 5;
    {
        // The script has to be in place before the dialog opens, and its scope ends before the
        // next one is set up.
        ScopedDialogScript script([](HWND dialog) {
            EXPECT_EQ(GetWindowText(dialog), "Play Diashow");
            EXPECT_EQ(GetDlgItemText(dialog, kPlaySecondsEdit), "5");
            // The loop box is there but hidden.
            EXPECT_NE(GetDlgItem(dialog, kPlayLoopBox), nullptr);
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPlayLoopBox)));
            // Zero is a valid entry; it differs from the initial 5, so the check after the dialog
            // proves the write-back.
            ASSERT_TRUE(TypeDlgItemText(dialog, kPlaySecondsEdit, "0"));
            ASSERT_TRUE(ClickDlgItem(dialog, IDOK));
        });
        EXPECT_EQ(PlayDiashowDialog(nullptr, seconds), 1);
    }
    EXPECT_EQ(seconds, 0);
    {
        // Starts from the 0 left above: had Cancel stored the typed text, seconds would be 42.
        ScopedDialogScript script([](HWND dialog) {
            ASSERT_TRUE(TypeDlgItemText(dialog, kPlaySecondsEdit, "42"));
            ASSERT_TRUE(ClickDlgItem(dialog, IDCANCEL));
        });
        EXPECT_EQ(PlayDiashowDialog(nullptr, seconds), 0);
    }
    EXPECT_EQ(seconds, 0);
}
