// Text output on arbitrary bytes and formats: DrawText (measured and drawn), TabbedTextOut and
// the extents. Never a crash or a hang, whatever the bytes (invalid UTF-8 included).
//
// Input: a 16-bit little-endian DrawText format, then the text.
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_support.h"
#include "platform/kernel/endian.h"
#include "platform/gdi/gdi_bitmap.h"
#include "platform/gdi/gdi_dc.h"
#include "platform/gdi/gdi_owners.h"
#include "platform/gdi/gdi_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    if (size < 2)
        return 0;
    const UINT format = LoadU16LE(data);
    const char* text = reinterpret_cast<const char*>(data + 2);
    const int count = static_cast<int>(size - 2);

    OwnedDc screen(CreateIC("DISPLAY", nullptr, nullptr, nullptr));
    OwnedDc dc(CreateCompatibleDC(screen));
    OwnedBitmap canvas(CreateCompatibleBitmap(screen, 64, 32));
    SelectedObject selectedCanvas(dc, canvas);
    SelectedObject font(dc, GetStockObject((format & 1) != 0 ? SYSTEM_FIXED_FONT : ANSI_VAR_FONT));

    RECT measured{2, 2, 40, 30};
    const int height = DrawText(dc, text, count, &measured, format | DT_CALCRECT);
    if (height < 0 || ((format & DT_TABSTOP) == 0 && measured.bottom - measured.top != height))
        std::abort();
    RECT box{2, 2, 40, 30};
    DrawText(dc, text, count, &box, format & ~DT_CALCRECT);
    const int tabs[2] = {static_cast<int>(format >> 8), static_cast<int>(format & 0xFF)};
    TabbedTextOut(dc, 0, 10, text, count, 2, tabs, 0);
    TextOut(dc, 5, 5, text, count);
    (void)GetTextExtent(dc, text, count);
    return 0;
}
