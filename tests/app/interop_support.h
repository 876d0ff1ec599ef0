// Comparing what Vellumi shows with what other programs decode: a loaded picture's pixels,
// the columns and rows a thumbnail keeps, and pictures equal within a tolerance.
#pragma once
#include <gtest/gtest.h>

#include "picture/bitmap_file.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/external_picture.h"

namespace interop {

using external_picture::RgbPicture;

// The picture's own pixels, through its colour table below 24 bits.
inline RgbPicture PixelsOf(const BitmapFile& p)
{
    RgbPicture out;
    out.width = testing_picture::DibWidth(p);
    out.height = testing_picture::DibHeight(p);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const std::uint32_t v = testing_picture::GetPixel(p, x, y);
            out.rgb.push_back(p.bitCount == 24 ? v : testing_picture::TableColour(p, static_cast<int>(v)));
        }
    return out;
}

// Equal size, and no colour channel further apart than tolerance.
inline ::testing::AssertionResult Near(const RgbPicture& a, const RgbPicture& b, int tolerance)
{
    if (a.width != b.width || a.height != b.height)
        return ::testing::AssertionFailure() << a.width << "x" << a.height << " against " << b.width << "x" << b.height;
    for (std::size_t i = 0; i < a.rgb.size(); ++i)
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a.rgb[i] >> shift) & 255) - static_cast<int>((b.rgb[i] >> shift) & 255);
            if (d > tolerance || d < -tolerance)
                return ::testing::AssertionFailure() << "pixel " << i % a.width << "," << i / a.width << ": "
                                                     << std::hex << a.rgb[i] << " against " << b.rgb[i];
        }
    return ::testing::AssertionSuccess();
}

// The columns and rows the thumbnail keeps of a full picture (rows counted from the bottom).
inline RgbPicture Shrunk(const RgbPicture& full, int width, int height)
{
    const auto columns = SelectSourceIndices(full.width, width);
    const auto rows = SelectSourceIndices(full.height, height);
    RgbPicture out;
    out.width = width;
    out.height = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out.rgb.push_back(full.at(columns[x], full.height - 1 - rows[height - 1 - y]));
    return out;
}

} // namespace interop
