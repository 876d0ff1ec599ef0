#include "picture/jpeg_export_dialog.h"

#include <gtest/gtest.h>

#include "picture/export_options.h"
#include "picture/formats.h"
#include "platform/user/dialogs/dialog_script.h"
#include "platform/user/window_messages.h"
#include "resources/dialogs.h"

namespace {

TEST(JpegExportDialog, ScrollCodes)
{
    struct Case {
        int from;
        WORD code;
        int thumb;
        int expected;
    };
    constexpr Case kCases[] = {
        {50, SB_LINEUP, 0, 49}, {50, SB_LINEDOWN, 0, 51},  {50, SB_PAGEUP, 0, 40},    {50, SB_PAGEDOWN, 0, 60},
        {50, SB_TOP, 0, 1},     {50, SB_BOTTOM, 0, 100},   {50, SB_THUMBTRACK, 7, 7}, {50, SB_THUMBPOSITION, 88, 88},
        {1, SB_LINEUP, 0, 1},   {95, SB_PAGEDOWN, 0, 100}, {5, SB_PAGEUP, 0, 1},      {50, SB_ENDSCROLL, 0, 50}};
    for (const auto& c : kCases)
        EXPECT_EQ(ScrolledQuality(c.from, c.code, c.thumb), c.expected) << c.from << " code " << c.code;
}

// Runs the dialog with the given quality shown first; the script acts, then the result.
struct Session {
    int result;
    UINT shownAtStart;
    UINT shownAtEnd;
};

// The export's options, kept from one use of the dialog to the next as the program keeps them.
ExportOptions options;

// The dialog as the export runs it, through the JPEG row of the format table.
Session RunDialog(int startQuality, const std::function<void(HWND)>& act, int endButton)
{
    options.jpeg.dialogQuality = startQuality;
    Session session{-1, 0, 0};
    ScopedDialogScript script([&](HWND dialog) {
        session.shownAtStart = GetDlgItemInt(dialog, kJpegQualityNumber, nullptr, FALSE);
        act(dialog);
        session.shownAtEnd = GetDlgItemInt(dialog, kJpegQualityNumber, nullptr, FALSE);
        ClickDlgItem(dialog, endButton);
    });
    session.result = FormatNamed("JPEG")->options(nullptr, options);
    return session;
}

TEST(JpegExportDialog, PageDownsFromNinetyFiveGiveOneHundred)
{
    const auto session = RunDialog(
        95,
        [](HWND dialog) {
            for (int i = 0; i < 3; ++i)
                ScrollDlgItem(dialog, kJpegQualityBar, SB_PAGEDOWN);
        },
        IDOK);
    EXPECT_EQ(session.shownAtStart, 95u);
    EXPECT_EQ(session.shownAtEnd, 100u);
    EXPECT_EQ(session.result, 100);
    EXPECT_EQ(options.jpeg.quality, 100);
    EXPECT_EQ(options.jpeg.dialogQuality, 100);
}

TEST(JpegExportDialog, LineUpFromOneStaysOneAndCancelGivesZero)
{
    const auto atOne = RunDialog(
        1, [](HWND dialog) { ScrollDlgItem(dialog, kJpegQualityBar, SB_LINEUP); }, IDOK);
    EXPECT_EQ(atOne.shownAtEnd, 1u);
    EXPECT_EQ(atOne.result, 1);

    const auto dragged = RunDialog(
        60, [](HWND dialog) { ScrollDlgItem(dialog, kJpegQualityBar, SB_THUMBTRACK, 42); }, IDCANCEL);
    EXPECT_EQ(dragged.shownAtEnd, 42u);
    EXPECT_EQ(dragged.result, 0);
    EXPECT_EQ(options.jpeg.quality, 0);
    // The dialog keeps its value for the next time.
    EXPECT_EQ(options.jpeg.dialogQuality, 42);
}

} // namespace
