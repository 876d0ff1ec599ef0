// The options of one export for every format written with options: what the export dialogs
// chose, and what the writers record for the next dialog (the depth of the last picture
// written as PCX and as TIFF). The program keeps one between exports; an export hands it to
// the writers, and a worker thread of a batch writes with a copy of its own.
#pragma once
#include "codecs/gif_codec.h"
#include "codecs/pcx_codec.h"
#include "codecs/tiff_writer.h"

// The JPEG quality the export dialog shows and edits (it lives from one use of the dialog to
// the next), and the one the last dialog returned, which every JPEG written uses.
struct JpegExportSettings {
    int dialogQuality = 100;
    int quality = 0;
};

struct ExportOptions {
    GifExportSettings gif;
    PcxExportSettings pcx;
    TiffExportSettings tiff;
    JpegExportSettings jpeg;
};
