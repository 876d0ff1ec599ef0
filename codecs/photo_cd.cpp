// ReadPhotoCdFile: the row pairs of one resolution (two luma rows and their shared chroma),
// chroma interpolated to full size, converted to RGB and placed, turned when the pac says so.
#include "codecs/photo_cd.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "codecs/dib_access.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/file_io.h"

int WritePhotoCdFile(std::string_view, const GlobalBlock&) { return 0; }

namespace {

constexpr std::size_t kSignatureOffset = 2048;
constexpr char kSignature[] = "PCD_IPI";
constexpr std::size_t kAttributeOffset = 194635;

struct ResolutionInfo {
    std::size_t width;
    std::size_t height;
    std::size_t offset;
};
constexpr std::array<ResolutionInfo, 3> kResolutions = {{
    {192, 128, 0x2000},
    {384, 256, 0xB800},
    {768, 512, 0x30000},
}};
constexpr std::size_t kMaxWidth = 768;

// The end of the Base image's row pairs (3 × width bytes per pair), the largest resolution read.
constexpr std::size_t BaseImageEnd()
{
    const ResolutionInfo& base = kResolutions.back();
    return base.offset + base.height / 2 * 3 * base.width;
}

std::uint8_t Clamp(double v)
{
    const auto i = static_cast<long>(v); // truncated, then limited
    return static_cast<std::uint8_t>(std::clamp(i, 0L, 255L));
}

// The working rows of one decode: the pair's luma, its chroma and the next pair's, each
// chroma row with one spare sample, and the chroma at full width for both rows.
struct PhotoCdRows {
    std::array<std::array<std::uint8_t, kMaxWidth>, 2> luma{};
    std::array<std::array<std::uint8_t, kMaxWidth / 2 + 1>, 4> chroma{}; // C1, C2, next C1, next C2
    std::array<std::array<std::uint8_t, kMaxWidth>, 4> full{};           // C1, C2 of the upper row, then the lower
};

class PhotoCdDecoder {
public:
    PhotoCdDecoder(std::span<const std::uint8_t> file, const ResolutionInfo& r, bool rotated, GlobalBlock& dib)
        : in_(file), r_(r), rotated_(rotated), dib_(dib), dibWidth_(rotated ? r.height : r.width),
          dibHeight_(rotated ? r.width : r.height), stride_(DibStride(static_cast<std::uint32_t>(dibWidth_), 24))
    {
    }
    bool Decode();

private:
    bool ReadPair(std::size_t k);
    void Upsample();
    void Put(std::size_t row, std::size_t column, std::uint8_t y, std::uint8_t c1, std::uint8_t c2);

    ByteReader in_;
    const ResolutionInfo& r_;
    bool rotated_;
    GlobalBlock& dib_;
    std::size_t dibWidth_;
    std::size_t dibHeight_;
    std::size_t stride_;
    PhotoCdRows rows_;
};

bool PhotoCdDecoder::ReadPair(std::size_t k)
{
    const std::size_t w = r_.width;
    const std::size_t pair = r_.offset + k * 3 * w;
    const bool last = 2 * (k + 1) >= r_.height;
    const std::size_t next = last ? pair : r_.offset + (k + 1) * 3 * w;
    auto read = [this](std::size_t at, std::span<std::uint8_t> out) { return in_.seek(at) && in_.bytes(out); };
    // The last pair takes its own chroma again in place of the next pair's.
    return read(pair, std::span(rows_.luma[0]).first(w)) && read(pair + w, std::span(rows_.luma[1]).first(w)) &&
           read(pair + 2 * w, std::span(rows_.chroma[0]).first(w / 2)) &&
           read(pair + 2 * w + w / 2, std::span(rows_.chroma[1]).first(w / 2)) &&
           read(next + 2 * w, std::span(rows_.chroma[2]).first(w / 2)) &&
           read(next + 2 * w + w / 2, std::span(rows_.chroma[3]).first(w / 2));
}

void PhotoCdDecoder::Upsample()
{
    const std::size_t half = r_.width / 2;
    for (auto& c : rows_.chroma)
        c[half] = c[half - 1];
    for (int channel = 0; channel < 2; ++channel) {
        const auto& cur = rows_.chroma[channel];
        const auto& nxt = rows_.chroma[channel + 2];
        auto& upper = rows_.full[channel];
        auto& lower = rows_.full[channel + 2];
        for (std::size_t j = 0; j < r_.width; j += 2) {
            const std::size_t m = j / 2;
            upper[j] = cur[m];
            upper[j + 1] = static_cast<std::uint8_t>((cur[m] + cur[m + 1]) / 2);
            lower[j] = static_cast<std::uint8_t>((cur[m] + nxt[m]) / 2);
            lower[j + 1] = static_cast<std::uint8_t>((cur[m] + cur[m + 1] + nxt[m] + nxt[m + 1]) / 4);
        }
    }
}

void PhotoCdDecoder::Put(std::size_t row, std::size_t column, std::uint8_t y, std::uint8_t c1, std::uint8_t c2)
{
    const double l = 1.3584 * y;
    const double d1 = c1 - 156.0;
    const double d2 = c2 - 137.0;
    const std::uint8_t red = Clamp(l + 1.8215 * d2);
    const std::uint8_t green = Clamp(l - 0.9271435 * d2 - 0.4302726 * d1);
    const std::uint8_t blue = Clamp(l + 2.2179 * d1);
    // Turned: source row i becomes picture column i, source column j picture row W − 1 − j.
    const std::size_t x = rotated_ ? row : column;
    const std::size_t top = rotated_ ? r_.width - 1 - column : row;
    std::uint8_t* p = dib_.data() + kBitmapInfoHeaderSize + (dibHeight_ - 1 - top) * stride_ + 3 * x;
    p[0] = blue;
    p[1] = green;
    p[2] = red;
}

bool PhotoCdDecoder::Decode()
{
    for (std::size_t k = 0; 2 * k < r_.height; ++k) {
        if (!ReadPair(k))
            return false;
        Upsample();
        for (std::size_t half = 0; half < 2; ++half)
            for (std::size_t j = 0; j < r_.width; ++j)
                Put(2 * k + half, j, rows_.luma[half][j], rows_.full[2 * half][j], rows_.full[2 * half + 1][j]);
    }
    return true;
}

} // namespace

namespace {

// The picture at one resolution from the file's bytes, or an empty block.
GlobalBlock DecodePhotoCd(ByteReader& in, std::span<const std::uint8_t> file, int resolution)
{
    const auto attribute = in.seek(kAttributeOffset) ? in.u8() : std::nullopt;
    if (!attribute || resolution < 0 || resolution > 2)
        return {};
    const ResolutionInfo& r = kResolutions[static_cast<std::size_t>(resolution)];
    const bool rotated = (*attribute & 0x03) != 0;
    const auto width = static_cast<LONG>(rotated ? r.height : r.width);
    const auto height = static_cast<LONG>(rotated ? r.width : r.height);
    const std::size_t stride = DibStride(static_cast<std::uint32_t>(width), 24);
    GlobalBlock dib = AllocateDib(MakeInfoHeader(width, height, 24, static_cast<DWORD>(stride * height), 0), 0);
    if (!dib)
        return {};
    PhotoCdDecoder decoder(file, r, rotated, dib);
    if (!decoder.Decode())
        return {};
    return dib;
}

bool HasPhotoCdSignature(ByteReader& in)
{
    const auto signature = in.seek(kSignatureOffset) ? in.view(sizeof kSignature - 1) : std::nullopt;
    return signature && std::memcmp(signature->data(), kSignature, sizeof kSignature - 1) == 0;
}

} // namespace

GlobalBlock ReadPhotoCdFile(std::string_view path, int resolution)
{
    const auto file = ReadFileToDecode(path);
    if (!file)
        return {};
    ByteReader in(file->bytes);
    // An image pac cut short of its Base image is damaged, whichever resolution is asked:
    // the thumbnail and the picture are read from one file or from none.
    if (!HasPhotoCdSignature(in) || file->bytes.size() < BaseImageEnd())
        return {};
    return DecodePhotoCd(in, file->bytes, resolution);
}
