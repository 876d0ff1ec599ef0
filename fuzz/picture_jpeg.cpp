// The JPEG decoding of CJpegGroup2Bmp on arbitrary bytes.
#include <csetjmp>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "picture/jpeg_library.h"
#include "picture/jpeg_picture.h"

namespace {

// pub must stay the first member: libjpeg keeps only a pointer to it, and Jump casts that pointer
// back to the whole struct.
struct Errors {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
};

// error_exit must not return to libjpeg, and the library's own handler would end the process.
void Jump(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<Errors*>(cinfo->err)->jump, 1); }

// The picture size the header declares; 0 when there is none. Large pictures only cost time.
std::uint64_t DeclaredPixels(const std::uint8_t* data, std::size_t size)
{
    // Zeroed before setjmp, so that the error branch can destroy it even if creation failed.
    jpeg_decompress_struct cinfo{};
    Errors errors{};
    cinfo.err = jpeg_std_error(&errors.pub);
    errors.pub.error_exit = Jump;
    errors.pub.output_message = [](j_common_ptr) {};
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return 0;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    jpeg_read_header(&cinfo, TRUE);
    const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return pixels;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::EnsurePlatform();
    // At most 4194304 pixels, such as 2048 × 2048. An unreadable header counts as 0 and still goes
    // to the decoder.
    if (DeclaredPixels(data, size) > (1u << 22))
        return 0;
    const std::string path = fuzz::WriteTempFile({data, size}, ".jpg");
    CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
    return 0;
}
