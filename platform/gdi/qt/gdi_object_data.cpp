// The table of GDI objects behind the handles, and the objects every program shares: the
// display palette and the bitmap of a new memory device context.
#include "platform/gdi/qt/gdi_object_data.h"

#include <array>

#include "platform/gdi/gdi_live_objects.h"
#include "platform/kernel/handle_table.h"

namespace {

constexpr std::uint8_t kGdiHandleTag = 0x47;

// The table is built on the first call, so an object registered while another file's statics are
// being initialised already finds it ready.
HandleTable<std::shared_ptr<GdiObjectData>>& Table()
{
    static HandleTable<std::shared_ptr<GdiObjectData>> table(kGdiHandleTag);
    return table;
}

// The twenty static colours of the display palette.
constexpr std::array<PALETTEENTRY, 20> kSystemColors = {{
    {0, 0, 0, 0},       {128, 0, 0, 0},     {0, 128, 0, 0},     {128, 128, 0, 0},   {0, 0, 128, 0},
    {128, 0, 128, 0},   {0, 128, 128, 0},   {192, 192, 192, 0}, {192, 220, 192, 0}, {166, 202, 240, 0},
    {255, 251, 240, 0}, {160, 160, 164, 0}, {128, 128, 128, 0}, {255, 0, 0, 0},     {0, 255, 0, 0},
    {255, 255, 0, 0},   {0, 0, 255, 0},     {255, 0, 255, 0},   {0, 255, 255, 0},   {255, 255, 255, 0},
}};

} // namespace

HGDIOBJ GdiRegisterObject(std::shared_ptr<GdiObjectData> object)
{
    if (!object)
        return nullptr;
    // The reference is taken before the move empties the pointer; through it the object learns its
    // own handle, which HandleOf later returns.
    GdiObjectData& entered = *object;
    entered.handle = reinterpret_cast<HGDIOBJ>(Table().Insert(std::move(object)));
    return entered.handle;
}

// The result is a copy of the table's shared pointer, so the object stays alive for the caller
// even if the handle is unregistered meanwhile.
std::shared_ptr<GdiObjectData> GdiFind(HGDIOBJ handle)
{
    const auto* found = Table().Find(reinterpret_cast<std::uintptr_t>(handle));
    return found != nullptr ? *found : nullptr;
}

// The stock flag is not looked at here, so sparing stock objects is up to the caller.
bool GdiUnregister(HGDIOBJ handle) { return Table().Remove(reinterpret_cast<std::uintptr_t>(handle)) != nullptr; }

std::uint32_t ColorRefToPixel(COLORREF color, const PaletteData* palette)
{
    // A top byte of 1 marks a palette index in the low 16 bits; an index past the end takes the
    // first entry. Without a palette, 0x01000002 picks entry 2 of the default one, (0, 128, 0),
    // and gives 0xFF008000. Other top bytes are ignored and the value is read as plain RGB.
    if ((color >> 24) == 0x01) {
        const std::size_t index = color & 0xFFFF;
        const auto& entries = palette != nullptr ? palette->entries : DefaultPalette()->entries;
        const PALETTEENTRY e = index < entries.size() ? entries[index] : entries.front();
        return 0xFF000000u | (std::uint32_t{e.peRed} << 16) | (std::uint32_t{e.peGreen} << 8) | e.peBlue;
    }
    return 0xFF000000u | (std::uint32_t{GetRValue(color)} << 16) | (std::uint32_t{GetGValue(color)} << 8) |
           GetBValue(color);
}

std::shared_ptr<BitmapData> DefaultMemoryBitmap()
{
    // Only the handle is static: the bitmap is registered once, on the first call, and later calls
    // look up that same object.
    static const HBITMAP handle = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.fill(0xFF000000u);
        return GdiRegisterStock(std::make_shared<BitmapData>(std::move(image), 1));
    }();
    return GdiFindAs<BitmapData>(handle);
}

std::shared_ptr<PaletteData> DefaultPalette()
{
    static const HPALETTE handle = GdiRegisterStock(
        std::make_shared<PaletteData>(std::vector<PALETTEENTRY>(kSystemColors.begin(), kSystemColors.end())));
    return GdiFindAs<PaletteData>(handle);
}

int LiveGdiObjectCount()
{
    // Stock objects are left out, so the count does not shift when a default palette or bitmap is
    // first created.
    int count = 0;
    Table().ForEach(
        [&](std::uintptr_t, const std::shared_ptr<GdiObjectData>& object) { count += object->stock ? 0 : 1; });
    return count;
}
