// Picture files written into a scratch directory.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "platform/kernel/file_io.h"
#include "tests/support/scratch_dir.h"
#include "tests/picture/bmp_builder.h"

namespace testing_mosaic {

// A 24-bit BMP of width x height: a colour ramp, so that shrinking shows which pixels it kept.
inline std::string WriteBmp(const std::string& path, int width, int height)
{
    testing_bmp::BmpRecipe filePattern;
    filePattern.width = width;
    filePattern.height = height;
    filePattern.pixel = [](int x, int y) {
        return static_cast<std::uint32_t>(((x * 7) & 255) | (((y * 5) & 255) << 8) | 0x400000);
    };
    const auto bytes = testing_bmp::MakeBmp(filePattern);
    WriteWholeFile(path, bytes);
    return path;
}

inline std::uintmax_t FileSize(const std::string& path)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    return ec ? 0 : size;
}

} // namespace testing_mosaic
