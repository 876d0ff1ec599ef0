// A contact sheet of a directory from the command line, without a display:
//   vellumi --contact-sheet DIR OUT.bmp [--columns N] [--box WxH] [--start-dir DIR]
// The pictures of DIR, sorted by name, painted as the main mosaic paints them (file names
// below), written as a 24-bit BMP file. The thumbnails come from the TEMP cache of the
// start directory and are made there when missing. Exit status 0, 1 when DIR holds no
// picture or the sheet cannot be written, 2 for a usage error.
#pragma once
#include <cstdio>

bool IsBatchContactSheetCommand(int argc, char** argv);
int RunBatchContactSheet(int argc, char** argv);
// The tool's options, as its --help prints them.
void PrintContactSheetUsage(std::FILE* out);
