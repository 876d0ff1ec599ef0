/*
 * Resets a picture to no window, zero size, and valid.
 */
#include "picture/picture.h"

void Picture::InitMembers()
{
    hwnd = nullptr;
    hInstance = nullptr;
    drawnRect = {};
    origin = {};
    width = 0;
    height = 0;
    valid = 1;
}
