#include "mosaic/shared_thumbnails.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <sys/stat.h>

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
constexpr std::size_t kLargestFile = 16u * 1024u * 1024u;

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
        const auto fullWidth = NumberOf(summary->texts, "Thumb::Image::Width");
        const auto fullHeight = NumberOf(summary->texts, "Thumb::Image::Height");
        if (!fullWidth || !fullHeight || *fullWidth <= 0 || *fullHeight <= 0 || *fullWidth > INT32_MAX ||
            *fullHeight > INT32_MAX)
            continue;
        // Large enough for the thumbnail the cache keeps.
        int cx = 0, cy = 0;
        FitIntoBox(static_cast<int>(*fullWidth), static_cast<int>(*fullHeight), storedCx, storedCy, cx, cy);
        if (summary->width < static_cast<std::uint32_t>(cx) || summary->height < static_cast<std::uint32_t>(cy))
            continue;
        GlobalBlock dib = ReadPngFromBytes(*bytes);
        if (!dib)
            continue;
        return SharedThumbnail{std::move(dib), static_cast<int>(*fullWidth), static_cast<int>(*fullHeight)};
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
