// Building the thumbnail cache from the command line, without a display:
//   vellumi --thumbnails DIR [--box WxH] [--scale R] [--start-dir DIR]
// Every picture that the directory search "*.*" finds in DIR gets its thumbnail as the
// mosaic's loader makes it, in the cache of the start directory. Exit status 0, or 2 for a
// usage error.
#pragma once
#include <cstdio>

bool IsBatchThumbnailsCommand(int argc, char** argv);
int RunBatchThumbnails(int argc, char** argv);
// The tool's options, as its --help prints them.
void PrintThumbnailsUsage(std::FILE* out);
