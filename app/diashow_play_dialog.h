// The "Play Diashow" dialog: how many seconds each picture of the show is shown.
#pragma once
#include <cstdint>
#include <string_view>

#include "platform/kernel/win_types.h"

// The seconds typed into the dialog: the leading decimal digits of at most its first two
// characters, 0 when there are none.
std::int16_t SecondsFromText(std::string_view text);

// Dialog 121 with secondsPerPicture in its edit field. OK sets secondsPerPicture from the
// field and answers 1; Cancel leaves it and answers 0.
int PlayDiashowDialog(HWND owner, std::int16_t& secondsPerPicture);
