/*
 * Drives the GIF, PCX and TIFF export dialogs with scripted clicks and checks what they show on
 * opening and which settings they return. Each test sets up a ScopedDialogScript before it calls
 * the dialog function. The script's lambda gets the dialog window, copies the opening state into
 * locals captured by reference, then clicks and finally ends the dialog with IDOK or IDCANCEL. The
 * locals are checked once the dialog function has returned, together with its result and settings.
 */
#include <gtest/gtest.h>

#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"
#include "platform/user/dialogs/dialog.h"
#include "platform/user/dialogs/dialog_script.h"
#include "resources/codec_dialogs.h"

namespace {

// Compares with BST_CHECKED, so an indeterminate box counts as not checked.
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

} // namespace

TEST(GifExportDialog, OpensWithTheDefaultsWhateverWasChosenBefore)
{
    // Two of the five entries are stored negated, so the defaults hold exactly when all five are
    // true.
    bool opened[5] = {};
    HWND focus = nullptr;
    HWND ok = nullptr;
    ScopedDialogScript script([&](HWND dialog) {
        opened[0] = Checked(dialog, kGif87aRadio);
        opened[1] = !Checked(dialog, kGif89aRadio);
        opened[2] = Checked(dialog, kGifGlobalTableBox);
        opened[3] = !Checked(dialog, kGifInterlacedBox);
        opened[4] = Checked(dialog, kGifGrayscaleBox);
        focus = GetFocus();
        ok = GetDlgItem(dialog, IDOK);
        ClickDlgItem(dialog, IDOK);
    });
    // The script must already exist here: its lambda clicks IDOK, and only then are the locals
    // filled.
    const auto choice = GifExportDialog();
    EXPECT_EQ(choice.result, 1);
    for (bool b : opened)
        EXPECT_TRUE(b);
    EXPECT_EQ(focus, ok);
    EXPECT_EQ(choice.settings.version, 87);
    EXPECT_EQ(choice.settings.globalColourTable, 1);
    EXPECT_EQ(choice.settings.interlaced, 0);
    EXPECT_EQ(choice.settings.grayscale, 1);
}

// Toggling is relative to the defaults {87, 1, 0, 1}. In the second case the interlace box is
// clicked twice and ends at 0 again, and the later radio button wins, giving 87. The cancelled
// case still returns version 89, so a caller has to look at result before using the settings.
TEST(GifExportDialog, ClicksToggleTheOptionsAndCancelGivesZero)
{
    struct Case {
        std::vector<int> clicks;
        int end;
        GifExportSettings want;
        int result;
    };
    const Case cases[] = {
        {{kGif89aRadio, kGifInterlacedBox, kGifGlobalTableBox, kGifGrayscaleBox}, IDOK, {89, 0, 1, 0}, 1},
        {{kGifInterlacedBox, kGifInterlacedBox, kGif89aRadio, kGif87aRadio}, IDOK, {87, 1, 0, 1}, 1},
        {{kGif89aRadio}, IDCANCEL, {89, 1, 0, 1}, 0},
    };
    for (const auto& c : cases) {
        ScopedDialogScript script([&](HWND dialog) {
            for (int id : c.clicks)
                ClickDlgItem(dialog, id);
            ClickDlgItem(dialog, c.end);
        });
        const auto choice = GifExportDialog();
        EXPECT_EQ(choice.result, c.result);
        EXPECT_EQ(choice.settings.version, c.want.version);
        EXPECT_EQ(choice.settings.globalColourTable, c.want.globalColourTable);
        EXPECT_EQ(choice.settings.interlaced, c.want.interlaced);
        EXPECT_EQ(choice.settings.grayscale, c.want.grayscale);
    }
}

// The raw choice of one round must not show in the next: each opening has RLE checked, although
// the first case ended with raw and OK. As in the GIF dialog, Cancel gives result 0 but leaves the
// clicked value, rle 0, in the settings.
TEST(PcxExportDialog, AlwaysOpensWithRleAndShowsTheLastDepth)
{
    const int lastDepth = 24; // the caller's, from the last PCX written
    struct Case {
        int click; // 0: none
        int end;
        int rle;
        int result;
    };
    for (const auto& c : {Case{kPcxRawRadio, IDOK, 0, 1}, Case{0, IDOK, 1, 1}, Case{kPcxRawRadio, IDCANCEL, 0, 0}}) {
        bool rleChecked = false;
        std::string depth;
        ScopedDialogScript script([&](HWND dialog) {
            rleChecked = Checked(dialog, kPcxRleRadio) && !Checked(dialog, kPcxRawRadio);
            depth = GetDlgItemText(dialog, kPcxDepthText);
            if (c.click)
                ClickDlgItem(dialog, c.click);
            ClickDlgItem(dialog, c.end);
        });
        const auto choice = PcxExportDialog(lastDepth);
        EXPECT_EQ(choice.result, c.result);
        EXPECT_TRUE(rleChecked);
        EXPECT_EQ(depth, "24");
        EXPECT_EQ(choice.settings.rle, c.rle);
        EXPECT_EQ(choice.settings.version, 5);
    }
}

// Cancel differs here from the other two dialogs: after LZW and "64" at depth 24, the settings
// still hold 32773 and 10. With OK, text that is no number, "abc", also leaves the strip size at
// 10.
TEST(TiffExportDialog, WorksOnACopyThatOkCopiesBack)
{
    struct Case {
        int depth;
        const char* tiffClass;
        bool ccittEnabled;
        int click;
        std::string stripText;
        int end;
        int compression;
        int stripSize;
        int result;
    };
    // The depth picks the class letter and whether CCITT can be chosen: 1 gives B, 4 and 8 give P,
    // and 24 gives R with CCITT disabled. Depths 0 and 16 also give R, but with CCITT enabled.
    const Case cases[] = {
        {1, "B", true, kTiffCcittRadio, "32", IDOK, 2, 32, 1},
        {8, "P", false, kTiffLzwRadio, "abc", IDOK, 5, 10, 1},
        {4, "P", false, kTiffNoneRadio, "7", IDOK, 1, 7, 1},
        {24, "R", false, kTiffLzwRadio, "64", IDCANCEL, 32773, 10, 0},
        {0, "R", true, 0, "10", IDOK, 32773, 10, 1},
        {16, "R", true, kTiffPackBitsRadio, "5", IDOK, 32773, 5, 1},
    };
    for (const auto& c : cases) {
        std::string depth, tiffClass, strip;
        bool packBits = false, ccitt = false;
        ScopedDialogScript script([&](HWND dialog) {
            // The opening state has to be read before the click and the typing below, which change
            // the radio buttons and the strip size.
            depth = GetDlgItemText(dialog, kTiffDepthText);
            tiffClass = GetDlgItemText(dialog, kTiffClassText);
            strip = GetDlgItemText(dialog, kTiffStripSizeEdit);
            packBits = Checked(dialog, kTiffPackBitsRadio);
            ccitt = IsWindowEnabled(GetDlgItem(dialog, kTiffCcittRadio)) != FALSE;
            if (c.click)
                ClickDlgItem(dialog, c.click);
            TypeDlgItemText(dialog, kTiffStripSizeEdit, c.stripText);
            ClickDlgItem(dialog, c.end);
        });
        const auto choice = TiffExportDialog(c.depth);
        EXPECT_EQ(choice.result, c.result) << c.depth;
        EXPECT_EQ(depth, std::to_string(c.depth));
        EXPECT_EQ(tiffClass, c.tiffClass) << c.depth;
        EXPECT_EQ(strip, "10");
        EXPECT_TRUE(packBits);
        EXPECT_EQ(ccitt, c.ccittEnabled) << c.depth;
        EXPECT_EQ(choice.settings.compression, c.compression) << c.depth;
        EXPECT_EQ(choice.settings.stripSize, c.stripSize) << c.depth;
        EXPECT_EQ(choice.settings.depth, c.depth);
    }
}
