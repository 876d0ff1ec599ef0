// Dialog resources of the program, by id.
#pragma once
#include "platform/user/dialogs/dialog_template.h"

inline constexpr int kAboutDialogId = 122;
inline constexpr int kNoticeDialogId = 134;
inline constexpr int kJpegExportDialogId = 128;
inline constexpr int kSizeDialogId = 106;
inline constexpr int kPathDialogId = 1536;

// Control ids of the JPEG export dialog: the quality bar and the number beside it.
inline constexpr int kJpegQualityBar = 101;
inline constexpr int kJpegQualityNumber = 102;

// Control ids of the notice dialog.
inline constexpr int kNoticeShowAlwaysBox = 1046;

// Control ids of the size dialog.
inline constexpr int kSizeWidthField = 1028;
inline constexpr int kSizeHeightField = 1031;
inline constexpr int kSizeRefreshBox = 1048;

// Control ids of the Choose Path dialog beyond the file dialog's own.
inline constexpr int kPathProgressBar = 1045;
inline constexpr int kPathPauseButton = 1044;
inline constexpr int kPathExportButton = 1047;
inline constexpr int kPathTypeEdit = 1004; // hidden
inline constexpr int kPathSecondOk = 3;    // hidden

// The template of a dialog resource; nullptr for an unknown id.
const DialogTemplate* DialogResource(int id);

// The templates, one per dialog.
extern const DialogTemplate kAboutDialog;
extern const DialogTemplate kNoticeDialog;
extern const DialogTemplate kJpegExportDialog;
extern const DialogTemplate kSizeDialog;
extern const DialogTemplate kPathDialog;
