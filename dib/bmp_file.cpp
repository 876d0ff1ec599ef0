#include "dib/bmp_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "dib/claim_check.h"
#include "dib/dib_header.h"
#include "dib/packed_dib.h"
#include "platform/kernel/byte_reader.h"
#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"

namespace {

constexpr WORD kBmpSignature = 0x4D42; // "BM"
// Back from the end of a 40-byte read to just behind a 12-byte core header.
constexpr std::size_t kCoreHeaderRewind = kBitmapInfoHeaderSize - kBitmapCoreHeaderSize;
constexpr DWORD kMaxColorCount = 256;
// File header, info header and the largest colour table: all that is parsed; the pixel
// data behind it is only copied.
constexpr std::size_t kHeadSize = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * kMaxColorCount;

// A BMP file as the reader sees it: its first bytes, its size, and a way to copy out
// bytes at an offset (returning how many the file held).
struct BmpSource {
    std::span<const std::uint8_t> head;
    std::uint64_t size = 0;
    std::function<std::size_t(std::uint64_t offset, std::span<std::uint8_t> out)> readAt;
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

bool IsSupportedBitCount(WORD bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

// Reads the colour table behind the header: RGBQUADs, or RGBTRIPLEs of a core file widened
// into RGBQUADs. A short file leaves the missing entries 0.
void ReadColorTable(ByteReader& r, bool core, DWORD colors, std::span<std::uint8_t> dib)
{
    const std::size_t entrySize = core ? 3 : 4;
    const auto table = r.view(std::min(entrySize * colors, r.remaining()));
    if (!core) {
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
    const std::uint64_t expansion = header.biCompression == BI_RLE8   ? kRle8Expansion
                                    : header.biCompression == BI_RLE4 ? kRle4Expansion
                                                                      : kUncompressedExpansion;
    if (header.biCompression != BI_RGB)
        dataBytes = std::min<std::uint64_t>(dataBytes, header.biSizeImage);
    return DataCouldFill(*pictureBytes, dataBytes, expansion);
}

GlobalBlock ReadBmp(const BmpSource& source)
{
    ByteReader r(source.head);
    const auto fileHeader = r.view(kBitmapFileHeaderSize);
    if (!fileHeader || LoadU16LE(fileHeader->data()) != kBmpSignature)
        return {};
    const DWORD offBits = LoadU32LE(fileHeader->data() + 10);

    const auto headerBytes = r.view(kBitmapInfoHeaderSize);
    if (!headerBytes)
        return {};
    BITMAPINFOHEADER header = *LoadInfoHeader(*headerBytes);
    const bool core = header.biSize == kBitmapCoreHeaderSize;
    if (core) {
        header = WidenCoreHeader(*headerBytes);
        r.seek(r.position() - kCoreHeaderRewind);
    }
    if (header.biSize != kBitmapInfoHeaderSize || !IsSupportedBitCount(header.biBitCount))
        return {};

    const bool topDown = header.biHeight < 0;
    if (topDown) {
        if (header.biCompression != BI_RGB || header.biHeight == INT32_MIN)
            return {};
        header.biHeight = -header.biHeight;
    }

    const auto imageSize = DibImageSize(header.biWidth, header.biHeight, header.biBitCount);
    if (!imageSize)
        return {};
    if (header.biSizeImage == 0 || (header.biCompression == BI_RGB && header.biSizeImage != *imageSize))
        header.biSizeImage = *imageSize;
    if (header.biSizeImage > kMaxDibImageSize)
        return {};

    const DWORD colors = DibColorCount(header);
    if (colors > kMaxColorCount || (header.biBitCount <= 8 && colors > (DWORD{1} << header.biBitCount)))
        return {};
    if (header.biClrUsed == 0)
        header.biClrUsed = colors;

    const std::size_t tableEnd = kBitmapInfoHeaderSize + 4 * std::size_t{colors};
    GlobalBlock dib = GlobalBlock::Allocate(tableEnd);
    if (!dib)
        return {};
    StoreInfoHeader(dib.bytes(), header);
    ReadColorTable(r, core, colors, dib.bytes());

    std::uint64_t pixelPosition = r.position();
    if (offBits != 0) {
        if (offBits > source.size)
            return {};
        pixelPosition = offBits;
    }

    if (!DataCouldFillPicture(header, source.size - pixelPosition))
        return {};
    if (!dib.Resize(tableEnd + header.biSizeImage))
        return {};
    const auto pixels = dib.bytes().subspan(tableEnd);
    source.readAt(pixelPosition, pixels);
    if (topDown)
        FlipRows(pixels, *DibRowStride(header.biWidth, header.biBitCount), static_cast<std::size_t>(header.biHeight));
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

GlobalBlock ReadBmpFromBytes(std::span<const std::uint8_t> bytes)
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
    return ReadBmp(source);
}

GlobalBlock ReadBmpFile(std::string_view path)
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
    return ReadBmp(source);
}
