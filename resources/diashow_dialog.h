// Dialog 121 "Play Diashow": the seconds each picture of a slide show is shown.
#pragma once
#include "platform/user/dialogs/dialog_template.h"

inline constexpr int kPlayDiashowDialogId = 121;
inline constexpr int kPlaySecondsEdit = 1049;
inline constexpr int kPlayLoopBox = 1050; // hidden, never read

extern const DialogTemplate kPlayDiashowDialog;
