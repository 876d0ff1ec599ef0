// The program's settings: where the INI file and the thumbnail cache lie, and the values of
// the section "Settings" of VELLUMI.INI, held in memory while the program runs. They are
// read once when the main window is created and written once when it is destroyed.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/mstring.h"
#include "platform/kernel/win_types.h"

// Paths are held up to the system's limit: 4095 characters and the zero byte.
inline constexpr std::size_t kMaxPathBuffer = 4096;

// The ranges ClampSettings keeps the values in.
inline constexpr int kMinBoxSize = 16;
inline constexpr int kMaxBoxSize = 512;
inline constexpr int kMinStoredSize = 8; // Refresh All stores the box size - 1
inline constexpr int kMinWindowCx = 200;
inline constexpr int kMinWindowCy = 150;

struct Settings {
    // Fixed at start-up from the working directory (the start directory).
    MString startDir;   // empty when the working directory could not be determined
    MString startDrive; // the mount point that holds the start directory
    MString homeDir;
    MString iniPath;  // <start>/VELLUMI.INI; empty when the start directory is unknown
    MString cacheDir; // <start>/TEMP

    // The keys of the section "Settings", in the order they are written.
    int wndLeft = 0;
    int wndTop = 0;
    int wndRight = 630;
    int wndBottom = 310;
    int alwaysOnTop = 0;
    int tmbCx = 80;
    int tmbCy = 60;
    int tmbDiscCx = 80;
    int tmbDiscCy = 60;
    int enableFileName = 1;
    int pathDlgAfterStart = 1;
    int showStreched = 0;
    MString wildcardSpec{"*.bmp"};
    MString currPath{"/"};
    MString currExportPath{"/"};
    int importantMsg = 1;
    // Beyond the sixteen keys: 1 when the window was maximised; the four window keys then
    // hold the rectangle it has when restored.
    int wndMaximized = 0;

    // Read only, like the section "Thumbnails": 0 turns off the desktop's shared thumbnail
    // cache (neither read nor written). The key is kept when the settings are written.
    int sharedThumbnails = 1;
};

// The shared thumbnail root the thumbnails of these settings use: the desktop's, or empty
// when SharedThumbnails is 0.
std::string SharedThumbnailRootOf(const Settings& settings);

// Determines the start directory, the start drive, the home directory and the INI file path.
void LocateProgramFiles(Settings& settings);

// LocateProgramFiles, then every key of "Settings" with its default (a missing or damaged
// INI file gives the defaults); the Windows directory is the default of both paths. 1.
int ReadSettings(Settings& settings);

// Keeps values from a damaged or hand-edited INI file usable: the thumbnail box within
// 16 … 512, the stored size within 8 … 512, and the window rectangle on the screen with at
// least 200 × 150 pixels (or the screen, when that is smaller).
void ClampSettings(Settings& settings, const RECT& screen);

// The environment variable that names the thumbnail cache directory in place of the start
// directory's TEMP (the installed launcher sets it to the desktop's cache directory); only an
// absolute path counts.
inline constexpr const char* kCacheDirVariable = "VELLUMI_CACHE_DIR";

// Determines the cache directory and creates it when it does not exist (the working
// directory stays where it is): the directory VELLUMI_CACHE_DIR names, with its parents, else
// TEMP in the start directory. 0 when there is no start directory or no directory can be
// made; else 1.
int PrepareCacheDirectory(Settings& settings);

// The cache directory of a start directory: <start>/TEMP, "/TEMP" for "/".
MString CacheDirectoryOf(std::string_view startDir);

// Takes the main window's rectangle (screen coordinates; its normal rectangle when it is
// maximised) into the four window keys and writes all keys of "Settings" in their order.
void WriteSettings(Settings& settings, const RECT& windowRect);

// The pictures listed in the section "Thumbnails" (key "NItem" the count, keys "0", "1" ...
// the full paths, "" for a missing entry). The program only reads this section.
std::vector<MString> ReadThumbnailList(const Settings& settings);
