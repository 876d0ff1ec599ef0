// The messages of the JPEG compression front end, added to the library's message table
// (codes from 1000 on) so that they reach the user through the library's error manager.
#pragma once

enum CompressorMessageCode {
    JMSG_FIRSTADDONCODE = 1000,
    JERR_BMP_BADCMAP,
    JERR_BMP_BADDEPTH,
    JERR_BMP_BADHEADER,
    JERR_BMP_BADPLANES,
    JERR_BMP_COLORSPACE,
    JERR_BMP_COMPRESSED,
    JERR_BMP_EMPTY,
    JERR_BMP_NOT,
    JERR_GIF_BUG,
    JERR_GIF_CODESIZE,
    JERR_GIF_COLORSPACE,
    JERR_GIF_IMAGENOTFOUND,
    JERR_GIF_NOT,
    JWRN_GIF_BADDATA,
    JWRN_GIF_CHAR,
    JWRN_GIF_ENDCODE,
    JWRN_GIF_NOMOREDATA,
    JERR_PPM_COLORSPACE,
    JERR_PPM_NONNUMERIC,
    JERR_PPM_NOT,
    JERR_PPM_OUTOFRANGE,
    JERR_TGA_BADCMAP,
    JERR_TGA_BADPARMS,
    JERR_TGA_COLORSPACE,
    JERR_BAD_CMAP_FILE,
    JERR_TOO_MANY_COLORS,
    JERR_UNKNOWN_FORMAT,
    JERR_UNSUPPORTED_FORMAT,
    JMSG_LASTADDONCODE
};

// The texts, indexed by code − JMSG_FIRSTADDONCODE, as the library's addon_message_table.
const char* const* CompressorMessageTable();
