// Reading and writing JPEG files with libjpeg directly, to check and to make fixtures.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_jpeg {

struct JpegImage {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    std::vector<std::uint8_t> samples; // top row first
};

// nullopt when the file does not decode.
std::optional<JpegImage> ReadJpeg(const std::string& path);

// components 1 (grey), 3 (RGB) or 4 (CMYK, written as Adobe-style inverted CMYK).
void WriteJpeg(const std::string& path, const JpegImage& image, int quality);

// A scratch file name in the test's temporary directory.
std::string TempPath(const std::string& name);

} // namespace testing_jpeg
