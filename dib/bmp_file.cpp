#include "dib/bmp_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "dib/bmp_bitfields.h"
#include "dib/claim_check.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "dib/rle_expand.h"
#include "dib/averaged_rows.h"
#include "dib/row_reduction.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr WORD kBmpSignature = 0x4D42; // "BM"
constexpr DWORD kMaxColorCount = 256;
// The info headers read: the 40-byte one and its longer successors (52 and 56 bytes with
// channel masks, 108 with colour space, 124 with colour profile).
constexpr DWORD kLongestInfoHeader = 124;
constexpr std::size_t kMaskBytes = 16; // red, green, blue and alpha masks behind a 40-byte header
// File header, info header, masks and the largest colour table: all that is parsed; the
// pixel data behind it is only copied.
constexpr std::size_t kHeadSize = kBitmapFileHeaderSize + kLongestInfoHeader + kMaskBytes +
                                  std::size_t{4} * kMaxColorCount;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

// A BMP file as the reader sees it: its first bytes, its size, and a way to copy out
// bytes at an offset (returning how many the file held).
struct BmpSource {
    std::span<const std::uint8_t> head;
    std::uint64_t size = 0;
    std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)> readAt;

    // The row of pixel data at offset; what the file does not hold stays 0.
    void ReadRow(std::uint64_t offset, std::span<std::uint8_t> row) const
    {
        const std::size_t got = offset < size ? readAt(offset, row) : 0;
        std::fill(row.begin() + static_cast<std::ptrdiff_t>(got), row.end(), std::uint8_t{0});
    }
};

// An OS/2 core header as the info header it stands for.
BITMAPINFOHEADER WidenCoreHeader(std::span<const std::uint8_t> core)
{
    const auto width = static_cast<std::int16_t>(LoadU16LE(core.data() + 4));
    const auto height = static_cast<std::int16_t>(LoadU16LE(core.data() + 6));
    BITMAPINFOHEADER h = MakeInfoHeader(width, height, LoadU16LE(core.data() + 10), 0, 0);
    h.biPlanes = LoadU16LE(core.data() + 8);
    return h;
}

bool IsInfoHeaderSize(DWORD size)
{
    return size == kBitmapInfoHeaderSize || size == 52 || size == 56 || size == 108 || size == kLongestInfoHeader;
}

bool IsPaletteOrRgbDepth(WORD bitCount) { return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24; }

bool IsBitfieldsDepth(WORD bitCount) { return bitCount == 16 || bitCount == 32; }

// What the file header and the info header say, before any pixel is read.
struct BmpHead {
    BITMAPINFOHEADER header; // biSize 40 from here on
    bool core = false;
    DWORD offBits = 0;
    std::size_t tablePosition = 0; // where the colour table begins in the file
    BmpChannelMasks masks;         // 16 and 32 bits only
};

// Reads the channel masks: inside a header of 52 bytes or more, otherwise behind the
// 40-byte header (three masks, four with BI_ALPHABITFIELDS). Returns false when the head is
// too short for them.
bool ReadMasks(ByteReader& r, DWORD headerSize, BmpHead& head)
{
    const DWORD compression = head.header.biCompression;
    if (compression == BI_RGB) {
        head.masks = DefaultChannelMasks(head.header.biBitCount);
        return true;
    }
    const bool inHeader = headerSize > kBitmapInfoHeaderSize;
    const std::size_t count = inHeader ? (headerSize >= 56 ? 4 : 3) : (compression == BI_ALPHABITFIELDS ? 4 : 3);
    if (!r.seek(kBitmapFileHeaderSize + kBitmapInfoHeaderSize))
        return false;
    const auto masks = r.view(4 * count);
    if (!masks)
        return false;
    head.masks.red = LoadU32LE(masks->data());
    head.masks.green = LoadU32LE(masks->data() + 4);
    head.masks.blue = LoadU32LE(masks->data() + 8);
    head.masks.alpha = count == 4 ? LoadU32LE(masks->data() + 12) : 0;
    if (!inHeader)
        head.tablePosition += 4 * count;
    return true;
}

std::optional<BmpHead> ReadHead(std::span<const std::uint8_t> bytes)
{
    ByteReader r(bytes);
    const auto fileHeader = r.view(kBitmapFileHeaderSize);
    if (!fileHeader || LoadU16LE(fileHeader->data()) != kBmpSignature)
        return std::nullopt;
    BmpHead head;
    head.offBits = LoadU32LE(fileHeader->data() + 10);

    // A file holds at least 54 bytes, also with a 12-byte header.
    const auto headerBytes = r.view(kBitmapInfoHeaderSize);
    if (!headerBytes)
        return std::nullopt;
    head.header = *LoadInfoHeader(*headerBytes);
    const DWORD headerSize = head.header.biSize;
    head.core = headerSize == kBitmapCoreHeaderSize;
    if (head.core) {
        head.header = WidenCoreHeader(*headerBytes);
        head.tablePosition = kBitmapFileHeaderSize + kBitmapCoreHeaderSize;
        return head;
    }
    if (!IsInfoHeaderSize(headerSize))
        return std::nullopt;
    // The rest of the program sees the 40-byte header only.
    head.header.biSize = kBitmapInfoHeaderSize;
    head.tablePosition = kBitmapFileHeaderSize + headerSize;
    const WORD bits = head.header.biBitCount;
    const DWORD compression = head.header.biCompression;
    if (compression == BI_JPEG || compression == BI_PNG)
        return std::nullopt;
    if (IsBitfieldsDepth(bits)) {
        if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
            return std::nullopt;
        if (!ReadMasks(r, headerSize, head))
            return std::nullopt;
    } else if (compression == BI_BITFIELDS || compression == BI_ALPHABITFIELDS) {
        return std::nullopt;
    }
    return head;
}

// Reads the colour table behind the header: RGBQUADs, or RGBTRIPLEs of a core file widened
// into RGBQUADs. A short file leaves the missing entries 0.
void ReadColorTable(std::span<const std::uint8_t> bytes, const BmpHead& head, DWORD colors, std::span<std::uint8_t> dib)
{
    ByteReader r(bytes);
    if (!r.seek(head.tablePosition))
        return;
    const std::size_t entrySize = head.core ? 3 : 4;
    const auto table = r.view(std::min(entrySize * colors, r.remaining()));
    if (!head.core) {
        std::copy(table->begin(), table->end(), dib.begin() + kBitmapInfoHeaderSize);
        return;
    }
    for (std::size_t i = 0; i < table->size() / 3; ++i) {
        const auto* t = table->data() + 3 * i;
        StoreDibColor(dib, i, RGBQUAD{t[0], t[1], t[2], 0});
    }
}

// Turns the rows of a top-down picture into the bottom-up order of a DIB.
void FlipRows(std::span<std::uint8_t> pixels, std::size_t stride, std::size_t height)
{
    for (std::size_t top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(pixels.begin() + top * stride, pixels.begin() + (top + 1) * stride,
                         pixels.begin() + bottom * stride);
}

// Whether the data behind the headers could fill the picture they claim (uncompressed or
// run-length coded); a hostile file of a few bytes must not make a picture of a gigabyte.
bool DataCouldFillPicture(const BITMAPINFOHEADER& header, std::uint64_t dataBytes)
{
    const auto pictureBytes = DibImageSize(header.biWidth, header.biHeight, header.biBitCount);
    if (!pictureBytes)
        return false;
    const bool rle8 = header.biCompression == BI_RLE8;
    const bool rle4 = header.biCompression == BI_RLE4;
    if ((rle8 || rle4) && header.biSizeImage != 0)
        dataBytes = std::min<std::uint64_t>(dataBytes, header.biSizeImage);
    const std::uint64_t expansion = rle8 ? kRle8Expansion : rle4 ? kRle4Expansion : kUncompressedExpansion;
    return DataCouldFill(*pictureBytes, dataBytes, expansion);
}

// 16- and 32-bit pixels become a 24-bit DIB without a colour table, row by row.
// With a plan, only its rows are read, into the reduced picture; with a factor above 1, every
// row is averaged into the full-size view's picture.
GlobalBlock ReadBitfieldsPixels(const BmpSource& source, const BmpHead& head, std::uint64_t pixelPosition, bool topDown,
                                const RowReduction* plan, int factor)
{
    BITMAPINFOHEADER header = head.header;
    const auto sourceStride = DibRowStride(header.biWidth, header.biBitCount);
    const std::size_t fullWidth = static_cast<std::size_t>(header.biWidth);
    const std::size_t fullHeight = static_cast<std::size_t>(header.biHeight);
    if (plan) {
        header.biWidth = plan->Width();
        header.biHeight = plan->Height();
    } else if (factor > 1) {
        header.biWidth = AveragedSide(header.biWidth, factor);
        header.biHeight = AveragedSide(header.biHeight, factor);
    }
    const auto imageSize = DibImageSize(header.biWidth, header.biHeight, 24);
    if (!sourceStride || !imageSize)
        return {};
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biSizeImage = *imageSize;
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + std::size_t{*imageSize});
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), header);

    const BitfieldsToRgb convert(head.masks, head.header.biBitCount);
    const auto pixels = dib.bytes().subspan(kBitmapInfoHeaderSize);
    const std::size_t stride = pixels.size() / static_cast<std::size_t>(header.biHeight);
    std::vector<std::uint8_t> row(*sourceStride);
    if (plan) {
        ReducedRows out(*plan, 24, pixels.data(), stride);
        std::vector<std::uint8_t> converted(*DibRowStride(head.header.biWidth, 24));
        for (const int fromTop : plan->rows) {
            const std::size_t y = topDown ? static_cast<std::size_t>(fromTop)
                                          : fullHeight - 1 - static_cast<std::size_t>(fromTop);
            const std::uint64_t at = pixelPosition + std::uint64_t{y} * *sourceStride;
            // Rows the file does not hold stay 0.
            if (at >= source.size)
                continue;
            source.ReadRow(at, row);
            convert.ConvertRow(row, converted, fullWidth);
            out.PutRow(fromTop, converted.data());
        }
        return dib;
    }
    if (factor > 1) {
        AveragedRows out(head.header.biWidth, head.header.biHeight, factor, 24, {}, pixels.data(), stride);
        std::vector<std::uint8_t> converted(*DibRowStride(head.header.biWidth, 24));
        for (std::size_t y = 0; y < fullHeight; ++y) {
            const std::uint64_t at = pixelPosition + std::uint64_t{y} * *sourceStride;
            source.ReadRow(at, row);
            convert.ConvertRow(row, converted, fullWidth);
            out.PutRow(static_cast<std::int64_t>(topDown ? y : fullHeight - 1 - y), converted.data());
        }
        out.Finish();
        return dib;
    }
    const std::size_t width = fullWidth;
    const std::size_t height = fullHeight;
    for (std::size_t y = 0; y < height; ++y) {
        const std::uint64_t at = pixelPosition + std::uint64_t{y} * *sourceStride;
        // Rows the file does not hold stay 0.
        if (at >= source.size)
            break;
        source.ReadRow(at, row);
        const std::size_t target = topDown ? height - 1 - y : y;
        convert.ConvertRow(row, pixels.subspan(target * stride, stride), width);
    }
    return dib;
}

// The kept rows of an uncompressed picture, read one by one into the reduced DIB, whose
// header and colour table are those of the whole one but for its size.
GlobalBlock ReadReducedPixels(const BmpSource& source, BITMAPINFOHEADER header, std::span<const std::uint8_t> table,
                              std::uint64_t pixelPosition, bool topDown, const RowReduction& plan)
{
    const auto sourceStride = DibRowStride(header.biWidth, header.biBitCount);
    const auto imageSize = DibImageSize(plan.Width(), plan.Height(), header.biBitCount);
    if (!sourceStride || !imageSize)
        return {};
    const auto fullHeight = static_cast<std::size_t>(header.biHeight);
    header.biWidth = plan.Width();
    header.biHeight = plan.Height();
    header.biSizeImage = *imageSize;
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + table.size() + *imageSize);
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), header);
    std::copy(table.begin(), table.end(), dib.data() + kBitmapInfoHeaderSize);
    std::uint8_t* pixels = dib.data() + kBitmapInfoHeaderSize + table.size();
    ReducedRows out(plan, header.biBitCount, pixels, *DibRowStride(plan.Width(), header.biBitCount));
    std::vector<std::uint8_t> row(*sourceStride);
    for (const int fromTop : plan.rows) {
        const std::size_t y = topDown ? static_cast<std::size_t>(fromTop)
                                      : fullHeight - 1 - static_cast<std::size_t>(fromTop);
        const std::uint64_t at = pixelPosition + std::uint64_t{y} * *sourceStride;
        source.ReadRow(at, row);
        out.PutRow(fromTop, row.data());
    }
    return dib;
}

// Every row of an uncompressed picture, read one by one and averaged by factor into a
// 24-bit DIB (an 8-bit one for 8-bit grey levels) for the full-size view.
GlobalBlock ReadAveragedPixels(const BmpSource& source, const BITMAPINFOHEADER& whole,
                               std::span<const std::uint8_t> table, std::uint64_t pixelPosition, bool topDown,
                               int factor)
{
    const auto sourceStride = DibRowStride(whole.biWidth, whole.biBitCount);
    std::vector<RGBQUAD> colours(table.size() / 4);
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = RGBQUAD{table[4 * i], table[4 * i + 1], table[4 * i + 2], 0};
    const int bitCount = whole.biBitCount;
    // Indices into a table are averaged as the table's colours.
    const bool indexed = bitCount != 24;
    const auto outWidth = AveragedSide(whole.biWidth, factor);
    const auto outHeight = AveragedSide(whole.biHeight, factor);
    const auto imageSize = DibImageSize(outWidth, outHeight, 24);
    if (!sourceStride || !imageSize)
        return {};
    BITMAPINFOHEADER header = whole;
    header.biWidth = outWidth;
    header.biHeight = outHeight;
    header.biBitCount = 24;
    header.biSizeImage = *imageSize;
    header.biClrUsed = header.biClrImportant = 0;
    GlobalBlock dib = GlobalBlock::Allocate(kBitmapInfoHeaderSize + *imageSize);
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), header);
    AveragedRows out(whole.biWidth, whole.biHeight, factor, bitCount,
                     indexed ? std::span<const RGBQUAD>(colours) : std::span<const RGBQUAD>(),
                     dib.data() + kBitmapInfoHeaderSize, *DibRowStride(outWidth, 24));
    const auto fullHeight = static_cast<std::size_t>(whole.biHeight);
    std::vector<std::uint8_t> row(*sourceStride);
    for (std::size_t y = 0; y < fullHeight; ++y) {
        const std::uint64_t at = pixelPosition + std::uint64_t{y} * *sourceStride;
        source.ReadRow(at, row);
        out.PutRow(static_cast<std::int64_t>(topDown ? y : fullHeight - 1 - y), row.data());
    }
    out.Finish();
    return dib;
}

GlobalBlock ReadBmp(const BmpSource& source, ReducedRead* reduce)
{
    auto head = ReadHead(source.head);
    if (!head)
        return {};
    BITMAPINFOHEADER& header = head->header;
    const bool bitfields = IsBitfieldsDepth(header.biBitCount);
    if (!bitfields && !IsPaletteOrRgbDepth(header.biBitCount))
        return {};

    const bool topDown = header.biHeight < 0;
    if (topDown) {
        if (header.biCompression != BI_RGB && !bitfields)
            return {};
        if (header.biHeight == INT32_MIN)
            return {};
        header.biHeight = -header.biHeight;
    }

    const std::uint64_t afterTable = head->tablePosition + (head->core ? 3 : 4) * std::uint64_t{DibColorCount(header)};
    if (head->offBits != 0 && head->offBits > source.size)
        return {};
    const std::uint64_t pixelPosition = head->offBits != 0 ? head->offBits : afterTable;
    if (!DataCouldFillPicture(header, source.size - std::min(pixelPosition, source.size)))
        return {};
    // A thumbnail keeps only the rows and columns of its plan.
    const std::optional<RowReduction> plan = reduce ? PlanRowReduction(header.biWidth, header.biHeight, reduce->box)
                                                    : std::nullopt;
    if (plan) {
        reduce->fileWidth = header.biWidth;
        reduce->fileHeight = header.biHeight;
    }
    if (bitfields) {
        const int factor = plan ? 1 : ViewReductionFactorFor(header.biWidth, header.biHeight, reduce);
        GlobalBlock dib = ReadBitfieldsPixels(source, *head, pixelPosition, topDown, plan ? &*plan : nullptr, factor);
        if (plan && dib)
            reduce->reduced = true;
        if (factor > 1 && dib) {
            reduce->scaled = true;
            reduce->fileWidth = header.biWidth;
            reduce->fileHeight = header.biHeight;
        }
        return dib;
    }

    const auto imageSize = DibImageSize(header.biWidth, header.biHeight, header.biBitCount);
    if (!imageSize)
        return {};
    if (header.biSizeImage == 0 || (header.biCompression == BI_RGB && header.biSizeImage != *imageSize))
        header.biSizeImage = *imageSize;
    if (header.biSizeImage > kMaxDibImageSize)
        return {};

    const DWORD colors = DibColorCount(header);
    if (colors > kMaxColorCount || colors > (DWORD{1} << header.biBitCount))
        return {};
    if (header.biClrUsed == 0)
        header.biClrUsed = colors;

    const std::size_t tableEnd = kBitmapInfoHeaderSize + 4 * std::size_t{colors};
    GlobalBlock dib = GlobalBlock::Allocate(tableEnd);
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), header);
    ReadColorTable(source.head, *head, colors, dib.bytes());

    // The full-size view takes uncompressed rows averaged to the size it shows.
    const int factor = ViewReductionFactorFor(header.biWidth, header.biHeight, reduce);
    if (!plan && factor > 1 && header.biCompression == BI_RGB) {
        GlobalBlock averaged = ReadAveragedPixels(source, header,
                                                  dib.bytes().subspan(kBitmapInfoHeaderSize, 4 * std::size_t{colors}),
                                                  pixelPosition, topDown, factor);
        if (averaged) {
            reduce->scaled = true;
            reduce->fileWidth = header.biWidth;
            reduce->fileHeight = header.biHeight;
        }
        return averaged;
    }
    if (plan && header.biCompression == BI_RGB) {
        GlobalBlock reduced = ReadReducedPixels(source, header,
                                                dib.bytes().subspan(kBitmapInfoHeaderSize, 4 * std::size_t{colors}),
                                                pixelPosition, topDown, *plan);
        reduce->reduced = static_cast<bool>(reduced);
        return reduced;
    }
    if (!dib.Resize(tableEnd + header.biSizeImage))
        return {};
    const auto pixels = dib.bytes().subspan(tableEnd);
    source.readAt(pixelPosition, pixels);
    if (topDown)
        FlipRows(pixels, *DibRowStride(header.biWidth, header.biBitCount), static_cast<std::size_t>(header.biHeight));
    // Run-length rows are expanded into the reduced picture alone; a compression the
    // expansion does not take stays as it is, for the caller to refuse.
    if (plan && header.biCompression != BI_RGB) {
        GlobalBlock reduced = ExpandRleDib(dib, &*plan);
        if (!reduced)
            return dib;
        reduce->reduced = true;
        return reduced;
    }
    return dib;
}

// Closes a descriptor when it goes.
struct FileDescriptor {
    int fd;
    explicit FileDescriptor(int d) : fd(d) {}
    ~FileDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
};

// Reads up to out.size() bytes at offset; fewer when the file ends or a read fails.
std::size_t ReadFileAt(int fd, std::uint64_t offset, std::span<std::uint8_t> out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

} // namespace

GlobalBlock ReadBmpFromBytes(std::span<const std::uint8_t> bytes) { return ReadBmpFromBytes(bytes, nullptr); }

GlobalBlock ReadBmpFromBytes(std::span<const std::uint8_t> bytes, ReducedRead* reduce)
{
    BmpSource source;
    source.head = bytes.first(std::min(bytes.size(), kHeadSize));
    source.size = bytes.size();
    source.readAt = [bytes](std::uint64_t offset, std::span<std::uint8_t> out) -> std::size_t {
        ByteReader r(bytes);
        if (!r.seek(offset))
            return 0;
        const std::size_t n = std::min(out.size(), r.remaining());
        r.bytes(out.first(n));
        return n;
    };
    return ReadBmp(source, reduce);
}

GlobalBlock ReadBmpFile(std::string_view path) { return ReadBmpFile(path, nullptr); }

GlobalBlock ReadBmpFile(std::string_view path, ReducedRead* reduce)
{
    if (path.empty())
        return {};
    FileDescriptor file(OpenOrdinaryFileForReading(path));
    if (file.fd < 0)
        return {};
    struct stat status {};
    if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode))
        return {};
    std::array<std::uint8_t, kHeadSize> head{};
    BmpSource source;
    source.head = std::span(head).first(ReadFileAt(file.fd, 0, head));
    source.size = static_cast<std::uint64_t>(status.st_size);
    source.readAt = [fd = file.fd](std::uint64_t offset, std::span<std::uint8_t> out) {
        return ReadFileAt(fd, offset, out);
    };
    return ReadBmp(source, reduce);
}
