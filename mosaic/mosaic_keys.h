// The keyboard table of a mosaic: where a key moves the current item. The grid window
// sends every key to its notify window (UM_KEY); the main window moves the current item of
// the active mosaic with this table.
#pragma once
#include <optional>

#include "platform/kernel/win_types.h"

// The new current index, or nullopt when the key does not move it (Enter, Escape and keys
// outside the table) or the mosaic has no items.
std::optional<int> CurrentAfterKey(UINT key, int current, int count, int columns, int visibleRows);
