// Pictures with an embedded colour profile come out of every reader in sRGB, as Little CMS's
// own tools (jpgicc, tificc) convert them; a damaged profile and a picture without one leave
// the pixels as they are.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "codecs/animation_decoder.h"
#include "codecs/colour_profile.h"
#include "codecs/heif_codec.h"
#include "codecs/jxl_codec.h"
#include "codecs/png_codec.h"
#include "codecs/tiff_reader.h"
#include "codecs/webp_animation.h"
#include "codecs/webp_codec.h"
#include "picture/jpeg_icc_profile.h"
#include "picture/export_options.h"
#include "picture/format_picture.h"
#include "picture/jpeg_picture.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/win_types.h"
#include "tests/picture/jpeg_test_support.h"
#include "tests/picture/picture_test_support.h"
#include "tests/support/qt_glue.h"

#include <lcms2.h>
#include <zlib.h>
#undef TRUE
#undef FALSE

namespace {

using Bytes = std::vector<std::uint8_t>;

// ---- Profiles, made here with lcms2 itself.

Bytes Saved(cmsHPROFILE profile)
{
    // Saved takes over the profile and closes it, so a caller can pass a freshly created one
    // straight in. A null profile gives empty bytes.
    cmsUInt32Number size = 0;
    Bytes bytes;
    // With a null buffer the call only reports the size needed; the second call then fills the
    // buffer.
    if (profile && cmsSaveProfileToMem(profile, nullptr, &size)) {
        bytes.resize(size);
        cmsSaveProfileToMem(profile, bytes.data(), &size);
    }
    if (profile)
        cmsCloseProfile(profile);
    return bytes;
}

// Frees the curve it is given, so each caller must pass a newly built one and not use it
// afterwards.
Bytes RgbProfile(const cmsCIExyYTRIPLE& primaries, cmsToneCurve* curve)
{
    const cmsCIExyY d65{0.3127, 0.3290, 1.0};
    // One curve serves all three channels and is therefore freed just once.
    cmsToneCurve* curves[3] = {curve, curve, curve};
    Bytes bytes = Saved(cmsCreateRGBProfile(&d65, &primaries, curves));
    cmsFreeToneCurve(curve);
    return bytes;
}

Bytes AdobeRgb()
{
    // 563/256 is 2.19921875, a gamma that an ICC curve can hold exactly, since it stores eight
    // fraction bits.
    return RgbProfile({{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}}, cmsBuildGamma(nullptr, 563.0 / 256.0));
}

Bytes DisplayP3()
{
    // The order is that of lcms2's parametric type 4: exponent, a, b, c, d. From d upwards the
    // curve is (a·x + b)^2.4, below it c·x, so the short linear part near black is kept.
    const cmsFloat64Number srgb[5] = {2.4, 1 / 1.055, 0.055 / 1.055, 1 / 12.92, 0.04045};
    return RgbProfile({{0.680, 0.320, 1}, {0.265, 0.690, 1}, {0.150, 0.060, 1}},
                      cmsBuildParametricToneCurve(nullptr, 4, srgb));
}

// sRGB as lcms2 builds it, and as most cameras embed it: sRGB's primaries with the curve in
// a table of 1024 entries.
Bytes Srgb() { return Saved(cmsCreate_sRGBProfile()); }

Bytes TabulatedSrgb()
{
    std::vector<cmsUInt16Number> table(1024);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const double v = static_cast<double>(i) / (table.size() - 1);
        // Entries 0 to 41 take the linear branch (41/1023 is 0.0401), and entry 42 (0.0411) is the
        // first on the power curve. Entry 1023 comes out as 65535.
        const double linear = v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
        table[i] = static_cast<cmsUInt16Number>(std::lround(linear * 65535));
    }
    return RgbProfile({{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}},
                      cmsBuildTabulatedToneCurve16(nullptr, static_cast<cmsUInt32Number>(table.size()), table.data()));
}

Bytes GreyProfile()
{
    // A linear curve is far from sRGB's, so conversion moves mid greys visibly: 128 becomes about
    // 188. The grey JPEG test depends on a shift of that size.
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 1.0);
    Bytes bytes = Saved(cmsCreateGrayProfile(cmsD50_xyY(), curve));
    cmsFreeToneCurve(curve);
    return bytes;
}

// A printer-like CMYK profile: inks multiply the light away, the result seen as sRGB-like
// colours, sampled into a grid.
int SampleInks(const cmsUInt16Number in[], cmsUInt16Number out[], void*)
{
    // The light that the black ink lets through: no black gives 1, full black (65535) gives 0 and
    // makes the result black whatever the other inks are.
    const double k = 1 - in[3] / 65535.0;
    double rgb[3];
    // Full cyan, magenta or yellow still lets a tenth of its channel through before the power is
    // applied, so the pure inks do not go completely dark.
    for (int i = 0; i < 3; ++i)
        rgb[i] = std::pow((1 - 0.9 * in[i] / 65535.0) * k, 2.2);
    // The matrix takes linear sRGB to XYZ under D50, the white of the profile connection space.
    // Its rows sum to 0.9643, 1.0 and 0.8252, so bare paper (no ink) lands on D50 white, which is
    // L* = 100.
    const cmsCIEXYZ xyz{0.4361 * rgb[0] + 0.3851 * rgb[1] + 0.1431 * rgb[2],
                        0.2225 * rgb[0] + 0.7169 * rgb[1] + 0.0606 * rgb[2],
                        0.0139 * rgb[0] + 0.0971 * rgb[1] + 0.7142 * rgb[2]};
    cmsCIELab lab;
    cmsXYZ2Lab(cmsD50_XYZ(), &lab, &xyz);
    cmsFloat2LabEncoded(out, &lab);
    // A zero here would tell lcms2 to stop sampling and would leave the grid incomplete.
    return 1;
}

// Only the direction from inks to Lab is written (AToB0), so the profile can serve as the source
// of a conversion but not as its destination.
Bytes CmykProfile()
{
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 4, 3);
    // Nine points along each of four inks make 9^4 = 6561 nodes, each holding three Lab values.
    // The null table leaves them to be filled by the sampler on the next line.
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 9, 4, 3, nullptr);
    cmsStageSampleCLut16bit(grid, SampleInks, nullptr, 0);
    // The pipeline owns the stage from here on, so the stage is not freed separately.
    cmsPipelineInsertStage(toLab, cmsAT_BEGIN, grid);
    cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // cmsWriteTag stored its own copy of the pipeline, so this one can go before the profile is
    // saved.
    cmsPipelineFree(toLab);
    return Saved(profile);
}

// A profile whose tag count claims far more tags than it holds.
Bytes Damaged(Bytes profile)
{
    // The ICC header takes 128 bytes and the big-endian tag count follows it. The profile must
    // therefore hold at least 132 bytes; it is passed by value, so the caller's copy stays intact.
    StoreU32BE(profile.data() + 128, 0x7FFFFFFF);
    return profile;
}

// ---- Pictures.

struct Picture {
    // Every builder and comparison here relies on rgb holding exactly width * height * 3 bytes,
    // without row padding.
    int width = 0;
    int height = 0;
    Bytes rgb; // red, green, blue, rows from the top
};

// Blocks of 16 × 16 pixels of one colour each, so that a JPEG holds them without loss of
// note: strong primaries (where the spaces differ most), mixtures, greys, near black and white.
Picture Blocks()
{
    const std::uint8_t colours[][3] = {{255, 0, 0},     {0, 255, 0},     {0, 0, 255},     {255, 255, 0},
                                       {0, 255, 255},   {255, 0, 255},   {200, 120, 60},  {60, 140, 200},
                                       {128, 128, 128}, {20, 20, 20},    {240, 240, 240}, {90, 200, 90},
                                       {180, 30, 100},  {255, 255, 255}, {0, 0, 0},       {100, 60, 230}};
    // Eight blocks across and two down use up the 16 colours; a change to the table has to be
    // matched by the size here.
    Picture p{128, 32, {}};
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            // The pixel at (40, 20) is in block row 1, column 2, and takes colour 1 * 8 + 2 = 10,
            // the light grey 240.
            const auto& c = colours[(y / 16) * 8 + x / 16];
            p.rgb.insert(p.rgb.end(), c, c + 3);
        }
    return p;
}

Bytes Ppm(const Picture& p)
{
    const std::string header = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    Bytes bytes(header.begin(), header.end());
    bytes.insert(bytes.end(), p.rgb.begin(), p.rgb.end());
    return bytes;
}

// Reads the plain headers that the tools write; a comment line in the header is not understood.
// Anything that is not P6, not 8-bit or shorter than its header claims gives nullopt, which the
// tests then assert on.
std::optional<Picture> ParsePpm(const Bytes& bytes)
{
    // "P6", width, height, maxval, one whitespace byte, samples.
    std::size_t at = 2;
    int fields[3] = {};
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] != '6')
        return std::nullopt;
    for (int& field : fields) {
        while (at < bytes.size() && std::isspace(bytes[at]))
            ++at;
        while (at < bytes.size() && std::isdigit(bytes[at]))
            field = field * 10 + (bytes[at++] - '0');
    }
    // Exactly one byte is skipped after maxval. Skipping all whitespace, as before the other
    // fields, would swallow leading samples that happen to have the value of a space or newline.
    ++at;
    Picture p{fields[0], fields[1], {}};
    const std::size_t size = static_cast<std::size_t>(p.width) * p.height * 3;
    if (fields[2] != 255 || bytes.size() < at + size)
        return std::nullopt;
    p.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                 bytes.begin() + static_cast<std::ptrdiff_t>(at + size));
    return p;
}

// ---- Files built here: an uncompressed RGB TIFF with the profile tag, a PNG with the
// given chunks before its pixels.

void PutU16(Bytes& b, unsigned v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(Bytes& b, std::uint32_t v)
{
    PutU16(b, v & 0xFFFF);
    PutU16(b, v >> 16);
}

// Lays the file out as header, pixels, the three bit depths, profile, directory. All offsets are
// worked out first, because the header and the directory entries point at places written at other
// times; the writes below must keep to the same order.
Bytes TiffBytes(const Picture& p, const Bytes& profile)
{
    struct Entry {
        unsigned tag, type;
        std::uint32_t count, value;
    };
    const std::uint32_t pixels = 8;
    const auto pixelBytes = static_cast<std::uint32_t>(p.rgb.size());
    const std::uint32_t bitsAt = pixels + pixelBytes;
    // The six bytes before the profile are three 16-bit depths, which do not fit into an entry's
    // four-byte value and so are stored apart.
    const std::uint32_t profileAt = bitsAt + 6;
    // TIFF wants the entries in ascending tag order. The profile's tag is the highest, so it can
    // simply be appended.
    std::vector<Entry> entries = {{256, 3, 1, static_cast<std::uint32_t>(p.width)},
                                  {257, 3, 1, static_cast<std::uint32_t>(p.height)},
                                  {258, 3, 3, bitsAt},
                                  {259, 3, 1, 1},
                                  {262, 3, 1, 2},
                                  {273, 4, 1, pixels},
                                  {277, 3, 1, 3},
                                  {278, 3, 1, static_cast<std::uint32_t>(p.height)},
                                  {279, 4, 1, pixelBytes},
                                  {284, 3, 1, 1}};
    // As the last entry, the profile's offset is found eight bytes before the end of the file. The
    // test with a profile beyond the file patches it there, so a tag added after this one would
    // break that test.
    if (!profile.empty())
        entries.push_back({34675, 7, static_cast<std::uint32_t>(profile.size()), profileAt});
    // An odd profile length is rounded up, for example 547 to 548, so that the profile does not
    // push the directory off the even offset TIFF asks for.
    const std::uint32_t ifd = profileAt + static_cast<std::uint32_t>((profile.size() + 1) & ~std::size_t{1});
    Bytes b = {'I', 'I', 42, 0};
    PutU32(b, ifd);
    b.insert(b.end(), p.rgb.begin(), p.rgb.end());
    for (int i = 0; i < 3; ++i)
        PutU16(b, 8);
    b.insert(b.end(), profile.begin(), profile.end());
    // Adds the zero pad byte when the profile's length is odd and changes nothing otherwise.
    b.resize(ifd);
    PutU16(b, static_cast<unsigned>(entries.size()));
    for (const Entry& e : entries) {
        PutU16(b, e.tag);
        PutU16(b, e.type);
        PutU32(b, e.count);
        PutU32(b, e.value); // a SHORT value sits in the low half, as little-endian files hold it
    }
    // A zero offset to the next directory ends the list: the file holds one picture.
    PutU32(b, 0);
    return b;
}

struct Chunk {
    std::string type;
    Bytes data;
};

// The length field counts the data alone, while the checksum covers the type and the data. That is
// why the two are joined in body before crc32 runs.
void PutChunk(Bytes& png, const Chunk& chunk)
{
    const auto length = static_cast<std::uint32_t>(chunk.data.size());
    png.insert(png.end(), {static_cast<std::uint8_t>(length >> 24), static_cast<std::uint8_t>(length >> 16),
                           static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
    Bytes body(chunk.type.begin(), chunk.type.end());
    body.insert(body.end(), chunk.data.begin(), chunk.data.end());
    const auto crc = static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size())));
    png.insert(png.end(), body.begin(), body.end());
    png.insert(png.end(), {static_cast<std::uint8_t>(crc >> 24), static_cast<std::uint8_t>(crc >> 16),
                           static_cast<std::uint8_t>(crc >> 8), static_cast<std::uint8_t>(crc)});
}

Bytes Deflated(const Bytes& data)
{
    // Starts as the worst-case size for the buffer; compress2 replaces it with the number of bytes
    // written, to which the buffer is then cut.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    Bytes out(size);
    compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    out.resize(size);
    return out;
}

Bytes BigEndian32(std::uint32_t v)
{
    return {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 8),
            static_cast<std::uint8_t>(v)};
}

Chunk Iccp(const Bytes& profile)
{
    // The profile name "icc" with its terminating zero, then compression method 0 (deflate); the
    // compressed profile has to follow directly.
    Bytes data = {'i', 'c', 'c', 0, 0};
    const Bytes packed = Deflated(profile);
    data.insert(data.end(), packed.begin(), packed.end());
    return {"iCCP", data};
}

// The picture as an 8-bit palette PNG (colour type 3) of its distinct colours.
Bytes PalettePngBytes(const Picture& p, const std::vector<Chunk>& chunks)
{
    // Colours are entered in the order they are first met. The indices are single bytes, so the
    // picture may have at most 256 distinct colours; Blocks has 16.
    Bytes palette;
    Bytes rows;
    for (int y = 0; y < p.height; ++y) {
        // Each PNG row begins with its filter type; 0 means the bytes are stored unfiltered.
        rows.push_back(0);
        for (int x = 0; x < p.width; ++x) {
            const auto at = p.rgb.begin() + (static_cast<std::ptrdiff_t>(y) * p.width + x) * 3;
            // Counts in bytes, three to a colour, so the third colour is found at 6 and written as
            // index 6 / 3 = 2.
            std::size_t i = 0;
            while (i < palette.size() && !std::equal(at, at + 3, palette.begin() + static_cast<std::ptrdiff_t>(i)))
                i += 3;
            if (i == palette.size())
                palette.insert(palette.end(), at, at + 3);
            rows.push_back(static_cast<std::uint8_t>(i / 3));
        }
    }
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header = BigEndian32(static_cast<std::uint32_t>(p.width));
    const Bytes height = BigEndian32(static_cast<std::uint32_t>(p.height));
    header.insert(header.end(), height.begin(), height.end());
    // Bit depth 8 and colour type 3 (palette); the zeros are the compression and filter methods
    // and no interlacing.
    header.insert(header.end(), {8, 3, 0, 0, 0});
    PutChunk(png, {"IHDR", header});
    // PNG requires iCCP, gAMA, cHRM and sRGB to come before both PLTE and IDAT, so the given
    // chunks go in directly after the header.
    for (const Chunk& chunk : chunks)
        PutChunk(png, chunk);
    PutChunk(png, {"PLTE", palette});
    PutChunk(png, {"IDAT", Deflated(rows)});
    PutChunk(png, {"IEND", {}});
    return png;
}

Bytes PngBytes(const Picture& p, const std::vector<Chunk>& chunks)
{
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header = BigEndian32(static_cast<std::uint32_t>(p.width));
    const Bytes height = BigEndian32(static_cast<std::uint32_t>(p.height));
    header.insert(header.end(), height.begin(), height.end());
    // Differs from the palette version in the colour type: 2 means RGB triples, so no PLTE chunk
    // is needed.
    header.insert(header.end(), {8, 2, 0, 0, 0});
    PutChunk(png, {"IHDR", header});
    for (const Chunk& chunk : chunks)
        PutChunk(png, chunk);
    // Each row takes one filter byte and three bytes per pixel: 385 bytes at a width of 128.
    Bytes rows;
    for (int y = 0; y < p.height; ++y) {
        rows.push_back(0);
        const auto start = p.rgb.begin() + static_cast<std::ptrdiff_t>(y) * p.width * 3;
        rows.insert(rows.end(), start, start + p.width * 3);
    }
    PutChunk(png, {"IDAT", Deflated(rows)});
    PutChunk(png, {"IEND", {}});
    return png;
}

// A 24-bit packed DIB (or a BMP file image's DIB) as a picture.
Picture FromDib(const std::uint8_t* info)
{
    // Expects a 40-byte info header and a positive height, meaning rows from the bottom up.
    Picture p{LoadI32LE(info + 4), LoadI32LE(info + 8), {}};
    const int bits = LoadU16LE(info + 14);
    const std::uint32_t used = LoadU32LE(info + 32);
    // A colour count of 0 in the header means the full palette, 256 entries at 8 bits. At 24 bits
    // the pixels are taken to follow the header directly.
    const std::size_t colours = bits == 24 ? 0 : used ? used : 1u << bits;
    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 15 bytes, and (120 +
    // 31) / 32 * 4 gives 16.
    const std::size_t stride = (static_cast<std::size_t>(p.width) * bits + 31) / 32 * 4;
    const std::uint8_t* rows = info + 40 + 4 * colours;
    for (int y = 0; y < p.height; ++y) {
        const std::uint8_t* row = rows + (p.height - 1 - y) * stride;
        for (int x = 0; x < p.width; ++x) {
            // Below 24 bits, one whole byte is read as one index, so only 8-bit palettes are read
            // correctly. Either way bgr points at blue, green, red, and the next line turns them
            // round.
            const std::uint8_t* bgr = bits == 24 ? row + 3 * x : info + 40 + 4 * row[x];
            p.rgb.insert(p.rgb.end(), {bgr[2], bgr[1], bgr[0]});
        }
    }
    return p;
}

// An empty block, the sign of a reader that produced nothing, becomes nullopt, so that a test can
// assert on it before comparing pixels.
std::optional<Picture> FromDib(const GlobalBlock& dib)
{
    if (!dib)
        return std::nullopt;
    return FromDib(dib.data());
}

// The largest difference of any channel, over the whole picture or only inside each block
// (away from the edges where a JPEG's reduced colour planes blend neighbouring blocks).
int LargestDifference(const Picture& a, const Picture& b, bool blockInsides = false)
{
    // Above any possible channel difference (255), so pictures of different sizes fail every upper
    // bound used in the tests.
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size())
        return 1000;
    int largest = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            // Keeps columns and rows 4 to 11 of each 16-pixel block, the 8 × 8 centre; position 3
            // is skipped, 4 is compared.
            if (blockInsides && (x % 16 < 4 || x % 16 > 11 || y % 16 < 4 || y % 16 > 11))
                continue;
            for (int c = 0; c < 3; ++c) {
                const std::size_t i = (static_cast<std::size_t>(y) * a.width + x) * 3 + c;
                largest = std::max(largest, std::abs(int{a.rgb[i]} - int{b.rgb[i]}));
            }
        }
    return largest;
}

class ColourProfiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return dir_.path().toStdString() + "/" + name; }

    std::string Write(const std::string& name, const Bytes& bytes) const
    {
        std::string path = Path(name);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before a tool or reader opens it.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

    static Bytes Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

    // Runs a shell command line, its output dropped; a failing tool fails the test.
    static void Run(const std::string& command)
    {
        const int status = std::system((command + " >/dev/null 2>&1").c_str());
        // A fatal assertion returns from this function only. The calling test runs on and usually
        // stops at its next ASSERT on the missing output.
        ASSERT_EQ(status, 0) << command;
    }

    // A file's pixels as netpbm's or libjpeg's own tools decode them.
    std::optional<Picture> Tool(const std::string& command, const std::string& name)
    {
        // The output file is named after the caller's name, so a second call with the same name
        // overwrites it. The picture returned is held in memory and not affected.
        const std::string out = Path(name + ".ppm");
        const int status = std::system((command + " >" + out + " 2>/dev/null").c_str());
        // Not an ASSERT, because those need a function returning void; after a failure the parse
        // below still decides what is returned.
        EXPECT_EQ(status, 0) << command;
        return ParsePpm(Read(out));
    }

    // Owns the directory all the files of a test go into; it is removed together with the fixture,
    // so each test starts with an empty one.
    QTemporaryDir dir_;
};

// A JPEG of the picture at quality 100, with APP2 markers holding the given pieces of a
// profile (sequence number, count, bytes) placed after SOI.
struct IccPiece {
    // Written to the file as given, even when the number is beyond the count or repeated; the
    // tests use that to build broken sequences.
    int sequence;
    int count;
    Bytes bytes;
};

Bytes WithMarkers(const Bytes& jpeg, const std::vector<IccPiece>& pieces)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    for (const IccPiece& piece : pieces) {
        // The marker's length counts its own two bytes, the 12-byte identifier and the two
        // numbers, but not the FF E2 before it. It has 16 bits, so a piece may hold at most 65535
        // - 16 = 65519 bytes.
        const std::size_t length = 2 + 12 + 2 + piece.bytes.size();
        out.insert(out.end(), {0xFF, 0xE2, static_cast<std::uint8_t>(length >> 8), static_cast<std::uint8_t>(length)});
        const char id[] = "ICC_PROFILE";
        // sizeof includes the terminating zero, which is part of the identifier, making 12 bytes.
        out.insert(out.end(), id, id + sizeof id);
        out.push_back(static_cast<std::uint8_t>(piece.sequence));
        out.push_back(static_cast<std::uint8_t>(piece.count));
        out.insert(out.end(), piece.bytes.begin(), piece.bytes.end());
    }
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

std::vector<IccPiece> Whole(const Bytes& profile) { return {{1, 1, profile}}; }

// The file without its APP14 (Adobe) marker.
Bytes WithoutAdobeMarker(const Bytes& jpeg)
{
    Bytes out(jpeg.begin(), jpeg.begin() + 2);
    std::size_t at = 2;
    // Walks the marker segments up to the start of scan (DA). Beyond it comes entropy-coded data
    // that has no segment lengths to step by, so the rest is copied as it is.
    while (at + 4 <= jpeg.size() && jpeg[at] == 0xFF && jpeg[at + 1] != 0xDA) {
        const std::size_t length = (std::size_t{jpeg[at + 2]} << 8) | jpeg[at + 3];
        if (jpeg[at + 1] != 0xEE)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(at + 2 + length));
        // The length leaves out the two marker bytes, so a segment of length 14 moves the position
        // on by 16.
        at += 2 + length;
    }
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(at), jpeg.end());
    return out;
}

std::optional<Picture> DecodeJpeg(const std::string& path)
{
    CJpegGroup2Bmp picture(nullptr, nullptr, path.c_str(), SRCCOPY);
    // Only a valid of 1 counts as decoded. The pixels are copied out of info while the picture
    // object still exists.
    if (picture.valid != 1)
        return std::nullopt;
    return FromDib(picture.info);
}

// Leaves the file at the given path as well as returning its bytes: tests decode that file later
// as the unconverted reference.
Bytes PlainJpeg(const Picture& p, const std::string& path)
{
    testing_jpeg::JpegImage image{p.width, p.height, 3, false, p.rgb};
    testing_jpeg::WriteJpeg(path, image, 100);
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

struct ProfileCase {
    const char* name;
    // A function and not the bytes, so that each profile is made within the loop, under its own
    // trace.
    Bytes (*profile)();
};

TEST_F(ColourProfiles, JpegWithRgbProfileMatchesJpgicc)
{
    const Picture source = Blocks();
    const Bytes plain = PlainJpeg(source, Path("plain.jpg"));
    for (const ProfileCase& c : {ProfileCase{"adobe", AdobeRgb}, ProfileCase{"p3", DisplayP3}}) {
        SCOPED_TRACE(c.name);
        const Bytes profile = c.profile();
        // An ICC header alone takes 128 bytes, so anything not above that means lcms2 failed to
        // make the profile.
        ASSERT_GT(profile.size(), 128u);
        // Whole in one marker, and cut in two markers that come in reverse order.
        const std::size_t half = profile.size() / 2;
        // In the second layout piece 2 comes first in the file. A reader that joins the pieces in
        // file order and ignores their numbers gets a scrambled profile and fails.
        const std::vector<std::vector<IccPiece>> layouts = {
            Whole(profile),
            {{2, 2, Bytes(profile.begin() + static_cast<std::ptrdiff_t>(half), profile.end())},
             {1, 2, Bytes(profile.begin(), profile.begin() + static_cast<std::ptrdiff_t>(half))}}};
        for (std::size_t i = 0; i < layouts.size(); ++i) {
            SCOPED_TRACE(i == 0 ? "one marker" : "two markers");
            const std::string name = std::string(c.name) + std::to_string(i);
            const std::string path = Write(name + ".jpg", WithMarkers(plain, layouts[i]));
            Run("jpgicc -q 100 " + path + " " + Path(name + "-icc.jpg"));
            const auto expected = Tool("djpeg -pnm " + Path(name + "-icc.jpg"), name);
            // The same file decoded without regard to its profile. Comparing with it shows that
            // the pixels were really converted, which closeness to jpgicc's result alone would not
            // make plain.
            const auto unconverted = Tool("djpeg -pnm " + path, name + "-plain");
            const auto shown = DecodeJpeg(path);
            ASSERT_TRUE(expected && unconverted && shown);
            // Both sides have been through different numbers of JPEG encodings, so only the
            // insides of the blocks are compared, with a little room for rounding.
            EXPECT_LE(LargestDifference(*shown, *expected, true), 2);
            // The conversion did something: wide-gamut primaries are not sRGB's.
            EXPECT_GT(LargestDifference(*shown, *unconverted, true), 20);
        }
    }
}

// Inks written as YCCK: the Adobe marker's transform 2, which the library turns back into
// (inverted) inks.
void WriteYcckJpeg(const std::string& path, const testing_jpeg::JpegImage& inks)
{
    // The file has to stay open until jpeg_finish_compress has written the last bytes; destroying
    // the compressor does not close it.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    // The standard handler ends the whole process on a fatal libjpeg error, so such an error here
    // shows up as an aborted test run, not as a failed assertion.
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, file);
    cinfo.image_width = static_cast<JDIMENSION>(inks.width);
    cinfo.image_height = static_cast<JDIMENSION>(inks.height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    // Must come after jpeg_set_defaults, which picks the file's colour space from the input's and
    // would undo the choice. Selecting YCCK also turns on the Adobe marker.
    jpeg_set_colorspace(&cinfo, JCS_YCCK);
    jpeg_set_quality(&cinfo, 100, 1);
    jpeg_start_compress(&cinfo, 1);
    while (cinfo.next_scanline < cinfo.image_height) {
        // The library advances next_scanline with each row written, which moves this pointer on
        // and ends the loop. The const_cast is needed because JSAMPROW is not const; the samples
        // are only read.
        JSAMPROW row = const_cast<std::uint8_t*>(inks.samples.data()) +
                       cinfo.next_scanline * std::size_t{4} * inks.width;
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::fclose(file);
}

TEST_F(ColourProfiles, CmykJpegGoesThroughItsProfileLikeJpgicc)
{
    // Inks of the blocks' colours, written with an Adobe marker (inverted inks), without one,
    // and as YCCK.
    const Picture source = Blocks();
    testing_jpeg::JpegImage inks{source.width, source.height, 4, false, {}};
    for (std::size_t i = 0; i < source.rgb.size(); i += 3) {
        // The black ink is what the brightest channel lacks. For (200, 120, 60) it is 55, and
        // taking half of it (27) off the other inks leaves 28, 108 and 168. No ink can go below
        // zero, since 255 minus a channel is never less than k.
        const int k = 255 - std::max({source.rgb[i], source.rgb[i + 1], source.rgb[i + 2]});
        for (int c = 0; c < 3; ++c)
            inks.samples.push_back(static_cast<std::uint8_t>(255 - source.rgb[i + c] - k / 2));
        inks.samples.push_back(static_cast<std::uint8_t>(k));
    }
    testing_jpeg::WriteJpeg(Path("inks.jpg"), inks, 100);
    WriteYcckJpeg(Path("ycck.jpg"), inks);
    const Bytes profile = CmykProfile();
    // The marker-less case is cut from this same file, so both hold identical samples and differ
    // only in whether the Adobe marker is there to describe them.
    const Bytes adobe = WithMarkers(Read(Path("inks.jpg")), Whole(profile));
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {{"adobe", adobe},
                 {"plain", WithoutAdobeMarker(adobe)},
                 {"ycck", WithMarkers(Read(Path("ycck.jpg")), Whole(profile))}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = c.name;
        const std::string path = Write(name + ".jpg", c.file);
        Run("jpgicc -q 100 " + path + " " + Path(name + "-icc.jpg"));
        const auto expected = Tool("djpeg -pnm " + Path(name + "-icc.jpg"), name);
        const auto shown = DecodeJpeg(path);
        ASSERT_TRUE(expected && shown);
        // The ink samples have no RGB counterpart to measure a shift against, so this test checks
        // only the agreement with jpgicc.
        EXPECT_LE(LargestDifference(*shown, *expected, true), 2);
    }
}

// A grey JPEG with a grey profile converts its grey table, as jpgicc converts the pixels.
TEST_F(ColourProfiles, GreyJpegWithGreyProfileMatchesJpgicc)
{
    const Picture source = Blocks();
    testing_jpeg::JpegImage grey{source.width, source.height, 1, false, {}};
    // Starting at 1 with steps of 3 picks each pixel's green value as its grey, which gives one
    // sample per pixel.
    for (std::size_t i = 1; i < source.rgb.size(); i += 3)
        grey.samples.push_back(source.rgb[i]);
    testing_jpeg::WriteJpeg(Path("grey.jpg"), grey, 100);
    const std::string path = Write("profiled.jpg", WithMarkers(Read(Path("grey.jpg")), Whole(GreyProfile())));
    Run("jpgicc -q 100 " + path + " " + Path("grey-icc.jpg"));
    const auto expected = Tool("djpeg -pnm " + Path("grey-icc.jpg"), "grey-icc");
    const auto shown = DecodeJpeg(path);
    // The reference comes from the same reader, given the file without a profile, so the profile
    // is the only thing that can cause the difference demanded below.
    const auto unconverted = DecodeJpeg(Path("grey.jpg"));
    ASSERT_TRUE(expected && shown && unconverted);
    EXPECT_LE(LargestDifference(*shown, *expected, true), 2);
    // The mid greys carry this check, as black and white stay where they are under any grey curve.
    EXPECT_GT(LargestDifference(*shown, *unconverted, true), 20);
}

TEST_F(ColourProfiles, JpegWithoutUsableProfileIsShownAsItStands)
{
    const Picture source = Blocks();
    const Bytes plain = PlainJpeg(source, Path("plain.jpg"));
    const Bytes p3 = DisplayP3();
    // The first half still has a complete header and a size field that promises more bytes than
    // follow. The piece cases below use the same half as an incomplete sequence.
    const Bytes truncated(p3.begin(), p3.begin() + static_cast<std::ptrdiff_t>(p3.size() / 2));
    const struct {
        const char* name;
        std::vector<IccPiece> pieces;
    } cases[] = {
        {"none", {}},
        {"sRGB itself", Whole(Srgb())},
        {"sRGB with a tabulated curve", Whole(TabulatedSrgb())},
        {"damaged", Whole(Damaged(p3))},
        {"truncated", Whole(truncated)},
        {"second piece missing", {{1, 2, truncated}}},
        {"piece repeated", {{1, 2, truncated}, {1, 2, truncated}}},
        {"sequence beyond count", {{1, 2, truncated}, {3, 2, truncated}}},
    };
    const auto asDjpegShows = Tool("djpeg -pnm " + Path("plain.jpg"), "plain");
    ASSERT_TRUE(asDjpegShows);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = DecodeJpeg(Write("case.jpg", WithMarkers(plain, c.pieces)));
        ASSERT_TRUE(shown);
        // Exact equality over the whole picture, block edges included. Even a conversion from sRGB
        // to sRGB could change a value by one in rounding, so the sRGB cases also require that no
        // conversion is run at all.
        EXPECT_EQ(LargestDifference(*shown, *asDjpegShows), 0);
    }
}

TEST_F(ColourProfiles, JoinedPiecesAreBoundedInSize)
{
    // 200 pieces of 60000 bytes exceed the bound; the join refuses them without reading on.
    std::vector<Bytes> markers;
    // Sequence numbers start at 1 and have one byte each, so at most 255 pieces could be
    // described.
    for (int i = 1; i <= 200; ++i) {
        // The markers are given without FF E2 and length: 12 bytes of identifier, the number, the
        // count, then the data.
        Bytes m(14 + 60000, 0);
        std::memcpy(m.data(), "ICC_PROFILE", 12);
        m[12] = static_cast<std::uint8_t>(i);
        m[13] = 200;
        markers.push_back(std::move(m));
    }
    // The spans only refer to the markers, so the new counts written below are seen through them;
    // the vectors must not be resized meanwhile.
    std::vector<std::span<const std::uint8_t>> spans(markers.begin(), markers.end());
    ASSERT_GT(200u * 60000u, kMaxColourProfileBytes);
    EXPECT_TRUE(JoinIccMarkers(spans).empty());
    // Both the number of markers and the count each one declares drop to 100, as otherwise the
    // sequence would be incomplete. The 6,000,000 bytes then have to be accepted, where 12,000,000
    // were refused.
    spans.resize(100);
    for (auto& m : markers)
        m[13] = 100;
    EXPECT_EQ(JoinIccMarkers(spans).size(), 100u * 60000u);
}

// PNG, TIFF and WebP files of the picture with the profile embedded, against tificc's
// conversion of the TIFF.
TEST_F(ColourProfiles, LosslessFormatsWithRgbProfileMatchTificc)
{
    const Picture source = Blocks();
    const std::string ppm = Write("source.ppm", Ppm(source));
    // Encoded once without a profile; webpmux then adds each profile without touching the pixels.
    Run("cwebp -quiet -lossless -exact " + ppm + " -o " + Path("plain.webp"));
    for (const ProfileCase& c : {ProfileCase{"adobe", AdobeRgb}, ProfileCase{"p3", DisplayP3}}) {
        SCOPED_TRACE(c.name);
        const Bytes profile = c.profile();
        const std::string icc = Write(std::string(c.name) + ".icc", profile);
        const std::string tif = Write(std::string(c.name) + ".tif", TiffBytes(source, profile));
        const std::string png = Write(std::string(c.name) + ".png", PngBytes(source, {Iccp(profile)}));
        const std::string webp = Path(std::string(c.name) + ".webp");
        Run("webpmux -set icc " + icc + " " + Path("plain.webp") + " -o " + webp);
        Run("tificc " + tif + " " + Path("converted.tif"));
        const auto expected = Tool("tifftopnm -quiet " + Path("converted.tif"), "converted");
        ASSERT_TRUE(expected);
        // The reference has to be far from the source before the readers are held to it: a reader
        // that ignored the profile would then miss the bound of 2 by a wide margin.
        ASSERT_GT(LargestDifference(*expected, source), 20);
        const struct {
            const char* format;
            std::optional<Picture> shown;
        } shown[] = {
            {"TIFF", FromDib(ReadTiffFile(tif))},
            {"PNG", FromDib(ReadPngFile(png))},
            {"palette PNG", FromDib(ReadPngFile(Write("palette.png", PalettePngBytes(source, {Iccp(profile)}))))},
            {"WebP", FromDib(ReadWebpFile(webp))}};
        for (const auto& s : shown) {
            SCOPED_TRACE(s.format);
            ASSERT_TRUE(s.shown);
            EXPECT_LE(LargestDifference(*s.shown, *expected), 2);
        }
    }
}

// A PNG without iCCP is converted by the gamma and primaries it records, unless it records
// sRGB; tificc converts a TIFF holding the profile of those numbers for comparison.
TEST_F(ColourProfiles, PngGammaAndPrimariesMatchTificc)
{
    const Picture source = Blocks();
    // The values are white, red, green and blue as x, y pairs, in units of 1/100000: 31270 stands
    // for 0.3127.
    const auto chrm = [](const std::vector<std::uint32_t>& values) {
        Bytes data;
        for (std::uint32_t v : values) {
            const Bytes b = BigEndian32(v);
            data.insert(data.end(), b.begin(), b.end());
        }
        return Chunk{"cHRM", data};
    };
    // gAMA holds the encoding exponent times 100000. 100000 is linear light; 45455 is 1/2.2, for
    // which the profile below needs the inverse, 1 / 0.45455.
    const Chunk linear{"gAMA", BigEndian32(100000)};
    const Chunk usual{"gAMA", BigEndian32(45455)};
    const Chunk p3 = chrm({31270, 32900, 68000, 32000, 26500, 69000, 15000, 6000});
    const cmsCIExyYTRIPLE srgbPrimaries{{0.64, 0.33, 1}, {0.30, 0.60, 1}, {0.15, 0.06, 1}};
    const cmsCIExyYTRIPLE p3Primaries{{0.68, 0.32, 1}, {0.265, 0.69, 1}, {0.15, 0.06, 1}};
    const struct {
        const char* name;
        std::vector<Chunk> chunks;
        // RgbProfile uses the same white point as the cHRM chunk here, so the profile and the
        // chunks describe one colour space.
        Bytes equivalent; // empty: shown as it stands
    } cases[] = {
        {"linear gamma", {linear}, RgbProfile(srgbPrimaries, cmsBuildGamma(nullptr, 1.0))},
        {"gamma 2.2 with P3 primaries", {usual, p3}, RgbProfile(p3Primaries, cmsBuildGamma(nullptr, 1 / 0.45455))},
        {"gamma 2.2 alone", {usual}, {}},
        {"sRGB chunk beside gAMA", {{"sRGB", {0}}, linear}, {}},
        {"iCCP before gAMA", {linear, Iccp(DisplayP3())}, DisplayP3()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto shown = FromDib(ReadPngFile(Write("case.png", PngBytes(source, c.chunks))));
        ASSERT_TRUE(shown);
        // With nothing to convert, the lossless file has to come back exactly, so the comparison
        // is with the source and no tool is run.
        if (c.equivalent.empty()) {
            EXPECT_EQ(LargestDifference(*shown, source), 0);
            continue;
        }
        const std::string tif = Write("equivalent.tif", TiffBytes(source, c.equivalent));
        Run("tificc " + tif + " " + Path("converted.tif"));
        const auto expected = Tool("tifftopnm -quiet " + Path("converted.tif"), "converted");
        ASSERT_TRUE(expected);
        EXPECT_LE(LargestDifference(*shown, *expected), 2);
        EXPECT_GT(LargestDifference(*shown, source), 10);
    }
}

// The file with its nclx colour box saying P3 primaries and the sRGB transfer curve.
Bytes WithP3Nclx(Bytes file)
{
    // The search uses the first eight characters only, because the terminating zero is not in the
    // file.
    const char box[] = "colrnclx";
    const auto at = std::search(file.begin(), file.end(), box, box + 8);
    // The match must be followed by the four bytes written below. An empty result tells the caller
    // that the encoder wrote no such box.
    if (at == file.end() || file.end() - at < 8 + 4)
        return {};
    // Both fields are 16-bit big-endian. They are overwritten in place, so the file's length stays
    // the same and no box size or offset needs adjusting.
    auto values = at + 8;
    values[0] = 0, values[1] = 12; // colour primaries: SMPTE EG 432-1 (P3, D65)
    values[2] = 0, values[3] = 13; // transfer characteristics: IEC 61966-2-1 (sRGB)
    return file;
}

// HEIF, AVIF and JPEG XL files carry their colour information through their libraries: an
// ICC profile (HEIC, lossless JPEG XL), an nclx box of P3 primaries (AVIF), or a lossy JPEG XL
// whose decoder is asked for sRGB. The library's own tool decodes each file unconverted;
// tificc converts those pixels with the same space's profile for comparison. The lossy JPEG
// XL's decoder makes sRGB itself from its own colour space, in floating point, where the
// comparison rounds to P3 first: it is held to a wider bound.
TEST_F(ColourProfiles, LibraryFormatsWithColourInformationMatchTificc)
{
    const Picture source = Blocks();
    const Bytes p3 = DisplayP3();
    const std::string png = Write("p3.png", PngBytes(source, {Iccp(p3)}));
    const std::string plainPng = Write("plain.png", PngBytes(source, {}));
    Run("heif-enc -L " + png + " -o " + Path("prof.heic"));
    // Made from the PNG without a profile, so that the nclx box is the only colour information.
    // Full chroma and the identity matrix keep the RGB values exact in a lossless file.
    Run("heif-enc -L -A -p chroma=444 --matrix_coefficients=0 " + plainPng + " -o " + Path("plain.avif"));
    const Bytes nclx = WithP3Nclx(Read(Path("plain.avif")));
    ASSERT_FALSE(nclx.empty());
    Write("nclx.avif", nclx);
    Run("cjxl -d 0 " + png + " " + Path("lossless.jxl"));
    Run("cjxl -d 0.5 " + png + " " + Path("lossy.jxl"));
    const struct {
        const char* file;
        const char* tool;
        // Lambdas without captures convert to plain function pointers, which lets readers of
        // different kinds share one table.
        GlobalBlock (*read)(const std::string&);
        int bound;
    } cases[] = {
        {"prof.heic", "heif-convert", [](const std::string& f) { return ReadHeifFile(f); }, 2},
        {"nclx.avif", "heif-convert", [](const std::string& f) { return ReadHeifFile(f); }, 2},
        {"lossless.jxl", "djxl", [](const std::string& f) { return ReadJxlFile(f); }, 2},
        {"lossy.jxl", "djxl", [](const std::string& f) { return ReadJxlFile(f); }, 8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Run(std::string(c.tool) + " " + Path(c.file) + " " + Path("decoded.png"));
        const auto decoded = Tool("pngtopam " + Path("decoded.png"), "decoded");
        ASSERT_TRUE(decoded);
        // The decoded pixels are still P3 values, so they are wrapped with the P3 profile; this
        // fits all cases because each file was made or marked as P3.
        Run("tificc " + Write("decoded.tif", TiffBytes(*decoded, p3)) + " " + Path("converted.tif"));
        const auto expected = Tool("tifftopnm -quiet " + Path("converted.tif"), "converted");
        const auto shown = FromDib(c.read(Path(c.file)));
        ASSERT_TRUE(expected && shown);
        EXPECT_LE(LargestDifference(*shown, *expected), c.bound);
        // Compared with the tool's own decoding, not with the source, so that loss in encoding
        // cannot pass for a conversion.
        EXPECT_GT(LargestDifference(*shown, *decoded), 20);
    }
}

TEST_F(ColourProfiles, LosslessFormatsWithoutUsableProfileAreShownAsTheyStand)
{
    const Picture source = Blocks();
    const Bytes damaged = Damaged(DisplayP3());
    const Bytes p3 = DisplayP3();
    const Bytes truncated(p3.begin(), p3.begin() + static_cast<std::ptrdiff_t>(p3.size() / 2));
    const std::string ppm = Write("source.ppm", Ppm(source));
    Run("cwebp -quiet -lossless -exact " + ppm + " -o " + Path("plain.webp"));
    Run("webpmux -set icc " + Write("damaged.icc", damaged) + " " + Path("plain.webp") + " -o " + Path("damaged.webp"));
    Bytes outside = TiffBytes(source, p3);
    // The file ends with the last entry's four-byte value and the four-byte link to the next
    // directory. The value changed is thus the profile's offset, which now points just past the
    // last byte.
    StoreU32LE(outside.data() + outside.size() - 4 - 4, static_cast<std::uint32_t>(outside.size())); // its offset
    const struct {
        const char* name;
        std::optional<Picture> shown;
    } cases[] = {
        {"TIFF without profile", FromDib(ReadTiffFile(Write("a.tif", TiffBytes(source, {}))))},
        {"TIFF with damaged profile", FromDib(ReadTiffFile(Write("b.tif", TiffBytes(source, damaged))))},
        {"TIFF with truncated profile", FromDib(ReadTiffFile(Write("c.tif", TiffBytes(source, truncated))))},
        {"TIFF with profile beyond the file", FromDib(ReadTiffFile(Write("d.tif", outside)))},
        {"PNG without profile", FromDib(ReadPngFile(Write("a.png", PngBytes(source, {}))))},
        {"PNG with damaged profile", FromDib(ReadPngFile(Write("b.png", PngBytes(source, {Iccp(damaged)}))))},
        {"PNG with a grey profile", FromDib(ReadPngFile(Write("c.png", PngBytes(source, {Iccp(GreyProfile())}))))},
        {"WebP without profile", FromDib(ReadWebpFile(Path("plain.webp")))},
        {"WebP with damaged profile", FromDib(ReadWebpFile(Path("damaged.webp")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.shown);
        // These files are all lossless, so a picture left alone matches the source in every byte,
        // and a difference of 1 already means something was converted.
        EXPECT_EQ(LargestDifference(*c.shown, source), 0);
    }
}

// Exports hold the converted pixels: the writers write no profile, so that every reader
// takes what they hold as sRGB.
TEST_F(ColourProfiles, ExportsHoldTheConvertedPixels)
{
    const Picture source = Blocks();
    const Bytes plain = PlainJpeg(source, Path("plain.jpg"));
    const std::string wide = Write("wide.jpg", WithMarkers(plain, Whole(DisplayP3())));
    const auto shown = DecodeJpeg(wide);
    ASSERT_TRUE(shown);
    // Shows that the picture to be exported was converted. Without this, the comparison after the
    // export would also hold for a picture that ignored its profile.
    ASSERT_GT(LargestDifference(*shown, *DecodeJpeg(Path("plain.jpg")), true), 20);
    ExportOptions options; // as the export dialogs open
    for (const char* name : {"export.png", "export.tif", "export.bmp"}) {
        SCOPED_TRACE(name);
        // The source is loaded anew for each format, so no save can affect the next.
        CTambFmt2Bmp picture(nullptr, nullptr, wide.c_str(), SRCCOPY, 0, 0);
        ASSERT_EQ(picture.valid, 1);
        ASSERT_EQ(picture.Save(Path(name).c_str(), options), 1);
        CTambFmt2Bmp exported(nullptr, nullptr, Path(name).c_str(), SRCCOPY, 0, 0);
        ASSERT_EQ(exported.valid, 1);
        // Zero difference means that the reader did not convert the exported file a second time,
        // as it would if the P3 profile had been written along.
        EXPECT_EQ(LargestDifference(FromDib(exported.info), *shown), 0);
    }
    // The PNG export carries no colour chunk another program could apply a second time.
    const Bytes png = Read(Path("export.png"));
    for (const char* chunk : {"iCCP", "gAMA", "cHRM"})
        EXPECT_EQ(std::search(png.begin(), png.end(), chunk, chunk + 4), png.end()) << chunk;
}

// Every frame of an animated WebP with an ICCP chunk is shown converted, as its still first
// frame is.
TEST_F(ColourProfiles, AnimatedWebpFramesGoThroughTheProfile)
{
    const Picture first = Blocks();
    Picture second = first;
    // This reverses bytes, not pixels, so besides turning the picture by 180 degrees it swaps red
    // and blue: (200, 120, 60) becomes (60, 120, 200).
    std::reverse(second.rgb.begin(), second.rgb.end()); // another picture of the same colours
    const Bytes p3 = DisplayP3();
    Run("img2webp -lossless -d 100 " + Write("1.png", PngBytes(first, {})) + " " +
        Write("2.png", PngBytes(second, {})) + " -o " + Path("plain.webp"));
    Run("webpmux -set icc " + Write("p3.icc", p3) + " " + Path("plain.webp") + " -o " + Path("p3.webp"));
    const auto decoder = OpenWebpAnimation(Read(Path("p3.webp")));
    ASSERT_NE(decoder, nullptr);
    // The cast gives both list elements the type const Picture*; without it the list's type could
    // not be deduced.
    for (const Picture* frame : {&first, static_cast<const Picture*>(&second)}) {
        SCOPED_TRACE(frame == &first ? "first frame" : "second frame");
        // Each call moves the decoder on by one frame and must come before the canvas is read, for
        // the first frame as well. The loop therefore has to follow the order in which img2webp
        // was given the pictures.
        ASSERT_TRUE(decoder->Next());
        const auto shown = FromDib(CanvasAsPackedDib(*decoder));
        Run("tificc " + Write("frame.tif", TiffBytes(*frame, p3)) + " " + Path("converted.tif"));
        const auto expected = Tool("tifftopnm -quiet " + Path("converted.tif"), "converted");
        ASSERT_TRUE(shown && expected);
        EXPECT_LE(LargestDifference(*shown, *expected), 2);
        // Compares with the frame's own source, so a second frame left unconverted fails even if
        // the first one is right.
        EXPECT_GT(LargestDifference(*shown, *frame), 20);
    }
    // Without the chunk the frames are shown as they stand.
    const auto plain = OpenWebpAnimation(Read(Path("plain.webp")));
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(plain->Next());
    const auto shown = FromDib(CanvasAsPackedDib(*plain));
    ASSERT_TRUE(shown);
    EXPECT_EQ(LargestDifference(*shown, first), 0);
}

// Readers on worker threads convert at the same time without sharing anything: each
// thread's pictures come out as one thread alone makes them (and ThreadSanitizer, in the
// threaded test run, sees no race).
class ColourConversionWorkers : public ColourProfiles {};

TEST_F(ColourConversionWorkers, ThreadsConvertAtOnceAsOneThreadDoes)
{
    const Picture source = Blocks();
    const Bytes p3 = DisplayP3();
    const Bytes adobe = AdobeRgb();
    const std::string png = Write("adobe.png", PngBytes(source, {Iccp(adobe)}));
    const std::string tif = Write("p3.tif", TiffBytes(source, p3));
    const std::string linear = Write("linear.png", PngBytes(source, {{"gAMA", BigEndian32(100000)}}));
    // Run by all threads at once. It only reads the captured paths, and every call builds its own
    // result.
    const auto readAll = [&] {
        std::vector<std::optional<Picture>> shown;
        shown.push_back(FromDib(ReadPngFile(linear)));
        shown.push_back(FromDib(ReadPngFile(png)));
        shown.push_back(FromDib(ReadTiffFile(tif)));
        return shown;
    };
    // Made before any thread starts and not changed afterwards, so the threads can read it without
    // a lock.
    const auto alone = readAll();
    for (const auto& p : alone)
        ASSERT_TRUE(p);
    // Index 2 is the TIFF. If the pictures were not converted at all, the threads would agree with
    // each other and prove nothing.
    ASSERT_GT(LargestDifference(*alone[2], source), 20);
    constexpr int kThreads = 4;
    // One counter per thread: each thread writes only its own element and the vector is not
    // resized, so no lock or atomic is needed.
    std::vector<int> mismatches(kThreads, 0);
    std::vector<std::thread> threads;
    // The thread number is captured by value, since t changes while the threads are already
    // running.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            // Repeating the reads makes it likelier that conversions overlap: 4 threads, 5 rounds
            // and 3 pictures make 60 comparisons.
            for (int round = 0; round < 5; ++round) {
                const auto shown = readAll();
                for (std::size_t i = 0; i < shown.size(); ++i)
                    if (!shown[i] || LargestDifference(*shown[i], *alone[i]) != 0)
                        ++mismatches[static_cast<std::size_t>(t)];
            }
        });
    // The counters may be read only after every thread has been joined.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(kThreads, 0));
}

} // namespace
