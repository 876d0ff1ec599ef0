/*
 * Makes one sheet picture from a directory, going straight from the arguments to the output file.
 * RunBatchContactSheet parses the arguments, makes both paths absolute, enters the start
 * directory, opens a batch session, reads the settings and hands one request to MakeContactSheet.
 * A step that fails prints to standard error and returns at once, so later steps can rely on the
 * earlier ones. The order matters: the paths are resolved before the start directory is entered,
 * and the settings are read after it.
 */
#include "app/batch/batch_contact_sheet.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

#include "app/batch/batch_arguments.h"
#include "app/batch/batch_session.h"
#include "app/batch/batch_start.h"
#include "app/settings.h"
#include "mosaic/contact_sheet.h"
#include "picture/bitmap_file.h"
#include "platform/kernel/file_status.h"

namespace {

constexpr int kDefaultColumns = 6;

struct SheetArguments {
    std::string directory;
    std::string output;
    int columns = kDefaultColumns;
    std::optional<BoxSize> box;
    std::optional<std::string> startDir;
    bool help = false;
};

} // namespace

void PrintContactSheetUsage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: vellumi --contact-sheet DIR OUT.bmp [--columns N] [--box WxH] [--start-dir DIR]\n"
                 "  DIR              the directory whose pictures go on the sheet (sorted by name)\n"
                 "  OUT.bmp          the sheet, written as a 24-bit BMP file\n"
                 "  --columns N      pictures per row (default %d)\n"
                 "  --box WxH        the thumbnail size (default: TmbCx x TmbCy of the settings)\n"
                 "  --start-dir DIR  the start directory whose VELLUMI.INI and TEMP cache are used\n"
                 "                   (default: the working directory)\n"
                 "  --help           show this text\n",
                 kDefaultColumns);
}

namespace {

// Returns nullopt for a usage error. Options and the two paths may come in any order; the first
// plain argument is the directory, the second the output file, and a third is refused. The scan
// starts at 2 because argv[1] is the command itself.
std::optional<SheetArguments> ParseArguments(int argc, char** argv)
{
    SheetArguments arguments;
    int positional = 0;
    for (int i = 2; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Ends the scan, so help is given even when the paths are missing; an error in an earlier
        // argument still wins.
        if (arg == "--help") {
            arguments.help = true;
            return arguments;
        }
        if (arg == "--columns" || arg == "--box" || arg == "--start-dir") {
            // Takes the next argument as the value whatever it looks like, so "--start-dir --help"
            // names a directory called --help.
            if (++i >= argc)
                return std::nullopt;
            if (arg == "--columns") {
                const auto columns = ParseDimension(argv[i]);
                if (!columns || *columns > 1000)
                    return std::nullopt;
                arguments.columns = *columns;
            } else if (arg == "--box") {
                arguments.box = ParseBox(argv[i]);
                if (!arguments.box)
                    return std::nullopt;
            } else {
                arguments.startDir = argv[i];
            }
        } else if (arg.starts_with("--") || positional == 2) {
            return std::nullopt;
        } else {
            (positional++ == 0 ? arguments.directory : arguments.output) = arg;
        }
    }
    if (positional != 2)
        return std::nullopt;
    return arguments;
}

void ShowProgress(int done, int total)
{
    // The carriage return rewrites the same terminal line; 3 of 8 gives 37%, and a total of 0
    // shows 100% instead of dividing by zero.
    std::fprintf(stderr, "\r%d/%d (%d%%)", done, total, total ? done * 100 / total : 100);
    std::fflush(stderr);
}

} // namespace

bool IsBatchContactSheetCommand(int argc, char** argv)
{
    return argc > 1 && std::string_view(argv[1]) == "--contact-sheet";
}

int RunBatchContactSheet(int argc, char** argv)
{
    const auto arguments = ParseArguments(argc, argv);
    if (!arguments) {
        PrintContactSheetUsage(stderr);
        return 2;
    }
    if (arguments->help) {
        PrintContactSheetUsage(stdout);
        return 0;
    }
    const std::string directory = AbsolutePath(arguments->directory);
    const std::string output = AbsolutePath(arguments->output);
    FileStatus status;
    if (!GetFileStatus(directory, status) || !status.directory) {
        std::fprintf(stderr, "Vellumi: %s is not a directory\n", directory.c_str());
        return 2;
    }
    if (!EnterStartDirectory(arguments->startDir))
        return 2;
    // Made before the sheet and so destroyed after it: the platform is there for as long as the
    // sheet's picture is.
    const BatchSession session(argv[0]);

    Settings settings;
    if (!ReadSettingsWithCache(settings))
        return 2;
    ContactSheetRequest request;
    request.directory = directory;
    request.cacheRoot = settings.cacheDir.View();
    request.columns = arguments->columns;
    // With --box the thumbnails are made for the box; else the sizes of the settings.
    request.boxCx = arguments->box ? arguments->box->cx : settings.tmbCx;
    request.boxCy = arguments->box ? arguments->box->cy : settings.tmbCy;
    // With --box 80x60 the stored size equals the shown one; without it the settings can make them
    // differ.
    request.storedCx = arguments->box ? arguments->box->cx : settings.tmbDiscCx;
    request.storedCy = arguments->box ? arguments->box->cy : settings.tmbDiscCy;
    // Progress is shown when standard error is a terminal, so a log file gets no carriage returns.
    const bool progress = ::isatty(STDERR_FILENO) != 0;
    if (progress)
        request.progress = ShowProgress;

    const ContactSheet sheet = MakeContactSheet(request);
    if (progress)
        std::fprintf(stderr, "\n");
    std::printf("%d pictures in %s: %d made, %d from the cache, %d not shrunk (too small), %d failed", sheet.pictures,
                directory.c_str(), sheet.made, sheet.fromCache, sheet.notShrunk, sheet.failed);
    if (sheet.notCached)
        std::printf(", %d made but not cached (the cache could not be written)", sheet.notCached);
    std::printf("\ncache: %s\n", settings.cacheDir.GetText());
    // Checked before the sheet itself, so a directory without pictures gets its own message rather
    // than a sheet error.
    if (sheet.pictures == 0) {
        std::fprintf(stderr, "Vellumi: no picture in %s\n", directory.c_str());
        return 1;
    }
    if (!sheet.picture) {
        std::fprintf(stderr, "Vellumi: no sheet: %s\n", sheet.error.c_str());
        return 1;
    }
    if (sheet.picture->Save(output.c_str()) != 1) {
        std::fprintf(stderr, "Vellumi: the sheet cannot be written to %s\n", output.c_str());
        return 1;
    }
    std::printf("sheet: %s (%d x %d pixels, %d column%s, %d row%s)\n", output.c_str(), sheet.picture->width,
                sheet.picture->height, sheet.columns, sheet.columns == 1 ? "" : "s", sheet.rows,
                sheet.rows == 1 ? "" : "s");
    return 0;
}
