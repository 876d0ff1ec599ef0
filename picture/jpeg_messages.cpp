/*
 * Holds the front end's message texts in the order of CompressorMessageCode and hands the table
 * out for the library's error manager to look codes up in.
 */
#include "picture/jpeg_messages.h"

namespace {

// Position is the only link between code and text: JERR_GIF_CODESIZE is 1010, so its text is entry
// 10. The null entries at both ends stand for the FIRST and LAST codes.
constexpr const char* kTable[] = {
    nullptr,
    "Unsupported BMP colormap format",
    "Only 8- and 24-bit BMP files are supported",
    "Invalid BMP file: bad header length",
    "Invalid BMP file: biPlanes not equal to 1",
    "BMP output must be grayscale or RGB",
    "Sorry, compressed BMPs not yet supported",
    "Empty BMP image",
    "Not a BMP file - does not start with BM",
    "GIF output got confused",
    "Bogus GIF codesize %d",
    "GIF output must be grayscale or RGB",
    "Too few images in GIF file",
    "Not a GIF file",
    "Corrupt data in GIF file",
    "Bogus char 0x%02x in GIF file, ignoring",
    "Premature end of GIF image",
    "Ran out of GIF bits",
    "PPM output must be grayscale or RGB",
    "Nonnumeric data in PPM file",
    "Not a PPM/PGM file",
    "Numeric value out of range in PPM file",
    "Unsupported Targa colormap format",
    "Invalid or unsupported Targa file",
    "Targa output must be grayscale or RGB",
    "Color map file is invalid or of unsupported format",
    "Output file format cannot handle %d colormap entries",
    "Unrecognized input file format",
    "Unsupported output file format",
    nullptr,
};
// Both sides are 30 now (1029 - 1000 + 1). This catches a text added without its code, but not two
// texts in swapped order.
static_assert(sizeof(kTable) / sizeof(kTable[0]) == JMSG_LASTADDONCODE - JMSG_FIRSTADDONCODE + 1);

} // namespace

const char* const* CompressorMessageTable() { return kTable; }
