/*
 * Makes a GDI logical palette from the colour table of a packed DIB, whatever its depth, or from a
 * fixed colour cube when a 24-bit DIB has no table.
 */
#include "dib/dib_palette.h"

#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/gdi/gdi_objects.h"

namespace {

constexpr WORD kPaletteVersion = 0x300;
constexpr WORD kColorCubeSize = 256;

} // namespace

HPALETTE CreateDibPalette(const GlobalBlock& dib)
{
    const auto header = LoadInfoHeader(dib.bytes());
    if (!header || header->biSize != kBitmapInfoHeaderSize)
        return nullptr;
    const DWORD colors = DibColorCount(*header);
    LOGPALETTE palette;
    palette.palVersion = kPaletteVersion;
    if (colors > 0) {
        // Checked before the loop because LoadDibColor leaves bounds to its caller, and the entry
        // count has to fit the 16-bit palNumEntries.
        if (colors > 0xFFFF || kBitmapInfoHeaderSize + 4 * std::size_t{colors} > dib.size())
            return nullptr;
        palette.palNumEntries = static_cast<WORD>(colors);
        palette.palPalEntry.resize(colors);
        for (std::size_t i = 0; i < colors; ++i) {
            const RGBQUAD c = LoadDibColor(dib.bytes(), i);
            palette.palPalEntry[i] = PALETTEENTRY{c.rgbRed, c.rgbGreen, c.rgbBlue, 0};
        }
    } else if (header->biBitCount == 24) {
        // 8 levels of red and green, 4 of blue.
        palette.palNumEntries = kColorCubeSize;
        palette.palPalEntry.resize(kColorCubeSize);
        // Red changes fastest: entry 77 gets red 32 × 5 = 160, green 32 × 1 = 32 and blue 64 × 1 =
        // 64. The brightest entry is 224, 224, 192.
        for (int i = 0; i < kColorCubeSize; ++i)
            palette.palPalEntry[std::size_t(i)] = PALETTEENTRY{BYTE(32 * (i % 8)), BYTE(32 * ((i / 8) % 8)),
                                                               BYTE(64 * (i / 64)), 0};
    } else {
        return nullptr;
    }
    return CreatePalette(palette);
}
