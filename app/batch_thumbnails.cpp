/*
 * Fills the thumbnail cache for one directory and reports the result as counts. The command line
 * becomes a ThumbnailsRequest, and a bad one ends the run before any settings are read. Then the
 * order matters: the directory is made absolute, the start directory entered, the batch session
 * opened, the settings read and the cache prepared. After that the pictures go through
 * MakeThumbnail one by one, each adding to a Tally. Progress and errors go to standard error, the
 * summary to standard output.
 */
#include "app/batch_thumbnails.h"

#include "app/batch_session.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "app/settings.h"
#include "mosaic/thumbnail_maker.h"
#include "mosaic/thumbnail_picture.h"
#include "platform/kernel/dir_search.h"
#include "platform/user/message_box.h"
#include "platform/kernel/paths.h"
#include "platform/kernel/working_dir.h"

namespace {

struct ThumbnailsRequest {
    std::string directory;
    // Empty when the option is not given; the working directory then stays as it is.
    std::optional<std::string> startDir;
    int boxCx = 0; // 0: the stored size of the settings
    int boxCy = 0;
    bool help = false;
};

// Each picture adds to exactly one of these counters, so together they give the number of files.
struct Tally {
    int made = 0;
    int fromCache = 0;
    int notShrunk = 0;
    int notCached = 0; // made, but the cache file could not be written
    int failed = 0;
};

void PrintUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: vellumi --thumbnails DIR [--box WxH] [--start-dir DIR]\n"
                 "  DIR              the directory whose pictures get thumbnails\n"
                 "  --box WxH        the stored thumbnail size (default: TmbDiscCx x TmbDiscCy of the settings)\n"
                 "  --start-dir DIR  the start directory whose VELLUMI.INI and TEMP cache are used\n"
                 "                   (default: the working directory)\n"
                 "  --help           show this text\n");
}

// The whole text must be a number: "120" gives 120, while "", "12a" and "0" give nothing. The
// upper limit is the largest std::int16_t, the type the thumbnail request stores sizes in.
std::optional<int> ParseDimension(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 32767)
        return std::nullopt;
    return value;
}

// Starts at 2, behind the program name and --thumbnails. An empty result means a usage error.
// --help ends the parse at once, so arguments after it are not checked, but a mistake before it is
// still an error.
std::optional<ThumbnailsRequest> ParseCommandLine(int argc, char** argv)
{
    ThumbnailsRequest request;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            request.help = true;
            return request;
        }
        if (arg == "--box") {
            if (++i >= argc)
                return std::nullopt;
            const std::string_view box = argv[i];
            // Splits at the first x: "160x120" gives 160 and 120. In "160x120x2" the second part
            // is "120x2", which ParseDimension refuses.
            const std::size_t x = box.find('x');
            if (x == std::string_view::npos)
                return std::nullopt;
            const auto cx = ParseDimension(box.substr(0, x));
            const auto cy = ParseDimension(box.substr(x + 1));
            if (!cx || !cy)
                return std::nullopt;
            request.boxCx = *cx;
            request.boxCy = *cy;
        } else if (arg == "--start-dir") {
            if (++i >= argc)
                return std::nullopt;
            request.startDir = argv[i];
        } else if (arg.starts_with("--") || !request.directory.empty()) {
            return std::nullopt;
        } else {
            request.directory = arg;
        }
    }
    if (request.directory.empty())
        return std::nullopt;
    return request;
}

// path made absolute against the working directory.
std::string Absolute(const std::string& path)
{
    if (!path.empty() && path.front() == kPathSeparator)
        return path;
    const auto cwd = GetWorkingDirectory();
    return WithTrailingSeparator(cwd.value_or("/")) + path;
}

// Collects full paths before any thumbnail is made. The search calls return 0 as long as they
// deliver an entry, so a search that finds nothing gives an empty list.
std::vector<std::string> PicturesOf(const std::string& directory)
{
    std::vector<std::string> paths;
    const std::string dir = WithTrailingSeparator(directory);
    find_t found;
    for (unsigned end = _dos_findfirst(dir + "*.*", 0, &found); end == 0; end = _dos_findnext(&found))
        paths.push_back(dir + found.name);
    return paths;
}

// The carriage return makes each call write over the line before it. 3 of 8 shows as 37%, cut and
// not rounded; a total of 0 shows 100% and avoids a division by zero.
void ShowProgress(int done, int total)
{
    std::fprintf(stderr, "\r%d/%d (%d%%)", done, total, total ? done * 100 / total : 100);
    std::fflush(stderr);
}

} // namespace

bool IsBatchThumbnailsCommand(int argc, char** argv)
{
    return argc > 1 && std::string_view(argv[1]) == "--thumbnails";
}

int RunBatchThumbnails(int argc, char** argv)
{
    auto request = ParseCommandLine(argc, argv);
    if (!request) {
        PrintUsage(stderr);
        return 2;
    }
    if (request->help) {
        PrintUsage(stdout);
        return 0;
    }
    // Must come before ChangeDirectory: a relative DIR is meant against the directory the command
    // was started in, not against the start directory.
    const std::string directory = Absolute(request->directory);
    if (request->startDir && !ChangeDirectory(*request->startDir)) {
        std::fprintf(stderr, "Vellumi: cannot enter the start directory %s\n", request->startDir->c_str());
        return 2;
    }
    // Created only now, so help and usage errors need no QApplication. It has to live until the
    // end of the function, since its destructor switches batch mode off.
    const BatchSession session(argv[0]);

    Settings settings;
    ReadSettings(settings);
    if (!PrepareCacheDirectory(settings)) {
        std::fprintf(stderr, "Vellumi: cannot prepare the cache directory %s\n", settings.cacheDir.GetText());
        return 2;
    }
    // 0 can only mean that --box was not given, because ParseDimension accepts nothing below 1.
    const int storedCx = request->boxCx ? request->boxCx : settings.tmbDiscCx;
    const int storedCy = request->boxCy ? request->boxCy : settings.tmbDiscCy;

    const auto pictures = PicturesOf(directory);
    // The progress line is only for a terminal; in a redirected standard error its carriage
    // returns would pile up. Error messages are written either way.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    Tally tally;
    int done = 0;
    for (const auto& path : pictures) {
        ThumbnailRequest thumbnailRequest;
        thumbnailRequest.path = path;
        thumbnailRequest.cacheRoot = settings.cacheDir.View();
        thumbnailRequest.storedCx = static_cast<std::int16_t>(storedCx);
        thumbnailRequest.storedCy = static_cast<std::int16_t>(storedCy);
        thumbnailRequest.boxCx = static_cast<std::int16_t>(settings.tmbCx);
        thumbnailRequest.boxCy = static_cast<std::int16_t>(settings.tmbCy);
        std::int16_t fromCache = 0;
        const auto made = MakeThumbnail(thumbnailRequest, &fromCache);
        const ThumbnailPicture& thumbnail = *made;
        // The order of the tests decides the counter: a picture from the cache counts as such
        // whatever its shrunk flag says, and cacheWritten matters only for one that was newly made
        // and shrunk.
        if (!thumbnail.valid) {
            ++tally.failed;
            std::fprintf(stderr, "%s%s: no thumbnail: the file cannot be read\n", progress ? "\r" : "", path.c_str());
        }
        else if (fromCache)
            ++tally.fromCache;
        else if (!thumbnail.shrunk)
            ++tally.notShrunk;
        else if (thumbnail.cacheWritten)
            ++tally.made;
        else
            ++tally.notCached;
        // done is advanced only here, after the picture is dealt with, so failed ones count
        // towards the progress too.
        if (progress)
            ShowProgress(++done, static_cast<int>(pictures.size()));
    }
    if (progress)
        std::fprintf(stderr, "\n");
    std::printf("%zu files in %s: %d made, %d from the cache, %d not shrunk (too small), %d failed",
                pictures.size(), directory.c_str(), tally.made, tally.fromCache, tally.notShrunk, tally.failed);
    if (tally.notCached)
        std::printf(", %d made but not cached (the cache could not be written)", tally.notCached);
    std::printf("\ncache: %s\n", settings.cacheDir.GetText());
    // Failed pictures show in the summary but do not change the exit status.
    return 0;
}
