// Entry point of Vellumi: the command-line tools, or the program with its main window.
#include <cstdio>
#include <string_view>

#include "app/batch_contact_sheet.h"
#include "app/batch_export.h"
#include "app/batch_thumbnails.h"
#include "app/dry_run.h"
#include "app/startup.h"
#include "platform/kernel/memory_trim.h"
#include "platform/user/application.h"

int main(int argc, char** argv)
{
    KeepLargeBlocksOutOfTheHeap();
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf("usage: vellumi [DIRECTORY | DIRECTORY/PATTERN | PICTURE]\n"
                    "       vellumi --export FORMAT [--into DIR] [--quality N] [options] FILE...\n"
                    "       vellumi --thumbnails DIR [--box WxH] [--start-dir DIR] [--jobs N]\n"
                    "       vellumi --contact-sheet DIR OUT.bmp [--columns N] [--box WxH] [--start-dir DIR]\n"
                    "`vellumi --export --help`, `vellumi --thumbnails --help` and\n"
                    "`vellumi --contact-sheet --help` tell more.\n");
        return 0;
    }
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
    const std::string_view argument = argc == 2 ? std::string_view(argv[1]) : std::string_view();
    if (IsDryRun())
        return RunDryRun(argument);
    ApplicationSession session(argc, argv);
    return RunVellumi(argument);
}
