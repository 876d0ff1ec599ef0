// Dialog resources of the program, by id.
#pragma once
#include "platform/user/dialog_template.h"

inline constexpr int kAboutDialogId = 122;
inline constexpr int kNoticeDialogId = 134;
inline constexpr int kJpegExportDialogId = 128;

// Control ids of the JPEG export dialog: the quality bar and the number beside it.
inline constexpr int kJpegQualityBar = 101;
inline constexpr int kJpegQualityNumber = 102;

// Control ids of the notice dialog.
inline constexpr int kNoticeShowAlwaysBox = 1046;

// The template of a dialog resource; nullptr for an unknown id.
const DialogTemplate* DialogResource(int id);

// The templates, one per dialog.
extern const DialogTemplate kAboutDialog;
extern const DialogTemplate kNoticeDialog;
extern const DialogTemplate kJpegExportDialog;
