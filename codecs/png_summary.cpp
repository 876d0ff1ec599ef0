// SummarizePng: the chunks of a PNG file walked by their lengths, each checked against the
// bytes there are, without inflating anything.
#include "codecs/png_codec.h"

#include <cstring>

namespace {

constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// PNG stores its integers high byte first; each byte is widened before the shift, so a top byte of
// 0x80 or more never lands in a signed int's sign bit.
std::uint32_t BigEndian32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | std::uint32_t{p[3]};
}

} // namespace

// Only IHDR, tEXt and IEND are interpreted; other chunks are stepped over and no CRC is compared.
std::optional<PngSummary> SummarizePng(std::span<const std::uint8_t> bytes)
{
    if (bytes.size() < sizeof kSignature || std::memcmp(bytes.data(), kSignature, sizeof kSignature) != 0)
        return std::nullopt;
    PngSummary summary;
    bool header = false;
    std::size_t at = sizeof kSignature;
    while (at < bytes.size()) {
        // Length, type, data, CRC: 12 bytes besides the data.
        if (bytes.size() - at < 12)
            return std::nullopt;
        const std::uint32_t length = BigEndian32(bytes.data() + at);
        // The check above keeps this subtraction from wrapping: with 20 bytes left, a length of up
        // to 8 passes.
        if (length > bytes.size() - at - 12)
            return std::nullopt;
        const std::string_view type(reinterpret_cast<const char*>(bytes.data() + at + 4), 4);
        const std::uint8_t* data = bytes.data() + at + 8;
        if (!header) {
            if (type != "IHDR" || length < 13)
                return std::nullopt;
            summary.width = BigEndian32(data);
            summary.height = BigEndian32(data + 4);
            header = true;
        } else if (type == "tEXt") {
            const auto* end = data + length;
            const auto* zero = static_cast<const std::uint8_t*>(std::memchr(data, 0, length));
            // A text without a separator, or with an empty key, is skipped without failing the
            // file. For "Title", a zero and "Cat", length 9, the key takes 5 bytes and the value
            // 3.
            if (zero != nullptr && zero != data)
                summary.texts.emplace(std::string(reinterpret_cast<const char*>(data), zero - data),
                                      std::string(reinterpret_cast<const char*>(zero + 1), end - zero - 1));
        } else if (type == "IEND") {
            return summary;
        }
        // An IHDR of 13 bytes moves the offset from 8 to 33.
        at += std::size_t{length} + 12;
    }
    return std::nullopt; // no IEND: cut off
}
