#include "codecs/exif_orientation.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <libexif/exif-data.h>
#include <libexif/exif-loader.h>
#include <libexif/exif-utils.h>

#include "platform/kernel/endian.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/global_block.h"

namespace {

constexpr std::uint8_t kExifHeader[] = {'E', 'x', 'i', 'f', 0, 0};
// No EXIF block is larger: a JPEG segment holds at most 64 KiB, and the chunks of PNG and
// WebP files that are larger than this are not camera data.
constexpr std::size_t kLargestExif = std::size_t{1} << 20;
// How far into a JPEG file its APP1 segment is looked for.
constexpr std::size_t kJpegSearch = std::size_t{1} << 20;
// How many chunks of a PNG or WebP file are looked at: a file of countless empty chunks
// ends the search instead of keeping it busy.
constexpr int kMostChunks = 100000;

struct ExifDataDeleter {
    void operator()(ExifData* data) const { exif_data_unref(data); }
};
struct ExifLoaderDeleter {
    void operator()(ExifLoader* loader) const { exif_loader_unref(loader); }
};

// An ordinary file opened for reading, read at given offsets.
class FileReader {
public:
    explicit FileReader(std::string_view path) : fd_(OpenOrdinaryFileForReading(path))
    {
        struct stat status {};
        if (fd_ >= 0 && ::fstat(fd_, &status) == 0)
            size_ = static_cast<std::uint64_t>(status.st_size);
    }
    ~FileReader()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    std::uint64_t size() const { return size_; }

    // Exactly count bytes at offset, or false.
    bool ReadAt(std::uint64_t offset, std::size_t count, std::uint8_t* into) const
    {
        if (fd_ < 0 || offset > size_ || count > size_ - offset)
            return false;
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    std::vector<std::uint8_t> ReadAt(std::uint64_t offset, std::size_t count) const
    {
        std::vector<std::uint8_t> bytes(count);
        if (!ReadAt(offset, count, bytes.data()))
            bytes.clear();
        return bytes;
    }

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

// The orientation entry of the first directory of parsed EXIF data.
int OrientationOf(ExifData* data)
{
    if (data == nullptr)
        return 1;
    ExifEntry* entry = exif_content_get_entry(data->ifd[EXIF_IFD_0], EXIF_TAG_ORIENTATION);
    if (entry == nullptr || entry->format != EXIF_FORMAT_SHORT || entry->components < 1 || entry->size < 2 ||
        entry->data == nullptr)
        return 1;
    const int value = exif_get_short(entry->data, exif_data_get_byte_order(data));
    return value >= 1 && value <= 8 ? value : 1;
}

// EXIF data parsed as it stands: libexif's repairs, which add the entries a block lacks
// (an orientation among them), are left out.
std::unique_ptr<ExifData, ExifDataDeleter> Parse(std::span<const std::uint8_t> block)
{
    std::unique_ptr<ExifData, ExifDataDeleter> data(exif_data_new());
    if (!data || block.empty() || block.size() > UINT32_MAX)
        return nullptr;
    exif_data_unset_option(data.get(), EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    exif_data_load_data(data.get(), block.data(), static_cast<unsigned>(block.size()));
    return data;
}

bool HasExifHeader(std::span<const std::uint8_t> bytes)
{
    return bytes.size() >= sizeof kExifHeader &&
           std::equal(std::begin(kExifHeader), std::end(kExifHeader), bytes.begin());
}

} // namespace

int OrientationOfExif(std::span<const std::uint8_t> exif)
{
    if (HasExifHeader(exif))
        return OrientationOf(Parse(exif).get());
    // libexif takes a block with its header: the bare TIFF structure gets one in front.
    std::vector<std::uint8_t> block(std::begin(kExifHeader), std::end(kExifHeader));
    block.insert(block.end(), exif.begin(), exif.end());
    return OrientationOf(Parse(block).get());
}

int JpegOrientation(std::string_view path)
{
    // libexif's loader walks the JPEG markers to the EXIF segment; it is fed until it has
    // what it wants or the search gives up.
    FileReader file(path);
    if (!file.IsOpen())
        return 1;
    std::unique_ptr<ExifLoader, ExifLoaderDeleter> loader(exif_loader_new());
    if (!loader)
        return 1;
    std::uint8_t buffer[4096];
    std::uint64_t offset = 0;
    while (offset < file.size() && offset < kJpegSearch) {
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, file.size() - offset));
        if (!file.ReadAt(offset, count, buffer))
            break;
        offset += count;
        if (!exif_loader_write(loader.get(), buffer, static_cast<unsigned>(count)))
            break;
    }
    const unsigned char* block = nullptr;
    unsigned int size = 0;
    exif_loader_get_buf(loader.get(), &block, &size);
    if (block == nullptr || size == 0)
        return 1;
    return OrientationOfExif({block, size});
}

int TiffOrientation(std::string_view path)
{
    // A TIFF file is itself the TIFF structure of an EXIF block, but its first directory may
    // lie anywhere in the file, beyond what libexif takes: the header and that directory are
    // handed over as a block of their own, the directory right after the header. The
    // orientation is a value inside its entry, so the entries need nothing else.
    FileReader file(path);
    std::uint8_t header[8];
    if (!file.ReadAt(0, sizeof header, header))
        return 1;
    const bool bigEndian = header[0] == 'M' && header[1] == 'M';
    if (!bigEndian && !(header[0] == 'I' && header[1] == 'I'))
        return 1;
    const std::uint32_t directory = bigEndian ? LoadU32BE(header + 4) : LoadU32LE(header + 4);
    std::uint8_t countBytes[2];
    if (!file.ReadAt(directory, sizeof countBytes, countBytes))
        return 1;
    const std::size_t count = bigEndian ? LoadU16BE(countBytes) : LoadU16LE(countBytes);
    const std::vector<std::uint8_t> entries = file.ReadAt(std::uint64_t{directory} + 2, 12 * count);
    if (entries.size() != 12 * count)
        return 1;
    // The header with the directory moved to offset 8, the directory, and no next directory
    // (its 4 bytes stay 0).
    std::vector<std::uint8_t> block(8 + sizeof countBytes + entries.size() + 4, 0);
    std::copy_n(header, 4, block.begin());
    if (bigEndian)
        StoreU32BE(block.data() + 4, 8);
    else
        StoreU32LE(block.data() + 4, 8);
    std::copy_n(countBytes, sizeof countBytes, block.begin() + 8);
    std::copy(entries.begin(), entries.end(), block.begin() + 8 + sizeof countBytes);
    return OrientationOfExif(block);
}

int PngOrientation(std::string_view path)
{
    // The chunks after the 8-byte signature: length (big-endian), type, data, CRC.
    FileReader file(path);
    std::uint64_t offset = 8;
    std::uint8_t chunk[8];
    for (int n = 0; n < kMostChunks && file.ReadAt(offset, sizeof chunk, chunk); ++n) {
        const std::uint32_t length = LoadU32BE(chunk);
        const std::string_view type(reinterpret_cast<const char*>(chunk + 4), 4);
        if (type == "eXIf") {
            if (length > kLargestExif)
                return 1;
            const std::vector<std::uint8_t> exif = file.ReadAt(offset + 8, length);
            return exif.empty() ? 1 : OrientationOfExif(exif);
        }
        if (type == "IEND")
            break;
        offset += std::uint64_t{12} + length;
    }
    return 1;
}

int WebpOrientation(std::string_view path)
{
    // "RIFF", size, "WEBP", then chunks: type, size (little-endian), data padded to even.
    FileReader file(path);
    std::uint64_t offset = 12;
    std::uint8_t chunk[8];
    for (int n = 0; n < kMostChunks && file.ReadAt(offset, sizeof chunk, chunk); ++n) {
        const std::string_view type(reinterpret_cast<const char*>(chunk), 4);
        const std::uint32_t length = LoadU32LE(chunk + 4);
        if (type == "EXIF") {
            if (length > kLargestExif)
                return 1;
            const std::vector<std::uint8_t> exif = file.ReadAt(offset + 8, length);
            return exif.empty() ? 1 : OrientationOfExif(exif);
        }
        offset += std::uint64_t{8} + length + (length & 1u);
    }
    return 1;
}
