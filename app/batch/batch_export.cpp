/*
 * Converts a list of picture files to one format without asking anything. The command line becomes
 * one ExportRequest, ExportFiles turns each file into a job of source and target path, and
 * ExportJobs runs the jobs with the request's options and a PrintingReporter. Failures are printed
 * and the run goes on; the count of written files then decides the exit status. Parsing comes
 * first, so a usage error or --help returns before the platform is started.
 */
#include "app/batch/batch_export.h"

#include "app/batch/batch_session.h"

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

#include "mosaic/decoder_pool.h"
#include "mosaic/export_loop.h"
#include "picture/export_options.h"
#include "platform/user/dialogs/message_box.h"
#include "platform/kernel/memory_trim.h"
#include "platform/kernel/paths.h"

namespace {

// The target formats, as the extension they are written with.
constexpr std::string_view kFormats[] = {"bmp", "jpg", "gif", "pcx", "tif", "png"};

struct ExportRequest {
    std::string format;
    std::optional<std::string> into;
    std::vector<std::string> files;
    bool help = false;
    // The writers' options start as their dialogs open.
    ExportOptions options;
    int photoCdResolution = 2;
    int jobs = 0; // 0: one per online core
};

constexpr int kMaxJobs = 256;

} // namespace

void PrintExportUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: vellumi --export FORMAT [--into DIR] [--quality N] [--jobs N] [options] FILE...\n"
                 "  FORMAT        bmp, jpg, gif, pcx, tif or png: the format and extension written\n"
                 "  --into DIR    write into DIR (default: beside each file)\n"
                 "  --quality N   JPEG quality 1 to 100 (default %d)\n"
                 "GIF:   --gif89        GIF89a (default GIF87a)\n"
                 "       --local-table  colours in a local table of the image (default global)\n"
                 "       --interlaced   rows in the four interlace passes\n"
                 "       --colour       24-bit pictures get a colour palette (default grey levels)\n"
                 "PCX:   --no-rle       raw scan lines (default run-length coded)\n"
                 "TIFF:  --compression none|packbits|lzw|ccitt   (default packbits)\n"
                 "       --strip-size KB                        (default 10)\n"
                 "Photo CD sources:  --pcd-resolution 0|1|2  Base/16, Base/4 or Base (default 2)\n"
                 "  --jobs N      pictures converted at once, on N threads (default: the number of cores)\n"
                 "  --help        show this text\n",
                 JpegExportSettings{}.dialogQuality);
}

namespace {

// Reads a decimal number from 0 to most; signs, blanks and other characters give nullopt. With
// seven digits the value is 9999999 or less, which an int holds, so the sum below cannot overflow.
std::optional<int> ParseNumber(std::string_view text, int most)
{
    if (text.empty() || text.size() > 7)
        return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value <= most ? std::optional<int>(value) : std::nullopt;
}

std::optional<int> ParseQuality(std::string_view text)
{
    const auto value = ParseNumber(text, 100);
    // ParseNumber lets 0 through; it is refused here.
    return value && *value >= 1 ? value : std::nullopt;
}

// The name must match in full and in lower case; the number found goes unchanged into the TIFF
// options. An empty text matches no name, so a missing value gives nullopt.
std::optional<int> ParseCompression(std::string_view text)
{
    constexpr std::pair<std::string_view, int> kNames[] = {{"none", 1}, {"ccitt", 2}, {"lzw", 5}, {"packbits", 32773}};
    for (const auto& [name, value] : kNames)
        if (text == name)
            return value;
    return std::nullopt;
}

// The codec options of the command line; false when arg is none of them or its value is wrong.
bool ParseCodecOption(std::string_view arg, int& i, int argc, char** argv, ExportRequest& request)
{
    // Moves the caller's i on to the value, as i is a reference. At the end of the line it gives
    // an empty text, which ParseNumber and ParseCompression refuse, so a missing value becomes a
    // usage error without a test of its own.
    auto value = [&]() -> std::string_view { return ++i < argc ? std::string_view(argv[i]) : std::string_view(); };
    if (arg == "--gif89")
        request.options.gif.version = 89;
    else if (arg == "--local-table")
        request.options.gif.globalColourTable = 0;
    else if (arg == "--interlaced")
        request.options.gif.interlaced = 1;
    else if (arg == "--colour")
        request.options.gif.grayscale = 0;
    else if (arg == "--no-rle")
        request.options.pcx.rle = 0;
    else if (arg == "--compression") {
        const auto compression = ParseCompression(value());
        if (!compression)
            return false;
        request.options.tiff.compression = *compression;
    } else if (arg == "--strip-size") {
        const auto size = ParseNumber(value(), 1000000);
        if (!size)
            return false;
        request.options.tiff.stripSize = *size;
    } else if (arg == "--jobs") {
        const auto jobs = ParseNumber(value(), kMaxJobs);
        // 0 is refused because in the request it stands for the number of cores.
        if (!jobs || *jobs < 1)
            return false;
        request.jobs = *jobs;
    } else if (arg == "--pcd-resolution") {
        const auto resolution = ParseNumber(value(), 2);
        if (!resolution)
            return false;
        request.photoCdResolution = *resolution;
    } else {
        return false;
    }
    return true;
}

// nullopt for a usage error.
std::optional<ExportRequest> ParseCommandLine(int argc, char** argv)
{
    ExportRequest request;
    // The quality to write starts at the dialog's default, the one the usage text prints;
    // --quality replaces it.
    request.options.jpeg.quality = request.options.jpeg.dialogQuality;
    bool optionsEnded = false;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (!optionsEnded && arg == "--help") {
            request.help = true;
            return request;
        }
        // Lets file names start with two dashes: in "--export jpg a.bmp -- --b.bmp" the files are
        // a.bmp and --b.bmp.
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--into") {
            if (++i >= argc)
                return std::nullopt;
            request.into = argv[i];
        } else if (!optionsEnded && arg == "--quality") {
            const auto quality = ++i < argc ? ParseQuality(argv[i]) : std::nullopt;
            if (!quality)
                return std::nullopt;
            request.options.jpeg.quality = *quality;
        } else if (!optionsEnded && arg.starts_with("--")) {
            // The call moves i when the option has a value, so the loop goes on behind that value.
            if (!ParseCodecOption(arg, i, argc, argv, request))
                return std::nullopt;
        } else if (request.format.empty()) {
            // The first plain argument is the format. It is compared with the known formats after
            // the loop, so options may stand before or after it.
            request.format = arg;
        } else {
            request.files.emplace_back(arg);
        }
    }
    bool known = false;
    for (std::string_view f : kFormats)
        known = known || request.format == f;
    if (!known || request.files.empty())
        return std::nullopt;
    return request;
}

// Pairs the path with its bare name: "/pics/rose.pcd" gives the base "rose", from which the
// target's name is built.
ExportSource SourceOf(const std::string& file)
{
    std::string base;
    _splitpath(file, nullptr, nullptr, &base, nullptr);
    return {file, base};
}

// The directory of file; "./" for a bare name, which would otherwise become the root.
std::string DirectoryOf(const std::string& file)
{
    std::string dir;
    _splitpath(file, nullptr, &dir, nullptr, nullptr);
    return dir.empty() ? "./" : dir;
}

// The export loop without the question: every failure is printed and the loop goes on.
class PrintingReporter : public ExportReporter {
public:
    bool ContinueAfterFailure(const ExportSource& source, const std::string& target) override
    {
        // An existing target the user may not write is never replaced.
        const bool readOnly = ::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0;
        std::fprintf(stderr, "%s: not converted to %s%s\n", source.fullPath.c_str(), target.c_str(),
                     readOnly ? ": the target may not be written" : "");
        return true;
    }
    void Written(const ExportSource& source, const std::string& target) override
    {
        std::printf("%s -> %s\n", source.fullPath.c_str(), target.c_str());
    }
    void Unreadable(const ExportSource& source) override
    {
        std::fprintf(stderr, "%s: not converted: the file cannot be read\n", source.fullPath.c_str());
    }
};

// Exports every file of the request; true when all were written.
bool ExportFiles(const ExportRequest& request)
{
    // In batch mode nobody is asked for a Photo CD resolution: every source is read at the
    // one of the command line.
    ExportReading reading;
    reading.photoCdResolution = static_cast<std::int16_t>(request.photoCdResolution);
    const std::string extension = "." + request.format;
    PrintingReporter reporter;
    // The whole list is built before anything is converted, as ExportJobs takes all jobs at once
    // together with the number of threads.
    std::vector<ExportJob> jobs;
    for (const auto& file : request.files) {
        ExportSource source = SourceOf(file);
        // Into the directory of the request, or each file beside itself.
        std::string target = ExportTargetPath(request.into ? *request.into : DirectoryOf(file), source, extension);
        // The source is moved here and no earlier, because the target path above is built from it.
        jobs.push_back({std::move(source), std::move(target)});
    }
    const int threads = request.jobs ? request.jobs : OnlineCores(kMaxJobs);
    const int written = ExportJobs(jobs, reading, request.options, threads, reporter).written;
    // A job that was not written, for whatever reason, makes the counts differ: 4 written of 5
    // gives false and so exit status 1.
    return written == static_cast<int>(jobs.size());
}

} // namespace

bool IsBatchExportCommand(int argc, char** argv) { return argc > 1 && std::string_view(argv[1]) == "--export"; }

int RunBatchExport(int argc, char** argv)
{
    const auto request = ParseCommandLine(argc, argv);
    if (!request) {
        PrintExportUsage(stderr);
        return 2;
    }
    if (request->help) {
        PrintExportUsage(stdout);
        return 0;
    }
    // Lives to the end of the function, so the export runs in batch mode throughout and no message
    // box waits for an answer.
    const BatchSession session(argv[0]);

    ReuseLargeBlocks();
    const bool all = ExportFiles(*request);
    // Standard output is buffered when it goes to a file or pipe; the flush puts out the lines of
    // the written files before the status is returned.
    std::fflush(stdout);
    return all ? 0 : 1;
}
