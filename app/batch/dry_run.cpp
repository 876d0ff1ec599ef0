/*
 * Prints to standard output where a start would find its settings, cache and pictures. RunDryRun
 * prepares the cache directory from the settings just read, and a failure there ends it with 1
 * before anything is printed to standard output.
 */
#include "app/batch/dry_run.h"

#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "platform/kernel/file_status.h"
#include "platform/kernel/paths.h"

bool IsDryRun()
{
    const char* value = std::getenv("VELLUMI_DRY_RUN");
    // An empty value counts as unset; any other text, even "0", counts as set.
    return value != nullptr && *value != '\0';
}

int RunDryRun(std::string_view argument)
{
    Settings settings;
    ReadSettings(settings);
    if (!PrepareCacheDirectory(settings)) {
        std::fprintf(stderr, "Vellumi: cannot prepare the cache directory %s\n",
                     settings.cacheDir.GetText()[0] ? settings.cacheDir.GetText() : "(no start directory)");
        return 1;
    }
    FileStatus ini;
    // Something at the INI path that is not a regular file is reported as not there.
    const bool iniThere = GetFileStatus(settings.iniPath.View(), ini) && ini.regular;
    std::printf("Vellumi 1.31\n");
    std::printf("start directory: %s\n", settings.startDir.GetText());
    std::printf("settings:        %s%s\n", settings.iniPath.GetText(), iniThere ? "" : " (not there yet: defaults)");
    std::printf("cache:           %s\n", settings.cacheDir.GetText());
    std::printf("pictures:        %s%s\n", WithTrailingSeparator(settings.currPath.View()).c_str(),
                settings.wildcardSpec.GetText());
    if (!argument.empty())
        std::printf("argument:        %.*s\n", static_cast<int>(argument.size()), argument.data());
    return 0;
}
