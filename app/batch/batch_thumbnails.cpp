/*
 * Fills the thumbnail cache for the files of one directory and prints a summary of the outcomes.
 * RunBatchThumbnails gathers the file list and the sizes, then ForEachThumbnail spreads the
 * pictures over worker threads while the calling thread takes the results in list order. Pictures
 * that need a window are handed back by the workers and made on the calling thread, which also
 * shows the message boxes and keeps the counts. The directory is made absolute before the start
 * directory is entered, and the settings are read after it.
 */
#include "app/batch/batch_thumbnails.h"

#include "app/batch/batch_arguments.h"
#include "app/batch/batch_session.h"
#include "app/batch/batch_start.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/settings.h"
#include "mosaic/thumbnail_maker.h"
#include "mosaic/thumbnail_picture.h"
#include "mosaic/thumbnail_workers.h"
#include "platform/kernel/dir_search.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/paths.h"

namespace {

struct ThumbnailsRequest {
    std::string directory;
    std::optional<std::string> startDir;
    // ParseBox gives no part below 1, so 0 can mean that no box was given.
    int boxCx = 0; // 0: the stored size of the settings
    int boxCy = 0;
    int jobs = 0; // 0: one per online core
    // The device pixel ratio of the screen the thumbnails are for: the cache files hold the
    // stored size times it, as the program makes them on such a screen.
    double pixelRatio = 1.0;
    bool help = false;
};

constexpr int kMaxJobs = 256;
constexpr double kLargestPixelRatio = 8.0;

// A ratio of --scale: a decimal number from 1 to 8.
std::optional<double> ParsePixelRatio(std::string_view text)
{
    // strtod needs a terminated string, which a string_view does not promise.
    const std::string copy(text);
    char* end = nullptr;
    const double ratio = std::strtod(copy.c_str(), &end);
    // The range test is a negation so that NaN, for which both comparisons are false, is refused
    // too; "2x" fails because end stops before the x.
    if (copy.empty() || end != copy.c_str() + copy.size() || !(ratio >= 1.0 && ratio <= kLargestPixelRatio))
        return std::nullopt;
    return ratio;
}

// Each picture raises exactly one of these counts, so they add up to the number of files.
struct Tally {
    int made = 0;
    int fromCache = 0;
    int notShrunk = 0;
    int notCached = 0; // made, but the cache file could not be written
    int failed = 0;
};

} // namespace

void PrintThumbnailsUsage(std::FILE* out)
{
    std::fprintf(out, "usage: vellumi --thumbnails DIR [--box WxH] [--scale R] [--start-dir DIR] [--jobs N]\n"
                      "  DIR              the directory whose pictures get thumbnails\n"
                      "  --box WxH        the stored thumbnail size (default: TmbDiscCx x TmbDiscCy of the settings)\n"
                      "  --scale R        for a screen of device pixel ratio R (1 to 8, default 1): the thumbnails\n"
                      "                   hold the stored size times R, as the program makes them there\n"
                      "  --start-dir DIR  the start directory whose VELLUMI.INI and TEMP cache are used\n"
                      "                   (default: the working directory)\n"
                      "  --jobs N         pictures decoded at once, on N threads (default: the number of cores)\n"
                      "  --help           show this text\n");
}

namespace {

// Returns nullopt for a usage error: an unknown option, a missing or bad value, no directory or a
// second one. --help ends the scan at once, so a missing directory does not matter then.
std::optional<ThumbnailsRequest> ParseCommandLine(int argc, char** argv)
{
    ThumbnailsRequest request;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // After "--" the argument is the directory, whatever it looks like.
        if (optionsEnded || !arg.starts_with("--")) {
            if (!request.directory.empty())
                return std::nullopt;
            request.directory = arg;
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help") {
            request.help = true;
            return request;
        } else if (arg == "--box") {
            if (++i >= argc)
                return std::nullopt;
            const auto box = ParseBox(argv[i]);
            if (!box)
                return std::nullopt;
            request.boxCx = box->cx;
            request.boxCy = box->cy;
        } else if (arg == "--scale") {
            if (++i >= argc)
                return std::nullopt;
            const auto ratio = ParsePixelRatio(argv[i]);
            if (!ratio)
                return std::nullopt;
            request.pixelRatio = *ratio;
        } else if (arg == "--jobs") {
            if (++i >= argc)
                return std::nullopt;
            const auto jobs = ParseDimension(argv[i]);
            if (!jobs || *jobs > kMaxJobs)
                return std::nullopt;
            request.jobs = *jobs;
        } else if (arg == "--start-dir") {
            if (++i >= argc)
                return std::nullopt;
            request.startDir = argv[i];
        } else {
            return std::nullopt;
        }
    }
    if (request.directory.empty())
        return std::nullopt;
    return request;
}

// Lists the names that match "*.*" with the directory in front, in the order the search gives
// them. The search returns 0 while it finds something; a failure at the first call gives an empty
// list and no error.
std::vector<std::string> PicturesOf(const std::string& directory)
{
    std::vector<std::string> paths;
    const std::string dir = WithTrailingSeparator(directory);
    find_t found;
    for (unsigned end = _dos_findfirst(dir + "*.*", 0, &found); end == 0; end = _dos_findnext(&found))
        paths.push_back(dir + found.name);
    return paths;
}

void ShowProgress(int done, int total)
{
    std::fprintf(stderr, "\r%d/%d (%d%%)", done, total, total ? done * 100 / total : 100);
    std::fflush(stderr);
}

// What became of one picture, as the summary counts it.
enum class Outcome { kMade, kFromCache, kNotShrunk, kNotCached, kFailed };

struct PictureResult {
    Outcome outcome = Outcome::kFailed;
    bool needsWindow = false;                // rendered types: made on the main thread
    std::vector<MessageBoxRequest> messages; // the boxes a worker's decoding raised, in order
};

struct ThumbnailSizes {
    std::string cacheRoot;
    std::int16_t storedCx;
    std::int16_t storedCy;
    std::int16_t boxCx;
    std::int16_t boxCy;
    std::string sharedRoot; // the desktop's shared thumbnails; empty: not used
    double pixelRatio = 1.0;
};

// The order of the tests decides: a thumbnail from the cache counts as such before shrunk is
// looked at, and for a picture that was not shrunk cacheWritten is not asked.
Outcome OutcomeOf(const ThumbnailPicture& thumbnail, std::int16_t fromCache)
{
    if (!thumbnail.valid)
        return Outcome::kFailed;
    if (fromCache)
        return Outcome::kFromCache;
    if (!thumbnail.shrunk)
        return Outcome::kNotShrunk;
    return thumbnail.cacheWritten ? Outcome::kMade : Outcome::kNotCached;
}

// The thumbnail as the mosaic's loader makes it, on the main thread.
PictureResult MakeHere(const std::string& path, const ThumbnailSizes& sizes)
{
    ThumbnailRequest request;
    request.path = path;
    request.cacheRoot = sizes.cacheRoot;
    request.storedCx = sizes.storedCx;
    request.storedCy = sizes.storedCy;
    request.boxCx = sizes.boxCx;
    request.boxCy = sizes.boxCy;
    request.sharedRoot = sizes.sharedRoot;
    request.pixelRatio = sizes.pixelRatio;
    std::int16_t fromCache = 0;
    const auto thumbnail = MakeThumbnail(request, &fromCache);
    // No capture is set up in this function, so the list of messages stays empty and the boxes are
    // raised directly.
    return {thumbnail ? OutcomeOf(*thumbnail, fromCache) : Outcome::kFailed, false, {}};
}

// The same on a worker thread: no window, the Photo CD resolution taken on the main thread,
// message boxes kept as values for the main thread to show in order.
PictureResult MakeOnWorker(const std::string& path, const ThumbnailSizes& sizes, std::int16_t photoCdResolution)
{
    PictureResult result;
    // Asked before the thumbnail is made; the result goes back with the flag set, and
    // ForEachThumbnail then calls MakeHere for the picture.
    if (!MakesWithoutWindow(PictureTypeOf(path))) {
        result.needsWindow = true;
        return result;
    }
    // Set up before MakeDetached and emptied after it, so that the boxes raised in between end up
    // in the result.
    ScopedThreadMessageCapture capture;
    std::int16_t fromCache = 0;
    const auto thumbnail = ThumbnailPicture::MakeDetached(
        path.c_str(), sizes.cacheRoot.c_str(), sizes.storedCx, sizes.storedCy, photoCdResolution, &fromCache,
        sizes.sharedRoot.empty() ? nullptr : sizes.sharedRoot.c_str(), sizes.pixelRatio);
    result.outcome = thumbnail ? OutcomeOf(*thumbnail, fromCache) : Outcome::kFailed;
    result.messages = capture.Take();
    return result;
}

// Makes the thumbnail of every picture, on `jobs` threads, and hands each result to `report`
// on this thread in the order of `pictures`. Workers take the next picture from a shared
// counter and share nothing else; each writes only its own result slot.
void ForEachThumbnail(const std::vector<std::string>& pictures, const ThumbnailSizes& sizes, int jobs,
                      const std::function<void(const std::string&, const PictureResult&)>& report)
{
    if (jobs <= 1 || pictures.size() <= 1) {
        for (const auto& path : pictures)
            report(path, MakeHere(path, sizes));
        return;
    }

    std::vector<PictureResult> results(pictures.size());
    // A vector<bool> packs its flags together, so two workers setting different flags could touch
    // the same memory; the mutex has to cover each access while workers run.
    std::vector<bool> finished(pictures.size(), false);
    std::mutex mutex;
    std::condition_variable changed;
    std::atomic<std::size_t> next{0};
    {
        // The inner scope ends the workers first: each jthread joins in its destructor, before the
        // mutex, the results and the counter that the workers use by reference go away.
        std::vector<std::jthread> workers;
        const auto count = std::min<std::size_t>(static_cast<std::size_t>(jobs), pictures.size());
        for (std::size_t w = 0; w < count; ++w)
            workers.emplace_back([&] {
                // The increment is atomic, so no two workers get the same index. Each worker stops
                // when it draws an index past the end; with 3 pictures and 2 workers next ends at
                // 5.
                for (std::size_t i = next++; i < pictures.size(); i = next++) {
                    PictureResult result = MakeOnWorker(pictures[i], sizes, kThumbnailPhotoCdResolution);
                    // Locked after the decoding, so workers decode side by side and hold the mutex
                    // just long enough to store a result.
                    const std::lock_guard lock(mutex);
                    results[i] = std::move(result);
                    finished[i] = true;
                    changed.notify_all();
                }
            });
        for (std::size_t i = 0; i < pictures.size(); ++i) {
            PictureResult result;
            {
                std::unique_lock lock(mutex);
                // The condition is tested before sleeping and after each wake-up, so a result
                // stored early is not missed and a wake-up for another picture is ignored. If
                // picture 2 is finished before picture 0, it stays in its slot until its turn.
                changed.wait(lock, [&] { return finished[i]; });
                result = std::move(results[i]);
            }
            // Runs outside the lock, so workers can store results while a thumbnail is made here.
            // The new result replaces the old one whole, flag included.
            if (result.needsWindow)
                result = MakeHere(pictures[i], sizes);
            // Shown just before the picture's own report, so the boxes of different pictures do
            // not mix.
            for (const auto& box : result.messages)
                MessageBox(box.owner, box.text, box.caption, box.flags);
            report(pictures[i], result);
        }
    }
}
} // namespace

bool IsBatchThumbnailsCommand(int argc, char** argv) { return argc > 1 && std::string_view(argv[1]) == "--thumbnails"; }

int RunBatchThumbnails(int argc, char** argv)
{
    auto request = ParseCommandLine(argc, argv);
    if (!request) {
        PrintThumbnailsUsage(stderr);
        return 2;
    }
    if (request->help) {
        PrintThumbnailsUsage(stdout);
        return 0;
    }
    const std::string directory = AbsolutePath(request->directory);
    std::error_code unreadable;
    // Opened just to learn whether the directory can be read, and the system's reason if not;
    // PicturesOf has no way to report an error.
    std::filesystem::directory_iterator listing(directory, unreadable);
    if (unreadable) {
        std::fprintf(stderr, "Vellumi: cannot read the directory %s: %s\n", directory.c_str(),
                     unreadable.message().c_str());
        return 1;
    }
    if (!EnterStartDirectory(request->startDir))
        return 2;
    const BatchSession session(argv[0]);

    Settings settings;
    if (!ReadSettingsWithCache(settings))
        return 2;
    const int storedCx = request->boxCx ? request->boxCx : settings.tmbDiscCx;
    const int storedCy = request->boxCy ? request->boxCy : settings.tmbDiscCy;

    const auto pictures = PicturesOf(directory);
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    // The casts lose nothing from --box, as ParseBox keeps both parts at 32767 or less.
    const ThumbnailSizes sizes{settings.cacheDir.GetText(),
                               static_cast<std::int16_t>(storedCx),
                               static_cast<std::int16_t>(storedCy),
                               static_cast<std::int16_t>(settings.tmbCx),
                               static_cast<std::int16_t>(settings.tmbCy),
                               SharedThumbnailRootOf(settings),
                               request->pixelRatio};
    const int jobs = request->jobs ? request->jobs : OnlineCores(kMaxJobs);
    Tally tally;
    int done = 0;
    // Called on this thread, one picture after the other, so the counts need no lock.
    ForEachThumbnail(pictures, sizes, jobs, [&](const std::string& path, const PictureResult& result) {
        switch (result.outcome) {
        case Outcome::kFailed:
            ++tally.failed;
            // On a terminal the carriage return puts the message over the progress line instead of
            // behind it.
            std::fprintf(stderr, "%s%s: no thumbnail: the file cannot be read\n", progress ? "\r" : "", path.c_str());
            break;
        case Outcome::kFromCache: ++tally.fromCache; break;
        case Outcome::kNotShrunk: ++tally.notShrunk; break;
        case Outcome::kMade: ++tally.made; break;
        case Outcome::kNotCached: ++tally.notCached; break;
        }
        if (progress)
            ShowProgress(++done, static_cast<int>(pictures.size()));
    });
    if (progress)
        std::fprintf(stderr, "\n");
    std::printf("%zu files in %s: %d made, %d from the cache, %d not shrunk (too small), %d failed", pictures.size(),
                directory.c_str(), tally.made, tally.fromCache, tally.notShrunk, tally.failed);
    if (tally.notCached)
        std::printf(", %d made but not cached (the cache could not be written)", tally.notCached);
    std::printf("\ncache: %s\n", settings.cacheDir.GetText());
    // Failed pictures show in the counts and on standard error; they do not change the status.
    return 0;
}
