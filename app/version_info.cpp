/*
 * Joins the version text one line at a time: libraries with a version call are asked at run time,
 * while the program's own version and libjpeg-turbo's are fixed by macros when this is compiled.
 */
#include "app/version_info.h"

#include <cstdint>
#include <cstdio>
#include <jconfig.h>
#include <jxl/decode.h>
#include <libheif/heif.h>
#include <libraw/libraw.h>
#include <png.h>
#include <webp/decode.h>

#include "platform/shell/application.h"

namespace {

// Two steps are needed: the outer macro expands its argument before # makes it a string. With #
// alone the text would read LIBJPEG_TURBO_VERSION, not its value.
#define VELLUMI_TEXT_OF(x) #x
#define VELLUMI_TEXT(x) VELLUMI_TEXT_OF(x)

// libwebp packs its version as 0xMMmmpp.
std::string WebpVersion()
{
    const int v = WebPGetDecoderVersion();
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d.%d", (v >> 16) & 0xff, (v >> 8) & 0xff, v & 0xff);
    return text;
}

// libjxl packs its version as MAJOR * 1000000 + MINOR * 1000 + PATCH.
std::string JxlVersion()
{
    const std::uint32_t v = JxlDecoderVersion();
    // 11001 gives "0.11.1".
    return std::to_string(v / 1000000) + "." + std::to_string(v / 1000 % 1000) + "." + std::to_string(v % 1000);
}

} // namespace

std::string VersionText()
{
    std::string text = "Vellumi " VELLUMI_VERSION "\n";
    text += WindowToolkitVersion() + "\n";
    text += "libjpeg-turbo " VELLUMI_TEXT(LIBJPEG_TURBO_VERSION) "\n";
    text += std::string("libpng ") + png_get_libpng_ver(nullptr) + "\n";
    text += "libwebp " + WebpVersion() + "\n";
    text += std::string("libheif ") + heif_get_version() + "\n";
    text += "libjxl " + JxlVersion() + "\n";
    text += std::string("LibRaw ") + libraw_version() + "\n";
    return text;
}
