// The option dialogs of the image codecs: GIF, PCX and TIFF export and the Photo CD size.
#pragma once
#include "platform/user/dialogs/dialog_template.h"

// Dialog ids share one number space with those in dialogs.h, because DialogResource searches all
// of them together; a duplicate would hide the later table entry.
inline constexpr int kGifExportDialogId = 100;
inline constexpr int kPcxExportDialogId = 1537;
inline constexpr int kTiffExportDialogId = 1538;
inline constexpr int kPhotoCdSizeDialogId = 131;

// GIF-export.
inline constexpr int kGifGlobalTableBox = 112;
inline constexpr int kGifInterlacedBox = 116;
inline constexpr int kGifGrayscaleBox = 118;
inline constexpr int kGif87aRadio = 103;
// The version ids are not consecutive, so a choice cannot be computed as an offset from the first.
inline constexpr int kGif89aRadio = 107;

// PCX-export.
inline constexpr int kPcxDepthText = 104;
inline constexpr int kPcxRleRadio = 108;
inline constexpr int kPcxRawRadio = 113;

// TIFF-export.
inline constexpr int kTiffDepthText = 104;
// Control ids need to be unique just within their dialog: 104 is the depth text of both PCX and
// TIFF.
inline constexpr int kTiffClassText = 122;
inline constexpr int kTiffNoneRadio = 109;
inline constexpr int kTiffCcittRadio = 114;
inline constexpr int kTiffPackBitsRadio = 117;
inline constexpr int kTiffLzwRadio = 119;
inline constexpr int kTiffStripSizeEdit = 121;

// Kodak CD Size.
inline constexpr int kPhotoCdBase16Radio = 97;
// These ids fall as the picture grows, so an ascending range starts at kPhotoCdBaseRadio, 95.
inline constexpr int kPhotoCdBase4Radio = 96;
inline constexpr int kPhotoCdBaseRadio = 95;

extern const DialogTemplate kGifExportDialog;
extern const DialogTemplate kPcxExportDialog;
extern const DialogTemplate kTiffExportDialog;
extern const DialogTemplate kPhotoCdSizeDialog;
