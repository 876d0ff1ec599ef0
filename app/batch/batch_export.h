// Batch export from the command line, without a display:
//   vellumi --export FORMAT [--into DIR] [--quality N] [format options] FILE...
// Each file is read by its format and written as DIR/<base name>.<format>; message boxes go
// to standard error as "caption: text". Exit status 0 when every file was written, 1 when
// any failed, 2 for a usage error.
#pragma once
#include <cstdio>

// True when the command line asks for the batch export (its first argument is --export).
bool IsBatchExportCommand(int argc, char** argv);
int RunBatchExport(int argc, char** argv);
// The tool's options, as its --help prints them.
void PrintExportUsage(std::FILE* out);
