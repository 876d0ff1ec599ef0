// The JPEG compressor's input readers (BMP, GIF, PPM, Targa by the first byte) on arbitrary
// bytes, compressing whatever they accept.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "picture/jpeg_compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    const std::string input = fuzz::WriteTempFile({data, size}, ".in");
    const std::string output = input + ".jpg";
    const char* argv[] = {"cjpeg", "-quality", "75", input.c_str(), output.c_str()};
    RunJpegCompressor(5, argv);
    return 0;
}
