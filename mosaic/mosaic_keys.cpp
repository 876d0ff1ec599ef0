/*
 * Turns a key press into the new current index by stepping one item, one row or one page and
 * holding the result between 0 and the last item.
 */
#include "mosaic/mosaic_keys.h"

#include <algorithm>

#include "platform/user/input.h"

std::optional<int> CurrentAfterKey(UINT key, int current, int count, int columns, int visibleRows)
{
    if (count <= 0)
        return std::nullopt;
    const int last = count - 1;
    const int page = columns * visibleRows;
    switch (key) {
    case VK_TAB:
    case VK_SPACE:
    case VK_RIGHT: return std::min(current + 1, last);
    case VK_LEFT: return std::max(current - 1, 0);
    // With 10 items in 4 columns, Down from 7 stops at 9.
    case VK_DOWN: return std::min(current + columns, last);
    case VK_UP: return std::max(current - columns, 0);
    case VK_NEXT: return std::min(current + page, last);
    case VK_PRIOR: return std::max(current - page, 0);
    case VK_HOME: return 0;
    case VK_END: return last;
    default: return std::nullopt;
    }
}
