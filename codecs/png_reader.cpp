// ReadPngFile: libpng decodes the rows, already turned into 8-bit grey, palette indices or
// blue-green-red by its transformations; rows with alpha are composed over white here.
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "codecs/colour_profile.h"
#include "codecs/dib_access.h"
#include "codecs/png_codec.h"
#include "codecs/png_library.h"
#include "dib/alpha_over_white.h"
#include "dib/averaged_rows.h"
#include "dib/row_reduction.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

// Ancillary chunks (text, profiles) larger than this, once decompressed, are refused, so
// that a compressed text chunk cannot ask for unbounded memory.
constexpr png_alloc_size_t kMaxChunkBytes = png_alloc_size_t{8} << 20;
constexpr int kGreyLevels = 256;
// The longest side a reduced decode plans for: the pictures' own limit.
constexpr png_uint_32 kLargestSide = 32767;

struct MemoryInput {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (count > in->bytes.size() - in->at)
        png_error(png, "the file ends early");
    std::memcpy(out, in->bytes.data() + in->at, count);
    in->at += count;
}

// The file read in pieces as libpng asks for it, so that a file of huge ancillary chunks,
// which libpng skips, costs no more memory than a small one. The chunk headers are checked
// as they pass: a chunk that claims more bytes than the file holds ends the read before
// libpng allocates its claim (what ChunksFitTheFile does for a file in memory).
class FileInput {
public:
    explicit FileInput(std::string_view path) : fd_(OpenOrdinaryFileForReading(path))
    {
        struct stat st {};
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0)
            size_ = static_cast<std::uint64_t>(st.st_size);
    }
    ~FileInput()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileInput(const FileInput&) = delete;
    FileInput& operator=(const FileInput&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Reads count bytes; false when the file ends early or a chunk claims too much.
    bool Read(std::uint8_t* out, std::size_t count)
    {
        if (count > size_ - at_)
            return false;
        for (std::size_t done = 0; done < count;) {
            if (buffered_ == used_) {
                ssize_t n = 0;
                do
                    n = ::read(fd_, buffer_.data(), buffer_.size());
                while (n < 0 && errno == EINTR);
                if (n <= 0)
                    return false;
                buffered_ = static_cast<std::size_t>(n);
                used_ = 0;
            }
            const std::size_t piece = std::min(count - done, buffered_ - used_);
            std::memcpy(out + done, buffer_.data() + used_, piece);
            used_ += piece;
            done += piece;
        }
        return WatchChunks(out, count);
    }

private:
    bool WatchChunks(const std::uint8_t* bytes, std::size_t count)
    {
        for (std::size_t i = 0; i < count;) {
            const std::uint64_t position = at_ + i;
            if (position < nextChunk_) {
                i += static_cast<std::size_t>(std::min<std::uint64_t>(count - i, nextChunk_ - position));
                continue;
            }
            const std::size_t k = static_cast<std::size_t>(position - nextChunk_);
            header_[k] = bytes[i++];
            if (k == 3) {
                const std::uint64_t length = LoadU32BE(header_.data());
                if (length > size_ - nextChunk_ - std::min<std::uint64_t>(size_ - nextChunk_, 12))
                    return false;
                nextChunk_ += 12 + length;
            }
        }
        at_ += count;
        return true;
    }

    int fd_ = -1;
    std::uint64_t size_ = 0;
    std::uint64_t at_ = 0;
    std::uint64_t nextChunk_ = 8; // after the signature
    std::array<std::uint8_t, 4> header_{};
    std::array<std::uint8_t, std::size_t{64} * 1024> buffer_{};
    std::size_t buffered_ = 0;
    std::size_t used_ = 0;
};

void ReadFromFile(png_structp png, png_bytep out, png_size_t count)
{
    if (!static_cast<FileInput*>(png_get_io_ptr(png))->Read(out, count))
        png_error(png, "the file ends early, or a chunk claims more than it holds");
}

// The chunks the reader has no use for. libpng skips them unread instead of keeping them, so
// that compressed text chunks can never add up to unbounded memory. (The colour chunks are
// read: iCCP within the chunk bound.)
constexpr png_byte kIgnoredChunks[] = "bKGD\0eXIf\0hIST\0iTXt\0oFFs\0pCAL\0pHYs\0"
                                      "sBIT\0sCAL\0sPLT\0tEXt\0tIME\0zTXt";
constexpr int kIgnoredChunkCount = 13;

// A file gamma this near 1/2.2, with sRGB's primaries or none recorded, is what sRGB
// pictures record: they are shown as they stand.
bool NearlySrgb(double fileGamma, const Chromaticities* recorded)
{
    if (fileGamma < 0.44 || fileGamma > 0.46)
        return false;
    if (!recorded)
        return true;
    const Chromaticities& s = kSrgbChromaticities;
    const double pairs[][2] = {{recorded->whiteX, s.whiteX}, {recorded->whiteY, s.whiteY}, {recorded->redX, s.redX},
                               {recorded->redY, s.redY},     {recorded->greenX, s.greenX}, {recorded->greenY, s.greenY},
                               {recorded->blueX, s.blueX},   {recorded->blueY, s.blueY}};
    for (const auto& p : pairs)
        if (p[0] < p[1] - 0.01 || p[0] > p[1] + 0.01)
            return false;
    return true;
}

// The colour space the file records, as an ICC profile: its iCCP profile, or one built from
// gAMA (and for colour cHRM); none for an sRGB chunk, for no colour chunk at all, and for a
// gamma and primaries that are sRGB's.
std::vector<std::uint8_t> ColourProfileOf(png_structp png, png_infop info, bool grey)
{
    if (png_get_valid(png, info, PNG_INFO_sRGB))
        return {};
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 length = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &length) && profile && length > 0 &&
        length <= kMaxColourProfileBytes)
        return {profile, profile + length};
    double fileGamma = 0;
    if (!png_get_gAMA(png, info, &fileGamma) || fileGamma <= 0)
        return {};
    Chromaticities space = kSrgbChromaticities;
    const bool hasPrimaries = !grey && png_get_cHRM(png, info, &space.whiteX, &space.whiteY, &space.redX, &space.redY,
                                                    &space.greenX, &space.greenY, &space.blueX, &space.blueY);
    if (NearlySrgb(fileGamma, hasPrimaries ? &space : nullptr))
        return {};
    const TransferCurve curve = TransferCurve::Power(1.0 / fileGamma);
    return grey ? MakeGreyProfile(curve) : MakeRgbProfile(space, curve);
}

// Every chunk lies inside the file. libpng allocates a chunk's stated length before it
// reads the chunk, so a file that claims a chunk longer than itself is refused here.
bool ChunksFitTheFile(std::span<const std::uint8_t> bytes)
{
    std::size_t at = 8;
    while (at + 12 <= bytes.size()) {
        const std::uint32_t length = LoadU32BE(bytes.data() + at);
        if (length > bytes.size() - at - 12)
            return false;
        if (std::memcmp(bytes.data() + at + 4, "IEND", 4) == 0)
            return true;
        at += 12 + std::size_t{length};
    }
    return true;
}

// Owns libpng's read structures.
struct PngReadHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    PngReadHandles(const PngReadHandles&) = delete;
    PngReadHandles& operator=(const PngReadHandles&) = delete;
    PngReadHandles()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, PngLeaveOnError, PngIgnoreWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReadHandles()
    {
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// What libpng delivers per pixel after the transformations.
enum class RowKind {
    kIndex,     // palette index, straight into the DIB
    kGrey,      // grey level, straight into the DIB
    kGreyAlpha, // grey and alpha, composed into a grey level
    kBgr,       // blue, green, red, straight into the DIB
    kBgra,      // blue, green, red and alpha, composed into blue, green, red
};

std::uint8_t* DibRowFromTop(GlobalBlock& dib, std::size_t pixelOffset, std::size_t stride, std::size_t height,
                            std::size_t y)
{
    return dib.data() + pixelOffset + (height - 1 - y) * stride;
}

void ComposeRow(RowKind kind, const std::uint8_t* in, std::uint8_t* out, std::size_t width)
{
    if (kind == RowKind::kGreyAlpha) {
        for (std::size_t x = 0; x < width; ++x)
            out[x] = ComposeOverWhite(in[2 * x], in[2 * x + 1]);
        return;
    }
    for (std::size_t x = 0; x < width; ++x, in += 4, out += 3) {
        out[0] = ComposeOverWhite(in[0], in[3]);
        out[1] = ComposeOverWhite(in[1], in[3]);
        out[2] = ComposeOverWhite(in[2], in[3]);
    }
}

// The palette, its transparency composed over white; count colours of it are set.
using Palette = std::array<RGBQUAD, kGreyLevels>;
int ComposedPalette(png_structp png, png_infop info, Palette& out)
{
    png_colorp palette = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &palette, &count);
    png_bytep alpha = nullptr;
    int alphaCount = 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_get_tRNS(png, info, &alpha, &alphaCount, nullptr);
    count = std::clamp(count, 0, kGreyLevels);
    for (int i = 0; i < count; ++i) {
        const unsigned a = i < alphaCount ? alpha[i] : 255;
        out[static_cast<std::size_t>(i)] = RGBQUAD{ComposeOverWhite(palette[i].blue, a),
                                                   ComposeOverWhite(palette[i].green, a),
                                                   ComposeOverWhite(palette[i].red, a), 0};
    }
    return count;
}

// The palette as the DIB's colour table.
void StorePalette(png_structp png, png_infop info, GlobalBlock& dib)
{
    Palette palette{};
    const int count = ComposedPalette(png, info, palette);
    for (int i = 0; i < count; ++i)
        StoreDibColor(dib.bytes(), static_cast<std::size_t>(i), palette[static_cast<std::size_t>(i)]);
}

int PaletteSize(png_structp png, png_infop info)
{
    png_colorp palette = nullptr;
    int count = 0;
    if (!png_get_PLTE(png, info, &palette, &count) || count < 1 || count > kGreyLevels)
        png_error(png, "no usable palette");
    return count;
}

// Bytes per pixel of a row as libpng delivers it, and once composed.
std::size_t DeliveredBytes(RowKind kind)
{
    return kind == RowKind::kBgra ? 4 : kind == RowKind::kGreyAlpha ? 2 : kind == RowKind::kBgr ? 3 : 1;
}
std::size_t ComposedBytes(RowKind kind) { return kind == RowKind::kBgr || kind == RowKind::kBgra ? 3 : 1; }

// The rows of a reduced decode: every row is decoded through one buffer (a pass's rows one by
// one for an interlaced file, which then needs no buffer of the whole picture), and only the
// kept pixels of the kept rows are composed and stored.
void ReadReducedRows(png_structp png, RowKind kind, bool interlaced, std::size_t width, std::size_t height,
                     GlobalBlock& rows, ReducedRows& out)
{
    const bool straight = kind == RowKind::kIndex || kind == RowKind::kGrey || kind == RowKind::kBgr;
    std::uint8_t* decoded = rows.data();
    std::uint8_t* composed = rows.data() + DeliveredBytes(kind) * width;
    if (!interlaced) {
        for (std::size_t y = 0; y < height; ++y) {
            png_read_row(png, decoded, nullptr);
            if (!out.Keeps(static_cast<std::int64_t>(y)))
                continue;
            if (!straight)
                ComposeRow(kind, decoded, composed, width);
            out.PutRow(static_cast<std::int64_t>(y), straight ? decoded : composed);
        }
        return;
    }
    const std::size_t bytes = ComposedBytes(kind);
    const auto& columns = out.Plan().columns;
    for (int pass = 0; pass < 7; ++pass) {
        const std::size_t passWidth = PNG_PASS_COLS(width, pass);
        const std::size_t passHeight = PNG_PASS_ROWS(height, pass);
        if (passWidth == 0 || passHeight == 0)
            continue;
        const std::size_t firstColumn = PNG_PASS_START_COL(pass);
        const std::size_t columnStep = std::size_t{1} << PNG_PASS_COL_SHIFT(pass);
        for (std::size_t r = 0; r < passHeight; ++r) {
            png_read_row(png, decoded, nullptr);
            const auto y = static_cast<std::int64_t>(PNG_ROW_FROM_PASS_ROW(r, pass));
            if (!out.Keeps(y))
                continue;
            if (!straight)
                ComposeRow(kind, decoded, composed, passWidth);
            const std::uint8_t* pixels = straight ? decoded : composed;
            for (const int x : columns) {
                const auto column = static_cast<std::size_t>(x);
                if (column >= firstColumn && (column - firstColumn) % columnStep == 0)
                    out.PutPixel(y, x, pixels + (column - firstColumn) / columnStep * bytes);
            }
        }
    }
}

// The rows of the full-size view's decode, averaged as they come (not interlaced).
void ReadAveragedRows(png_structp png, RowKind kind, std::size_t width, std::size_t height, GlobalBlock& rows,
                      AveragedRows& out)
{
    const bool straight = kind == RowKind::kIndex || kind == RowKind::kGrey || kind == RowKind::kBgr;
    std::uint8_t* decoded = rows.data();
    std::uint8_t* composed = rows.data() + DeliveredBytes(kind) * width;
    for (std::size_t y = 0; y < height; ++y) {
        png_read_row(png, decoded, nullptr);
        if (!straight)
            ComposeRow(kind, decoded, composed, width);
        out.PutRow(static_cast<std::int64_t>(y), straight ? decoded : composed);
    }
    out.Finish();
}

// The decoding proper. libpng leaves through longjmp on an error, so nothing here owns
// memory: the DIB, the row buffer, the averaging and the colour profile belong to the
// caller, who drops them on failure. With a reduction whose plan applies, the DIB holds only
// the reduced picture; for the view, the averaged one.
bool Decode(png_structp png, png_infop info, void* in, png_rw_ptr read, GlobalBlock& dib, GlobalBlock& rows,
            std::optional<AveragedRows>& averaged, std::vector<std::uint8_t>& profile, ReducedRead* reduce)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, in, read);
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
    png_read_info(png, info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    int interlace = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, &interlace, nullptr, nullptr);
    const bool transparentColour = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    RowKind kind = RowKind::kBgr;
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        kind = RowKind::kIndex;
        png_set_packing(png);
    } else if ((colorType & PNG_COLOR_MASK_COLOR) == 0) {
        kind = (colorType & PNG_COLOR_MASK_ALPHA) || transparentColour ? RowKind::kGreyAlpha : RowKind::kGrey;
        png_set_expand_gray_1_2_4_to_8(png);
    } else {
        kind = (colorType & PNG_COLOR_MASK_ALPHA) || transparentColour ? RowKind::kBgra : RowKind::kBgr;
        png_set_bgr(png);
    }
    profile = ColourProfileOf(png, info, (colorType & PNG_COLOR_MASK_COLOR) == 0);
    if (colorType != PNG_COLOR_TYPE_PALETTE && transparentColour)
        png_set_tRNS_to_alpha(png);
    png_set_scale_16(png);
    const std::optional<RowReduction> plan = reduce && width <= kLargestSide && height <= kLargestSide
                                                 ? PlanRowReduction(static_cast<int>(width), static_cast<int>(height),
                                                                    reduce->box)
                                                 : std::nullopt;
    // The full-size view averages the rows of a file that is not interlaced; index rows
    // become colours.
    const int factor = plan || interlace != PNG_INTERLACE_NONE || width > kLargestSide || height > kLargestSide
                           ? 1
                           : ViewReductionFactorFor(static_cast<int>(width), static_cast<int>(height), reduce);
    const bool averaging = factor > 1;
    // A reduced decode takes an interlaced file's passes as they come.
    const int passes = plan ? 1 : png_set_interlace_handling(png);
    png_read_update_info(png, info);

    // The DIB, refused above 1 GiB before anything of the picture's size is allocated.
    const int dibBits = kind == RowKind::kBgr || kind == RowKind::kBgra || (averaging && kind == RowKind::kIndex) ? 24
                                                                                                                  : 8;
    const auto averagedSide = [factor](png_uint_32 side) {
        return static_cast<std::size_t>(AveragedSide(static_cast<int>(side), factor));
    };
    const std::size_t dibWidth = plan ? static_cast<std::size_t>(plan->Width()) : averagedSide(width);
    const std::size_t dibHeight = plan ? static_cast<std::size_t>(plan->Height()) : averagedSide(height);
    const std::size_t stride = DibStride(dibWidth, static_cast<unsigned>(dibBits));
    if (std::uint64_t{stride} * dibHeight > GlobalBlock::kMaxSize)
        return false;
    const int colours = kind == RowKind::kIndex && !averaging ? PaletteSize(png, info) : dibBits == 8 ? kGreyLevels : 0;
    const std::size_t slots = static_cast<std::size_t>(colours);
    dib = AllocateDib(MakeInfoHeader(static_cast<LONG>(dibWidth), static_cast<LONG>(dibHeight),
                                     static_cast<WORD>(dibBits), static_cast<DWORD>(stride * dibHeight),
                                     static_cast<DWORD>(colours)),
                      slots);
    if (!dib)
        return false;
    if (kind == RowKind::kIndex && !averaging) {
        StorePalette(png, info, dib);
    } else if (dibBits == 8) {
        for (int i = 0; i < kGreyLevels; ++i) {
            const auto g = static_cast<BYTE>(i);
            StoreDibColor(dib.bytes(), static_cast<std::size_t>(i), RGBQUAD{g, g, g, 0});
        }
    }

    const std::size_t rowBytes = png_get_rowbytes(png, info);
    const bool straight = kind == RowKind::kIndex || kind == RowKind::kGrey || kind == RowKind::kBgr;
    const std::size_t pixelOffset = kBitmapInfoHeaderSize + 4 * slots;
    if (plan) {
        if (rowBytes != DeliveredBytes(kind) * width)
            return false;
        rows = GlobalBlock::Allocate(rowBytes + ComposedBytes(kind) * width);
        if (!rows)
            return false;
        ReducedRows out(*plan, dibBits, dib.data() + pixelOffset, stride);
        ReadReducedRows(png, kind, interlace == PNG_INTERLACE_ADAM7, width, height, rows, out);
        reduce->reduced = true;
        reduce->fileWidth = static_cast<int>(width);
        reduce->fileHeight = static_cast<int>(height);
    }
    if (averaging) {
        if (rowBytes != DeliveredBytes(kind) * width)
            return false;
        rows = GlobalBlock::Allocate(rowBytes + ComposedBytes(kind) * width);
        if (!rows)
            return false;
        Palette palette{};
        const int count = kind == RowKind::kIndex ? ComposedPalette(png, info, palette) : 0;
        if (kind == RowKind::kIndex && count < 1)
            return false;
        averaged.emplace(static_cast<int>(width), static_cast<int>(height), factor,
                         kind == RowKind::kIndex ? 8 : dibBits,
                         std::span<const RGBQUAD>(palette.data(), static_cast<std::size_t>(count)),
                         dib.data() + pixelOffset, stride);
        ReadAveragedRows(png, kind, width, height, rows, *averaged);
        reduce->scaled = true;
        reduce->fileWidth = static_cast<int>(width);
        reduce->fileHeight = static_cast<int>(height);
        return true;
    }
    if (!plan && straight && rowBytes > stride)
        return false;
    // Rows with alpha are read into a buffer first: one row, or all of them when the rows
    // come in interlace passes.
    if (!plan && !straight) {
        const std::uint64_t buffered = std::uint64_t{rowBytes} * (passes > 1 ? height : 1);
        if (buffered > GlobalBlock::kMaxSize)
            return false;
        rows = GlobalBlock::Allocate(static_cast<std::size_t>(buffered));
        if (!rows)
            return false;
    }
    for (int pass = 0; pass < (plan ? 0 : passes); ++pass)
        for (std::size_t y = 0; y < height; ++y) {
            std::uint8_t* target = straight ? DibRowFromTop(dib, pixelOffset, stride, height, y)
                                            : rows.data() + (passes > 1 ? y * rowBytes : 0);
            png_read_row(png, target, nullptr);
            if (!straight && pass == passes - 1)
                ComposeRow(kind, target, DibRowFromTop(dib, pixelOffset, stride, height, y), width);
        }
    // Indices beyond a short palette show its first colour.
    if (kind == RowKind::kIndex && colours < kGreyLevels)
        for (std::size_t y = 0; y < dibHeight; ++y) {
            std::uint8_t* row = DibRowFromTop(dib, pixelOffset, stride, dibHeight, y);
            for (std::size_t x = 0; x < dibWidth; ++x)
                if (row[x] >= colours)
                    row[x] = 0;
        }
    return true;
}

} // namespace

namespace {

// The picture from a source whose signature has been checked: signatureRead of its bytes are
// already taken (0 or 8), the rest come through read.
GlobalBlock ReadPngFrom(void* source, png_rw_ptr read, int signatureRead, ReducedRead* reduce)
{
    PngReadHandles handles;
    if (!handles.png || !handles.info)
        return {};
    png_set_sig_bytes(handles.png, signatureRead);
    GlobalBlock dib;
    GlobalBlock rows;
    std::optional<AveragedRows> averaged;
    std::vector<std::uint8_t> profile;
    if (!Decode(handles.png, handles.info, source, read, dib, rows, averaged, profile, reduce))
        return {};
    ConvertDibToSrgb(dib, profile);
    return dib;
}

} // namespace

GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes) { return ReadPngFromBytes(bytes, nullptr); }

GlobalBlock ReadPngFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce)
{
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0 || !ChunksFitTheFile(bytes))
        return {};
    MemoryInput in{bytes};
    return ReadPngFrom(&in, ReadFromMemory, 0, reduce);
}

GlobalBlock ReadPngFile(std::string_view path) { return ReadPngFile(path, nullptr); }

GlobalBlock ReadPngFile(std::string_view path, ReducedRead* reduce)
{
    FileInput in(path);
    std::array<std::uint8_t, 8> signature{};
    if (!in.IsOpen() || !in.Read(signature.data(), signature.size()) || png_sig_cmp(signature.data(), 0, 8) != 0)
        return {};
    return ReadPngFrom(&in, ReadFromFile, 8, reduce);
}
