// Entry point of Vellumi: the command-line tools, or the program with its main window.
#include <cstdio>
#include <string_view>

#include "app/batch/batch_contact_sheet.h"
#include "app/batch/batch_export.h"
#include "app/batch/batch_thumbnails.h"
#include "app/batch/dry_run.h"
#include "app/startup.h"
#include "app/version_info.h"
#include "platform/kernel/memory_trim.h"
#include "platform/shell/application.h"

namespace {

// Each tool prints its own part, so its options are described in one place and this text follows
// them.
void PrintProgramUsage()
{
    std::printf("usage: vellumi [DIRECTORY | DIRECTORY/PATTERN | PICTURE | SHOW.dia]\n"
                "       vellumi --export | --thumbnails | --contact-sheet ...   (the tools below)\n"
                "       vellumi --version   the version of Vellumi and of its libraries\n"
                "       vellumi --help      this text\n"
                "A directory or pattern opens in the mosaic, a picture at full size over its directory,\n"
                "a slide show (.dia) in the strip over the directory of its first picture.\n"
                "Environment: VELLUMI_CACHE_DIR  the thumbnail cache directory (default: TEMP in the\n"
                "                                start directory; the launcher sets ~/.cache/vellumi)\n"
                "             VELLUMI_WINDIR     the data directory with the samples and the help\n"
                "             XDG_CACHE_HOME     where the shared thumbnails (thumbnails/) live\n"
                "             XDG_DATA_HOME      where the trash (Trash/) lives\n\n");
    PrintExportUsage(stdout);
    std::printf("\n");
    PrintThumbnailsUsage(stdout);
    std::printf("\n");
    PrintContactSheetUsage(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Comes before all the branches below, so the tools and the window program alike run with it
    // in force.
    KeepLargeBlocksOutOfTheHeap();
    // Recognised only as the sole argument; with others beside it the command line goes on to the
    // tests below.
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintProgramUsage();
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::fputs(VersionText().c_str(), stdout);
        return 0;
    }
    // The tools are tested before the limit on the argument count, which would otherwise turn away
    // their longer command lines with exit code 2.
    if (IsBatchExportCommand(argc, argv))
        return RunBatchExport(argc, argv);
    if (IsBatchThumbnailsCommand(argc, argv))
        return RunBatchThumbnails(argc, argv);
    if (IsBatchContactSheetCommand(argc, argv))
        return RunBatchContactSheet(argc, argv);
    if (argc > 2) {
        std::fprintf(stderr, "usage: vellumi [DIRECTORY | DIRECTORY/PATTERN | PICTURE]\n");
        return 2;
    }
    // Empty when no argument was given. The view points into argv, which outlives everything
    // called from here.
    const std::string_view argument = argc == 2 ? std::string_view(argv[1]) : std::string_view();
    // Decided before the session is constructed, so a dry run returns without one.
    if (IsDryRun())
        return RunDryRun(argument);
    // A local object, so the session lasts for the whole of RunVellumi and is destroyed after its
    // result has been taken.
    ApplicationSession session(argc, argv);
    return RunVellumi(argument);
}
