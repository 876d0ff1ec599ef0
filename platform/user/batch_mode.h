// Batch mode, for the command-line tools: no window is shown on the screen, and message boxes
// and dialogs that nobody answers take their default answer.
#pragma once

void SetBatchMode(bool on);
bool IsBatchMode();
