// GIF files built in the tests: blocks appended one by one, image data packed from codes with
// the decoders' width rule.
#pragma once
#include <string>
#include <vector>

#include "tests/codecs/codec_test_support.h"

namespace codec_test {

class GifBuilder {
public:
    explicit GifBuilder(const std::string& version = "87a");
    GifBuilder& Screen(int width, int height, std::uint8_t packed);
    GifBuilder& Table(const std::vector<COLORREF>& colours);
    GifBuilder& Image(int left, int top, int width, int height, std::uint8_t packed);
    // Minimum code size, the codes packed into sub-blocks of blockSize bytes, and the terminator.
    GifBuilder& Data(unsigned minCodeSize, const std::vector<int>& codes, std::size_t blockSize = 255);
    // The pixels as single-byte codes after a clear code, then the end code.
    GifBuilder& Pixels(unsigned minCodeSize, const std::vector<std::uint8_t>& pixels);
    GifBuilder& Extension(std::uint8_t label, const std::string& text);
    GifBuilder& Byte(std::uint8_t b);
    GifBuilder& Trailer() { return Byte(0x3B); }
    const Bytes& bytes() const { return bytes_; }

private:
    void U16(int v);
    Bytes bytes_;
};

// The codes as the GIF decoder sees them: each with the width it was read at.
struct GifCode {
    int code;
    unsigned width;
};
// Reads the codes of the first image's data (the file must hold one image and a global or
// local table as our writer makes them). Stops after the end code.
std::vector<GifCode> GifCodes(const Bytes& file);

} // namespace codec_test
