// An owned logical palette and its number of entries; the palette object is deleted with
// its holder.
#pragma once
#include "platform/gdi/gdi_types.h"

class PaletteHolder {
public:
    PaletteHolder(HPALETTE palette, WORD entries) : palette_(palette), entries_(entries) {}
    ~PaletteHolder();
    PaletteHolder(const PaletteHolder&) = delete;
    PaletteHolder& operator=(const PaletteHolder&) = delete;

    HPALETTE Handle() const { return palette_; }
    WORD Entries() const { return entries_; }

private:
    HPALETTE palette_;
    WORD entries_;
};
