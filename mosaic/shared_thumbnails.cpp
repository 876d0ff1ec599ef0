#include "mosaic/shared_thumbnails.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "codecs/png_codec.h"
#include "platform/kernel/file_io.h"
#include "platform/kernel/file_uri.h"
#include "platform/kernel/md5.h"
#include "platform/kernel/replacement_file.h"

namespace {

struct SizeDirectory {
    const char* name;
    int size;
};
constexpr SizeDirectory kDirectories[] = {{"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// A shared thumbnail is a small PNG; a larger file is none of ours to decode.
constexpr std::size_t kLargestFile = std::size_t{16} * 1024 * 1024;
// How much of a picture is read for its size when a thumbnail does not say it: a JPEG's
// frame header may follow a large EXIF block.
constexpr std::size_t kHeaderBytes = std::size_t{256} * 1024;

std::uint32_t Big16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Big32(const std::uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }
std::uint32_t Little16(const std::uint8_t* p) { return std::uint32_t{p[1]} << 8 | p[0]; }
std::uint32_t Little32(const std::uint8_t* p) { return Little16(p + 2) << 16 | Little16(p); }

// A picture's size from its header alone, for BMP, GIF, PNG and JPEG files (found by their
// signatures); nullopt for another format or a header that is cut off.
std::optional<std::pair<long long, long long>> SizeFromHeader(std::string_view path)
{
    const std::vector<std::uint8_t> b = ReadFilePrefix(path, kHeaderBytes);
    const std::size_t n = b.size();
    if (n >= 26 && b[0] == 'B' && b[1] == 'M') {
        const auto height = static_cast<std::int32_t>(Little32(b.data() + 22));
        return std::pair<long long, long long>{static_cast<std::int32_t>(Little32(b.data() + 18)),
                                               height < 0 ? -static_cast<long long>(height) : height};
    }
    if (n >= 10 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
        return std::pair<long long, long long>{Little16(b.data() + 6), Little16(b.data() + 8)};
    constexpr std::uint8_t kPng[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (n >= 24 && std::equal(std::begin(kPng), std::end(kPng), b.begin()))
        return std::pair<long long, long long>{Big32(b.data() + 16), Big32(b.data() + 20)};
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // Markers up to the first frame header (SOF0 to SOF15 but DHT, JPG and DAC).
        std::size_t at = 2;
        while (at + 4 <= n && b[at] == 0xFF) {
            const std::uint8_t marker = b[at + 1];
            if (marker == 0xFF) {
                ++at;
                continue;
            }
            const std::uint32_t length = Big16(b.data() + at + 2);
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame && at + 9 <= n)
                return std::pair<long long, long long>{Big16(b.data() + at + 7), Big16(b.data() + at + 5)};
            if (length < 2)
                return std::nullopt;
            at += 2 + length;
        }
    }
    return std::nullopt;
}

std::optional<long long> NumberOf(const std::map<std::string, std::string>& texts, const std::string& key)
{
    const auto found = texts.find(key);
    if (found == texts.end())
        return std::nullopt;
    long long value = 0;
    const std::string& text = found->second;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Makes the directory (mode 0700) and its missing parents, such as a cache home that does not
// exist yet.
bool MakeOwnDirectory(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno == ENOENT) {
        const auto slash = path.find_last_of('/');
        if (slash == std::string::npos || slash == 0 || !MakeOwnDirectory(path.substr(0, slash)))
            return false;
        ::mkdir(path.c_str(), 0700);
    }
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

void FitIntoBox(int w, int h, int boxCx, int boxCy, int& cx, int& cy)
{
    const float fx = static_cast<float>(boxCx) / static_cast<float>(w);
    const float fy = static_cast<float>(boxCy) / static_cast<float>(h);
    if (fx > fy) {
        cx = static_cast<int>(static_cast<float>(w) * fy);
        cy = boxCy;
    } else {
        cx = boxCx;
        cy = static_cast<int>(static_cast<float>(h) * fx);
    }
}

std::string SharedThumbnailRoot()
{
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/')
        return std::string(cache) + "/thumbnails";
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/thumbnails";
    return {};
}

bool IsInsideSharedThumbnails(std::string_view root, std::string_view path)
{
    return !root.empty() && path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

int SharedThumbnailSizeFor(int storedCx, int storedCy) { return storedCx > 128 || storedCy > 128 ? 256 : 128; }

std::string SharedThumbnailPath(std::string_view root, std::string_view directory, std::string_view picturePath)
{
    return std::string(root) + "/" + std::string(directory) + "/" + Md5Hex(FileUri(picturePath)) + ".png";
}

std::optional<SharedThumbnail> ReadSharedThumbnail(std::string_view root, std::string_view picturePath,
                                                   std::uint32_t modified, int storedCx, int storedCy)
{
    if (root.empty() || IsInsideSharedThumbnails(root, picturePath))
        return std::nullopt;
    const std::string uri = FileUri(picturePath);
    const std::string name = Md5Hex(uri) + ".png";
    for (const SizeDirectory& directory : kDirectories) {
        const auto bytes = ReadWholeFile(std::string(root) + "/" + directory.name + "/" + name, kLargestFile);
        if (!bytes)
            continue;
        const auto summary = SummarizePng(*bytes);
        if (!summary)
            continue;
        // Fresh: made from this file as it is now.
        const auto mtime = NumberOf(summary->texts, "Thumb::MTime");
        const auto uriText = summary->texts.find("Thumb::URI");
        if (!mtime || *mtime != modified || uriText == summary->texts.end() || uriText->second != uri)
            continue;
        // The picture's size as the thumbnail says it, else from the picture's header.
        const auto recordedWidth = NumberOf(summary->texts, "Thumb::Image::Width");
        const auto recordedHeight = NumberOf(summary->texts, "Thumb::Image::Height");
        long long fullWidth = 0;
        long long fullHeight = 0;
        if (recordedWidth && recordedHeight) {
            fullWidth = *recordedWidth;
            fullHeight = *recordedHeight;
        } else {
            const auto size = SizeFromHeader(picturePath);
            if (!size)
                continue;
            fullWidth = size->first;
            fullHeight = size->second;
        }
        if (fullWidth <= 0 || fullHeight <= 0 || fullWidth > INT32_MAX || fullHeight > INT32_MAX ||
            summary->width == 0 || summary->height == 0)
            continue;
        // Thumbnails are upright; a size recorded before a camera's turn is turned with them,
        // so that the .TMB's header describes its own shape.
        const double shape = static_cast<double>(summary->width) / summary->height;
        const double recorded = static_cast<double>(fullWidth) / static_cast<double>(fullHeight);
        if (std::abs(shape - 1.0 / recorded) < std::abs(shape - recorded))
            std::swap(fullWidth, fullHeight);
        // Large enough for the thumbnail the cache keeps.
        int cx = 0, cy = 0;
        FitIntoBox(static_cast<int>(fullWidth), static_cast<int>(fullHeight), storedCx, storedCy, cx, cy);
        if (summary->width < static_cast<std::uint32_t>(cx) || summary->height < static_cast<std::uint32_t>(cy))
            continue;
        GlobalBlock dib = ReadPngFromBytes(*bytes);
        if (!dib)
            continue;
        return SharedThumbnail{std::move(dib), static_cast<int>(fullWidth), static_cast<int>(fullHeight)};
    }
    return std::nullopt;
}

bool WriteSharedThumbnail(std::string_view root, std::string_view picturePath, std::uint32_t modified,
                          std::uint64_t fileSize, int fullWidth, int fullHeight, int size, const GlobalBlock& dib)
{
    if (root.empty() || IsInsideSharedThumbnails(root, picturePath))
        return false;
    const char* directory = size > 128 ? "large" : "normal";
    const std::vector<PngText> texts = {
        {"Thumb::URI", FileUri(picturePath)},
        {"Thumb::MTime", std::to_string(modified)},
        {"Thumb::Size", std::to_string(fileSize)},
        {"Thumb::Image::Width", std::to_string(fullWidth)},
        {"Thumb::Image::Height", std::to_string(fullHeight)},
        {"Software", "Vellumi"},
    };
    // Quick compression: the file is small, and its making must not slow the thumbnails.
    const std::vector<std::uint8_t> png = EncodePng(dib, texts, PngEffort::kQuick);
    if (png.empty())
        return false;
    // Readable by the user alone, and never seen half-written by another program. The
    // directories are made (mode 0700) the first time they are missing.
    const std::string path = SharedThumbnailPath(root, directory, picturePath);
    ReplacementFile file(path, ReplacementFile::Durability::kQuick);
    if (!file.IsOpen()) {
        if (!MakeOwnDirectory(std::string(root) + "/" + directory))
            return false;
        file = ReplacementFile(path, ReplacementFile::Durability::kQuick);
        if (!file.IsOpen())
            return false;
    }
    if (::fchmod(file.Descriptor(), 0600) != 0)
        return false;
    return file.WriteAll({reinterpret_cast<const char*>(png.data()), png.size()}) && file.Commit();
}
