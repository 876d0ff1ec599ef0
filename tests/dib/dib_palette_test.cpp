/*
 * Turns small packed DIBs into GDI palettes and compares the entries read back with the colour
 * table that went in. The blocks come from the fixtures' Dib and Header, and OwnedPalette holds
 * the returned handle while Entries queries it. Inputs without a usable table must give no
 * palette.
 */
#include "dib/dib_palette.h"

#include <gtest/gtest.h>

#include "dib_fixtures.h"
#include "platform/gdi/gdi_owners.h"

using namespace dibtest;

namespace {

std::vector<PALETTEENTRY> Entries(HPALETTE palette)
{
    // With a null buffer GetPaletteEntries only returns the entry count, which sizes the vector
    // for the second call.
    std::vector<PALETTEENTRY> entries(GetPaletteEntries(palette, 0, 0, nullptr));
    GetPaletteEntries(palette, 0, UINT(entries.size()), entries.data());
    return entries;
}

} // namespace

TEST(CreateDibPalette, OneEntryPerColourTableEntry)
{
    struct Case {
        WORD bits;
        DWORD clrUsed;
        std::size_t entries;
    };
    constexpr Case kCases[] = {{8, 20, 20}, {1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 3, 3}};
    for (auto [bits, clrUsed, count] : kCases) {
        Bytes table;
        // At i = 255 the green and red bytes wrap to 0 and 1; the expected entry below wraps the
        // same way. The fourth byte, 0x7F, must come back as 0 in peFlags.
        for (std::size_t i = 0; i < count; ++i)
            Append(table, {std::uint8_t(i), std::uint8_t(i + 1), std::uint8_t(i + 2), 0x7F}); // blue, green, red
        OwnedPalette palette(CreateDibPalette(Dib(Header(1, 1, bits, clrUsed), table, Bytes(4, 0))));
        ASSERT_TRUE(palette) << bits << " bits";
        const auto entries = Entries(palette);
        ASSERT_EQ(entries.size(), count) << bits << " bits";
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_EQ(entries[i], (PALETTEENTRY{BYTE(i + 2), BYTE(i + 1), BYTE(i), 0})) << bits << " bits, entry " << i;
    }
}

TEST(CreateDibPalette, TrueColourWithoutTableGetsTheColourCube)
{
    OwnedPalette palette(CreateDibPalette(Dib(Header(1, 1, 24), {}, Bytes(4, 0))));
    ASSERT_TRUE(palette);
    const auto entries = Entries(palette);
    ASSERT_EQ(entries.size(), 256u);
    struct Case {
        std::size_t i;
        PALETTEENTRY entry;
    };
    // The index is red + 8 × green + 64 × blue, in steps of 32, 32 and 64: 201 = 1 + 8 + 3 × 64
    // gives (32, 32, 192).
    constexpr Case kCases[] = {{0, {0, 0, 0, 0}},       {1, {32, 0, 0, 0}},       {7, {224, 0, 0, 0}},
                               {8, {0, 32, 0, 0}},      {63, {224, 224, 0, 0}},   {64, {0, 0, 64, 0}},
                               {201, {32, 32, 192, 0}}, {255, {224, 224, 192, 0}}};
    for (const auto& [i, entry] : kCases)
        EXPECT_EQ(entries[i], entry) << "entry " << i;
}

TEST(CreateDibPalette, RefusesDibsWithoutAUsableTable)
{
    BITMAPINFOHEADER core = Header(1, 1, 8, 2);
    core.biSize = 12;
    NamedDib cases[] = {
        {"empty", GlobalBlock{}},
        {"header not 40 bytes", Dib(core, Bytes(8, 0), Bytes(4, 0))},
        {"table past the block", Dib(Header(1, 1, 8, 20), Bytes(40, 0), Bytes(4, 0))},
        {"16 bits without a table", Dib(Header(1, 1, 16), {}, Bytes(4, 0))},
        {"too short for a header", GlobalBlock::Allocate(30)},
    };
    for (auto& c : cases) {
        OwnedPalette palette(CreateDibPalette(c.dib));
        EXPECT_FALSE(palette) << c.what;
    }
}
