#include "picture/palette_holder.h"

#include "platform/gdi_objects.h"

PaletteHolder::~PaletteHolder()
{
    if (palette_)
        DeleteObject(palette_);
}
