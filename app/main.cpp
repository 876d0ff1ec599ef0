// Entry point of Vellumi. Until the main window exists it reads the settings, prepares the
// thumbnail cache directory, says where both are and ends.
#include <cstdio>
#include <string_view>

#include "app/batch_contact_sheet.h"
#include "app/batch_export.h"
#include "app/batch_thumbnails.h"
#include "app/settings.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/paths.h"

int main(int argc, char** argv)
{
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        std::printf("usage: vellumi [DIRECTORY | DIRECTORY/PATTERN]\n"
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
    Settings settings;
    ReadSettings(settings);
    if (!PrepareCacheDirectory(settings)) {
        std::fprintf(stderr, "Vellumi: cannot prepare the cache directory %s\n",
                     settings.cacheDir.GetText()[0] ? settings.cacheDir.GetText() : "(no start directory)");
        return 1;
    }
    FileStatus ini;
    const bool iniThere = GetFileStatus(settings.iniPath.View(), ini) && ini.regular;
    std::printf("Vellumi 1.31\n");
    std::printf("start directory: %s\n", settings.startDir.GetText());
    std::printf("settings:        %s%s\n", settings.iniPath.GetText(), iniThere ? "" : " (not there yet: defaults)");
    std::printf("cache:           %s\n", settings.cacheDir.GetText());
    std::printf("pictures:        %s%s\n", WithTrailingSeparator(settings.currPath.View()).c_str(),
                settings.wildcardSpec.GetText());
    if (argc > 1)
        std::printf("argument:        %s\n", argv[1]);
    return 0;
}
