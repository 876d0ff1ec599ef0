// The JPEG compression front end, called like the library's cjpeg program:
//   cjpeg [-quality N] [-grayscale] [-optimize] [-progressive] [-baseline] [-smooth N]
//         [-outfile name] inputfile [outputfile]
// The input format follows the input's first byte: 'B' BMP, 'G' GIF, 'P' PPM/PGM, otherwise
// Targa. Library errors and warnings, and the readers' refusals, are shown in "Jpeg-Message"
// boxes. The output is written only after a completed compression, so a failed run leaves
// no file behind.
#pragma once

struct CompressorImage;

// 1 after a completed compression, 0 after a failure.
int RunJpegCompressor(int argc, const char* const* argv);
// The same with the input already read (from a file by the readers, or from a picture in
// memory): the vector holds the switches and the output name only.
int RunJpegCompressorOn(CompressorImage& image, int argc, const char* const* argv);
