#include "app/settings.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <map>
#include <string>

#include "mosaic/shared_thumbnails.h"
#include "platform/user/cursor.h"
#include "platform/kernel/drives.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/windows_dir.h"
#include "platform/kernel/working_dir.h"

namespace {

constexpr const char* kSection = "Settings";
constexpr const char* kThumbnailSection = "Thumbnails";
constexpr const char* kIniName = "VELLUMI.INI";
constexpr const char* kCacheName = "TEMP";
constexpr const char* kSharedThumbnailsKey = "SharedThumbnails";

// Buffer sizes the values are read into: a WildcardSpec of at most 11 characters, paths as
// long as the system allows.
constexpr std::size_t kWildcardBuffer = 12;
constexpr std::size_t kPathBuffer = kMaxPathBuffer;

// The Windows directory as the system reports it.
constexpr std::size_t kWindowsDirLength = kMaxPathBuffer - 1;

// More entries than any picture list holds; a damaged count cannot make the program loop
// for ever or fill its memory.
constexpr int kMostThumbnailEntries = 100'000;

// The ranges of the thumbnail sizes read from the file: the box, and the stored size.
constexpr int kSmallestBox = 16;
constexpr int kSmallestStored = 8;
constexpr int kLargestThumbnail = 512;

// One key of "Settings": an integer or a text member, in the order the keys are written.
struct Key {
    const char* name;
    int Settings::*integer;
    MString Settings::*text;
    std::size_t buffer;
};

constexpr Key kKeys[] = {
    {"WndLeft", &Settings::wndLeft, nullptr, 0},
    {"WndTop", &Settings::wndTop, nullptr, 0},
    {"WndRight", &Settings::wndRight, nullptr, 0},
    {"WndBottom", &Settings::wndBottom, nullptr, 0},
    {"AlwaysOnTop", &Settings::alwaysOnTop, nullptr, 0},
    {"TmbCx", &Settings::tmbCx, nullptr, 0},
    {"TmbCy", &Settings::tmbCy, nullptr, 0},
    {"TmbDiscCx", &Settings::tmbDiscCx, nullptr, 0},
    {"TmbDiscCy", &Settings::tmbDiscCy, nullptr, 0},
    {"EnableFileName", &Settings::enableFileName, nullptr, 0},
    {"PathDlgAfterStart", &Settings::pathDlgAfterStart, nullptr, 0},
    {"ShowStreched", &Settings::showStreched, nullptr, 0},
    {"WildcardSpec", nullptr, &Settings::wildcardSpec, kWildcardBuffer},
    {"CurrPath", nullptr, &Settings::currPath, kPathBuffer},
    {"CurrExportPath", nullptr, &Settings::currExportPath, kPathBuffer},
    {"ImportantMsg", &Settings::importantMsg, nullptr, 0},
    {"WndMaximized", &Settings::wndMaximized, nullptr, 0},
};

} // namespace

void LocateProgramFiles(Settings& settings)
{
    const auto start = GetWorkingDirectory();
    settings.startDir.Assign(start ? std::string_view(*start) : std::string_view());
    settings.startDrive.Assign(start ? DriveOfPath(*start) : std::string());
    settings.homeDir = settings.startDir;
    settings.iniPath.Assign(start ? WithTrailingSeparator(*start) + kIniName : std::string());
}

int ReadSettings(Settings& settings)
{
    LocateProgramFiles(settings);
    // The file is read once for all keys.
    const PrivateProfile profile(settings.iniPath.View());
    std::string windowsDir = GetWindowsDirectory();
    windowsDir.resize(std::min(windowsDir.size(), kWindowsDirLength));
    const Settings defaults;
    for (const Key& key : kKeys) {
        if (key.integer) {
            settings.*key.integer = profile.GetInt(kSection, key.name, defaults.*key.integer);
        } else {
            const std::string_view fallback = key.text == &Settings::wildcardSpec ? defaults.wildcardSpec.View()
                                                                                  : std::string_view(windowsDir);
            (settings.*key.text).Assign(profile.GetString(kSection, key.name, fallback, key.buffer));
        }
    }
    // Sizes outside what a thumbnail can be would make full-size "thumbnails", let the cache
    // grow without bound or wrap around in the 16-bit sizes of the pictures.
    settings.tmbCx = std::clamp(settings.tmbCx, kSmallestBox, kLargestThumbnail);
    settings.tmbCy = std::clamp(settings.tmbCy, kSmallestBox, kLargestThumbnail);
    settings.tmbDiscCx = std::clamp(settings.tmbDiscCx, kSmallestStored, kLargestThumbnail);
    settings.tmbDiscCy = std::clamp(settings.tmbDiscCy, kSmallestStored, kLargestThumbnail);
    settings.sharedThumbnails = profile.GetInt(kSection, kSharedThumbnailsKey, defaults.sharedThumbnails) != 0 ? 1 : 0;
    return 1;
}

std::string SharedThumbnailRootOf(const Settings& settings)
{
    return settings.sharedThumbnails ? SharedThumbnailRoot() : std::string();
}

MString CacheDirectoryOf(std::string_view startDir)
{
    std::string cache(startDir);
    if (!cache.empty() && cache.back() == kPathSeparator)
        cache.pop_back(); // the root "/" gives "/TEMP"
    cache += kPathSeparator;
    cache += kCacheName;
    return MString(cache);
}

std::optional<std::string> CacheDirectoryFromEnvironment()
{
    const char* given = std::getenv(kCacheDirVariable);
    if (given == nullptr || given[0] != kPathSeparator)
        return std::nullopt; // unset, empty or relative: the start directory's TEMP
    std::string cache(given);
    while (cache.size() > 1 && cache.back() == kPathSeparator)
        cache.pop_back();
    return cache;
}

int PrepareCacheDirectory(Settings& settings)
{
    if (const auto given = CacheDirectoryFromEnvironment()) {
        // A cache root named by the launcher (the desktop's cache directory) may not exist yet,
        // nor its parents.
        settings.cacheDir.Assign(*given);
        for (std::size_t end = given->find(kPathSeparator, 1); end != std::string::npos;
             end = given->find(kPathSeparator, end + 1))
            EnsureDirectory(std::string_view(*given).substr(0, end));
        return EnsureDirectory(*given) ? 1 : 0;
    }
    const std::string_view start = settings.startDir.View();
    if (start.empty())
        return 0; // no start directory to create it in or to return to
    settings.cacheDir = CacheDirectoryOf(start);
    // By its absolute path, so the working directory never moves; a directory another
    // program made a moment ago serves as well.
    return EnsureDirectory(settings.cacheDir.View()) ? 1 : 0;
}

void WriteSettings(Settings& settings, const RECT& windowRect)
{
    WaitCursor wait;
    settings.wndLeft = windowRect.left;
    settings.wndTop = windowRect.top;
    settings.wndRight = windowRect.right;
    settings.wndBottom = windowRect.bottom;
    // Read once, all keys set, written once.
    PrivateProfile profile(settings.iniPath.View());
    for (const Key& key : kKeys) {
        const std::string value = key.integer ? std::to_string(settings.*key.integer)
                                              : std::string((settings.*key.text).View());
        profile.Set(kSection, key.name, value);
    }
    profile.Write();
}

std::vector<MString> ReadThumbnailList(const Settings& settings)
{
    const PrivateProfile profile(settings.iniPath.View());
    const int count = std::min(profile.GetInt(kThumbnailSection, "NItem", 0), kMostThumbnailEntries);
    // The section is read once, so a long list does not read the file once per entry.
    std::map<std::string, std::string> entries;
    for (auto& [key, value] : profile.GetSection(kThumbnailSection))
        entries.try_emplace(key, std::move(value)); // the first of repeated keys counts
    std::vector<MString> paths;
    for (int i = 0; i < count; ++i) {
        const auto entry = entries.find(std::to_string(i));
        paths.emplace_back(entry == entries.end() ? std::string_view() : std::string_view(entry->second));
    }
    return paths;
}

void ClampSettings(Settings& settings, const RECT& screen)
{
    settings.tmbCx = std::clamp(settings.tmbCx, kMinBoxSize, kMaxBoxSize);
    settings.tmbCy = std::clamp(settings.tmbCy, kMinBoxSize, kMaxBoxSize);
    settings.tmbDiscCx = std::clamp(settings.tmbDiscCx, kMinStoredSize, kMaxBoxSize);
    settings.tmbDiscCy = std::clamp(settings.tmbDiscCy, kMinStoredSize, kMaxBoxSize);

    // The window keeps its size where it fits on the screen and at least a usable size, and
    // lies on the screen. Sizes are taken in 64 bits, as absurd edges may overflow an int.
    const int screenCx = std::max(1, static_cast<int>(screen.right - screen.left));
    const int screenCy = std::max(1, static_cast<int>(screen.bottom - screen.top));
    const auto clampSize = [](std::int64_t size, int least, int most) {
        return static_cast<int>(std::clamp<std::int64_t>(size, std::min(least, most), most));
    };
    const int cx = clampSize(std::int64_t{settings.wndRight} - settings.wndLeft, kMinWindowCx, screenCx);
    const int cy = clampSize(std::int64_t{settings.wndBottom} - settings.wndTop, kMinWindowCy, screenCy);
    settings.wndLeft = std::clamp(settings.wndLeft, static_cast<int>(screen.left),
                                  static_cast<int>(screen.left) + screenCx - cx);
    settings.wndTop = std::clamp(settings.wndTop, static_cast<int>(screen.top),
                                 static_cast<int>(screen.top) + screenCy - cy);
    settings.wndRight = settings.wndLeft + cx;
    settings.wndBottom = settings.wndTop + cy;
}
