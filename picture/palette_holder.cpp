/*
 * Deletes the owned palette object, if there is one.
 */
#include "picture/palette_holder.h"

#include "platform/gdi/gdi_objects.h"

PaletteHolder::~PaletteHolder()
{
    if (palette_)
        DeleteObject(palette_);
}
