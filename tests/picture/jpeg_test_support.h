// Reading and writing JPEG files with libjpeg directly, to check and to make fixtures.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <csetjmp>
#include <cstdio>

#include "picture/jpeg_library.h"
#include "tests/support/scratch_dir.h"

namespace testing_jpeg {

struct JpegImage {
    int width = 0;
    int height = 0;
    int components = 0;
    bool progressive = false;
    std::vector<std::uint8_t> samples; // top row first
    bool arithmetic = false;           // written with arithmetic coding in place of Huffman tables
};

// ReadJpeg: nullopt when the file does not decode. WriteJpeg: components 1 (grey), 3 (RGB)
// or 4 (CMYK, written with an Adobe marker as inverted inks). TempPath: a scratch file name
// in the test's temporary directory.

namespace detail {

// pub has to stay the first member: libjpeg keeps only a pointer to it, and Jump casts that
// pointer back to reach the jump buffer.
struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

inline void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }

// The caller owns the file and closes it on success and on failure. The samples live in the
// caller's image, so the jump out of libjpeg skips no destructor in this function.
inline bool Decode(std::FILE* file, JpegImage& image)
{
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    // This must come before the first library call that can fail. cinfo starts zeroed, so
    // destroying it is valid even when creating it was what failed.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_stdio_src(&cinfo, file);
    // The 1 makes a file that holds only tables, without an image, an error.
    jpeg_read_header(&cinfo, 1);
    image.progressive = cinfo.progressive_mode != 0;
    jpeg_start_decompress(&cinfo);
    // The output size and component count are final only after jpeg_start_decompress, so the
    // buffer can't be sized earlier.
    image.width = static_cast<int>(cinfo.output_width);
    image.height = static_cast<int>(cinfo.output_height);
    image.components = cinfo.output_components;
    image.samples.resize(static_cast<std::size_t>(image.width) * image.height * image.components);
    // jpeg_read_scanlines advances output_scanline, which both ends the loop and places the next
    // row.
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image.samples.data() + cinfo.output_scanline * static_cast<std::size_t>(image.width) *
                                                  static_cast<std::size_t>(image.components);
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace detail

inline std::optional<JpegImage> ReadJpeg(const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return std::nullopt;
    JpegImage image;
    const bool ok = detail::Decode(file, image);
    std::fclose(file);
    if (!ok)
        return std::nullopt;
    return image;
}

inline void WriteJpeg(const std::string& path, const JpegImage& image, int quality)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return;
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(image.width);
    cinfo.image_height = static_cast<JDIMENSION>(image.height);
    cinfo.input_components = image.components;
    cinfo.in_color_space = image.components == 1 ? JCS_GRAYSCALE : image.components == 4 ? JCS_CMYK : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, 1);
    if (image.components == 4)
        cinfo.write_Adobe_marker = 1;
    if (image.progressive)
        jpeg_simple_progression(&cinfo);
    cinfo.arith_code = image.arithmetic ? 1 : 0;
    jpeg_start_compress(&cinfo, 1);
    while (cinfo.next_scanline < cinfo.image_height) {
        JSAMPROW row = const_cast<std::uint8_t*>(image.samples.data()) + cinfo.next_scanline *
                                                                             static_cast<std::size_t>(image.width) *
                                                                             static_cast<std::size_t>(image.components);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

// The directory lives as long as the test process and is removed with everything in it at
// exit, so that thousands of test processes leave nothing behind in /tmp.
inline std::string TempPath(const std::string& name)
{
    static const ScratchDir dir;
    return dir / name;
}

} // namespace testing_jpeg
