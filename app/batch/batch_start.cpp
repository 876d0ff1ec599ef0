/*
 * Prepares the start directory and the settings for the tools; false means that the reason has
 * been printed. Entering changes the directory of the whole process, so relative paths must be
 * resolved beforehand.
 */
#include "app/batch/batch_start.h"

#include <cstdio>

#include "platform/kernel/working_dir.h"

bool EnterStartDirectory(const std::optional<std::string>& startDir)
{
    if (startDir && !ChangeDirectory(*startDir)) {
        std::fprintf(stderr, "Vellumi: cannot enter the start directory %s\n", startDir->c_str());
        return false;
    }
    return true;
}

bool ReadSettingsWithCache(Settings& settings)
{
    ReadSettings(settings);
    if (!PrepareCacheDirectory(settings)) {
        std::fprintf(stderr, "Vellumi: cannot prepare the cache directory %s\n", settings.cacheDir.GetText());
        return false;
    }
    return true;
}
